#include "app/platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/x11_windows.h"
#include "web/codecs.h"
#include "web/text.h"

namespace zu {
namespace {

std::string ProcFile(pid_t pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

// A process that may be ended here: another process of this user that has not
// ended already (a zombie is gone; only its parent's wait is missing).
bool IsCandidate(pid_t pid) {
    if (pid <= 0 || pid == getpid()) return false;
    struct stat st {};
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != getuid()) return false;
    std::ifstream statFile(ProcFile(pid, "stat"));
    std::string line;
    std::getline(statFile, line);
    const auto close = line.rfind(')');  // the name in parentheses may hold anything
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

// Where the process's executable file lies and its file name (UTF-8, as
// file names are here); none when its link cannot be read, for then where
// the program lies is unknown and it is never a target.
struct Executable {
    std::string folder, name;
};
std::optional<Executable> ExecutableOf(pid_t pid) {
    char target[4096];
    const ssize_t n = readlink(ProcFile(pid, "exe").c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    std::string path(target, static_cast<std::size_t>(n));
    // A file replaced or removed while the process runs.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return Executable{slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// The folder as the kernel names a process's executable: symbolic links
// resolved, no trailing "/".
std::string CanonicalFolder(std::string_view directory) {
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(std::filesystem::path(directory), ec);
    if (ec) folder = std::filesystem::path(directory).lexically_normal();
    std::string out = folder.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool RunsFrom(pid_t pid, const std::string& canonicalFolder) {
    const auto exe = ExecutableOf(pid);
    return exe && exe->folder == canonicalFolder;
}

// The processes of this user that run the executable `gbkName` (letter case
// ignored) from the folder, in the order of the system's list, at most `most`.
std::vector<pid_t> FindPrograms(std::string_view gbkName, const std::string& canonicalFolder, std::size_t most) {
    std::vector<pid_t> found;
    if (most == 0) return found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const auto wanted = text::ToLowerAscii(gbkName);
    while (const dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (!IsCandidate(pid)) continue;
        const auto exe = ExecutableOf(pid);
        // The program's names are GBK.
        if (exe && exe->folder == canonicalFolder && text::ToLowerAscii(Utf8ToGbk(exe->name)) == wanted) {
            found.push_back(pid);
            if (found.size() == most) break;
        }
    }
    closedir(proc);
    return found;
}

std::optional<pid_t> FindProgram(std::string_view gbkName, const std::string& canonicalFolder) {
    const auto found = FindPrograms(gbkName, canonicalFolder, 1);
    if (found.empty()) return std::nullopt;
    return found.front();
}

}  // namespace

bool EndProcessByName(std::string_view name, std::string_view directory) {
    if (name.empty() || directory.empty()) return false;
    const std::string folder = CanonicalFolder(directory);
    std::optional<pid_t> target;
    for (const pid_t owner : X11WindowOwners(name)) {
        if (IsCandidate(owner) && RunsFrom(owner, folder)) {
            target = owner;
            break;
        }
    }
    if (!target) target = FindProgram(name, folder);
    return target && kill(*target, SIGKILL) == 0;
}

int EndProcessesByName(std::string_view name, std::string_view directory, int most) {
    if (name.empty() || directory.empty() || most <= 0) return 0;
    const std::string folder = CanonicalFolder(directory);
    // The same targets, in the same order, as that many calls of
    // EndProcessByName, found in one look at the windows and one walk
    // through the process list.
    std::vector<pid_t> targets;
    for (const pid_t owner : X11WindowOwners(name)) {
        if (targets.size() == static_cast<std::size_t>(most)) break;
        if (std::find(targets.begin(), targets.end(), owner) == targets.end() && IsCandidate(owner) &&
            RunsFrom(owner, folder))
            targets.push_back(owner);
    }
    for (const pid_t pid : FindPrograms(name, folder, static_cast<std::size_t>(most))) {
        if (targets.size() == static_cast<std::size_t>(most)) break;
        if (std::find(targets.begin(), targets.end(), pid) == targets.end()) targets.push_back(pid);
    }
    int ended = 0;
    for (const pid_t pid : targets) ended += kill(pid, SIGKILL) == 0 ? 1 : 0;
    return ended;
}

bool ProcessRuns(std::string_view name, std::string_view directory) {
    return !name.empty() && !directory.empty() && FindProgram(name, CanonicalFolder(directory)).has_value();
}

void EndOwnProcess() { _exit(0); }

}  // namespace zu
