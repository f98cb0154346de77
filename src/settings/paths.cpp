#include "settings/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace zu {
namespace {
std::mutex g_mutex;
std::string g_runDirectory;
// Asked once per run directory, so that the pages are written and shown in
// one place for the whole run.
std::optional<bool> g_writable;

std::string RunDirectoryLocked() {
    if (g_runDirectory.empty()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        g_runDirectory = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
    }
    return g_runDirectory;
}

// A folder variable (XDG_…, HOME) counts only when it holds an absolute path.
std::string AbsolutePathVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string RunDirectory() {
    std::lock_guard lock(g_mutex);
    return RunDirectoryLocked();
}

void SetRunDirectory(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    std::lock_guard lock(g_mutex);
    g_runDirectory = std::move(directory);
    g_writable.reset();
}

bool RunDirectoryWritable() {
    std::lock_guard lock(g_mutex);
    if (!g_writable) {
        // Write and search rights of this process's own user; a read-only
        // file system answers no as well.
        g_writable = faccessat(AT_FDCWD, RunDirectoryLocked().c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }
    return *g_writable;
}

void SetRunDirectoryWritable(std::optional<bool> writable) {
    std::lock_guard lock(g_mutex);
    g_writable = writable;
}

std::string PageDirectory() {
    if (RunDirectoryWritable()) return RunDirectory();
    std::string base = AbsolutePathVariable("XDG_RUNTIME_DIR");
    if (base.empty()) base = AbsolutePathVariable("XDG_CACHE_HOME");
    if (base.empty()) {
        std::string home = AbsolutePathVariable("HOME");
        if (const passwd* pw = home.empty() ? getpwuid(getuid()) : nullptr; pw && pw->pw_dir) home = pw->pw_dir;
        base = (home.empty() ? std::string("/tmp") : home) + "/.cache";
    }
    return base + "/ZuZIvi";
}

}  // namespace zu
