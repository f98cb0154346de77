/*
 * Checks that a downloaded file is an ELF program for this machine, waits for a named process to
 * end, and swaps a new program file in with a way back. InstallNewProgram keeps the old file as a
 * ".backup" name, renames the new file over the program path, starts it, and watches it for a
 * grace period. The backup is removed only after a start that lasted; when the start fails, the
 * backup is renamed back over the program path.
 */
#include "updater/replacement.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/platform/process.h"
#include "app/update/start_program.h"

namespace fs = std::filesystem;

namespace zu {
namespace {

struct ElfIdentity {
    unsigned char elfClass;
    unsigned char byteOrder;
    std::uint16_t type;
    std::uint16_t machine;
};

// The identity fields share their offsets in 32- and 64-bit ELF headers.
std::optional<ElfIdentity> ReadElfIdentity(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The 16 identification bytes are followed by e_type and e_machine, two bytes each, at offsets
    // 16 and 18; a short read or a wrong magic gives nullopt.
    unsigned char header[EI_NIDENT + 4];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    const unsigned char byteOrder = header[EI_DATA];
    if (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB) return std::nullopt;
    // Reads a 16-bit field in the file's own byte order: the bytes 0x02 0x01 give 0x0102 when
    // little-endian and 0x0201 when big-endian.
    auto half = [&](int at) -> std::uint16_t {
        return byteOrder == ELFDATA2LSB ? std::uint16_t(header[at] | header[at + 1] << 8)
                                        : std::uint16_t(header[at] << 8 | header[at + 1]);
    };
    return ElfIdentity{header[EI_CLASS], byteOrder, half(EI_NIDENT), half(EI_NIDENT + 2)};
}

// The backup must not exist beforehand, because link() fails on an existing name. A hard link
// keeps the old contents reachable after the rename takes the program's name; the copy is only a
// fallback when linking fails.
bool KeepBackup(const std::string& programPath, const std::string& backupPath) {
    std::error_code ec;
    fs::remove(backupPath, ec);
    if (::link(programPath.c_str(), backupPath.c_str()) == 0) return true;
    if (errno == ENOENT) return true;  // no old file: nothing to keep
    return fs::copy_file(programPath, backupPath, fs::copy_options::overwrite_existing, ec);
}

// A started program that ends with a failure at once did not really start (a
// missing library, a broken file).
bool SurvivesStart(pid_t pid, std::chrono::milliseconds grace) {
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A child that ended within the grace period counts only when it exited with status 0; an
        // end by a signal makes WIFEXITED false.
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A waitpid error such as ECHILD gives nothing to watch, so the program is taken as
        // running.
        if (done < 0 && errno != EINTR) return true;  // not our child to watch
        if (std::chrono::steady_clock::now() >= until) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

bool IsExecutableForThisSystem(const std::string& path) {
    // The running program's identity is read once and kept. If /proc/self/exe cannot be read,
    // every file is refused.
    static const std::optional<ElfIdentity> own = ReadElfIdentity("/proc/self/exe");
    const std::optional<ElfIdentity> file = ReadElfIdentity(path.c_str());
    if (!own || !file) return false;
    return file->elfClass == own->elfClass && file->byteOrder == own->byteOrder &&
           file->machine == own->machine && (file->type == ET_EXEC || file->type == ET_DYN);
}

void WaitUntilEnded(std::string_view name, std::string_view directory, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Polls every 20 ms and returns silently at the timeout even if the process still runs.
    while (ProcessRuns(name, directory) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

InstallResult InstallNewProgram(const std::string& newFile, const std::string& programPath,
                                std::chrono::milliseconds startGrace) {
    const std::string backupPath = programPath + ".backup";
    if (!KeepBackup(programPath, backupPath)) return InstallResult::NoBackup;
    std::error_code ec;
    // The backup exists only if there was an old file, since KeepBackup returns true without one
    // on ENOENT. Without a backup, a failed start has nothing to restore.
    const bool hadOld = fs::exists(backupPath, ec);
    // chmod comes first so that the file is executable as soon as it holds the program's name. The
    // old file was only linked or copied, so on failure it is still in place and just the backup
    // goes.
    if (::chmod(newFile.c_str(), 0755) != 0 || std::rename(newFile.c_str(), programPath.c_str()) != 0) {
        fs::remove(backupPath, ec);
        return InstallResult::NotReplaced;
    }
    const pid_t pid = StartProgram(programPath);
    if (pid < 0 || !SurvivesStart(pid, startGrace)) {
        // The backup's rename replaces the new file that failed to start; with no old file the new
        // one stays.
        if (hadOld) std::rename(backupPath.c_str(), programPath.c_str());
        return InstallResult::NotStarted;
    }
    fs::remove(backupPath, ec);
    return InstallResult::Started;
}

}  // namespace zu
