#include "app/platform/single_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zu {
namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string TempDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return Absolute(tmp) ? tmp : "/tmp";
}

std::string CacheDirectory() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); Absolute(cache)) return cache;
    if (const char* home = std::getenv("HOME"); Absolute(home)) return std::string(home) + "/.cache";
    if (const passwd* pw = getpwuid(getuid()); pw && Absolute(pw->pw_dir)) return std::string(pw->pw_dir) + "/.cache";
    return {};
}

// Opens the folder when it is this user's alone: a real folder (not a link),
// owned by this user, open to nobody else. A missing folder is made so (its
// parent must exist). -1 when the folder is not such a folder.
int OpenPrivateFolder(const std::string& path) {
    if (path.empty()) return -1;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens (creating) the lock file in the folder, without following a link.
int OpenLockFile(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock file: in $XDG_RUNTIME_DIR (the session's own folder) when it is set
// and usable; otherwise in a folder of this user's own under the temporary folder, or,
// when someone else has taken that name first, under the user's cache folder.
int OpenInstanceLock() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); Absolute(runtime)) {
        const int folder = ::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            const int fd = OpenLockFile(folder, "ZuZIvi.instance.lock");
            ::close(folder);
            if (fd >= 0) return fd;
        }
    }
    for (const std::string& path : InstanceLockFolders()) {
        const int folder = OpenPrivateFolder(path);
        if (folder < 0) continue;
        const int fd = OpenLockFile(folder, "instance.lock");
        ::close(folder);
        if (fd >= 0) return fd;
    }
    return -1;
}

}  // namespace

std::vector<std::string> InstanceLockFolders() {
    std::vector<std::string> folders{TempDirectory() + "/ZuZIvi-" + std::to_string(::getuid())};
    if (const std::string cache = CacheDirectory(); !cache.empty()) {
        ::mkdir(cache.c_str(), 0700);  // the parent of ours; an existing one stays as it is
        folders.push_back(cache + "/ZuZIvi-instance");
    }
    return folders;
}

std::string InstanceLockPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); Absolute(runtime))
        return std::string(runtime) + "/ZuZIvi.instance.lock";
    return InstanceLockFolders().front() + "/instance.lock";
}

void EnsureSingleInstance() {
    // The descriptor stays open (and locked) for the life of the process;
    // programs started from here do not inherit it.
    const int fd = OpenInstanceLock();
    if (fd < 0) return;  // no lock to be had: run as the only copy
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) _exit(0);  // another copy runs: end before anything is touched
        ::close(fd);
        return;
    }
}

}  // namespace zu
