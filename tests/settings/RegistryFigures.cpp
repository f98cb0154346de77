// Prints what the registry store costs: a read of an unchanged file (one stat
// and a lookup), a read after another program changed the file (a parse), and
// a write (a whole atomic rewrite with fsync), for a file like the program's;
// then the first read of the program's start from large files (many values in
// one key), the case a hostile or damaged file makes of it.
// Last, writers killed at random moments of their writes: how many temporary
// files they leave, and how many remain once the store is used again.
//   build/bin/RegistryFigures [kilobytes ...]     (default: 960 10240)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "ScopedConfigHome.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// A REGEDIT4 file of about `bytes` bytes: every value in one key.
std::string LargeFile(std::size_t bytes) {
    std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += "\"Value" + std::to_string(i) + "\"=\"" + std::string(16, 'x') + "\"\n";
    return text;
}

void StartFigures(std::size_t kilobytes) {
    zu::test::ScopedConfigHome home;
    home.WriteRegistryFile(LargeFile(kilobytes * 1024));
    const auto t0 = Clock::now();
    const std::string value = zu::ReadSetting("Value7");
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const bool setAside = std::filesystem::exists(home.registryFile() + ".unreadable");
    std::printf("first read from a %6zu KB file: %8.3f s (%s)\n", kilobytes, seconds,
                setAside ? "set aside" : value.empty() ? "value missing" : "read");
}

std::size_t TemporaryFiles(const zu::test::ScopedConfigHome& home) {
    std::size_t n = 0;
    const std::string prefix = "registry.reg.";
    for (const auto& entry : std::filesystem::directory_iterator(home.registryFolder())) {
        const std::string name = entry.path().filename();
        n += name.size() == prefix.size() + 6 && name.starts_with(prefix);
    }
    return n;
}

void KillFigures(int kills) {
    zu::test::ScopedConfigHome home;
    zu::WriteSetting("Zu", "start");
    std::mt19937 rng(7);
    for (int i = 0; i < kills; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            for (int n = 0;; ++n) zu::WriteSetting("Zu", std::string(4000, 'a' + n % 26));
        }
        usleep(std::uniform_int_distribution<useconds_t>(1000, 15000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    const std::size_t left = TemporaryFiles(home);
    // A new process of the program uses the store for the first time.
    const pid_t start = fork();
    if (start == 0) {
        execl("/proc/self/exe", "RegistryFigures", "--read", static_cast<char*>(nullptr));
        _exit(2);
    }
    int status = 0;
    waitpid(start, &status, 0);
    std::printf("%d writers killed: %zu temporary files left, %zu after the next start (value %s)\n", kills, left,
                TemporaryFiles(home), WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "read" : "lost");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--read") return zu::ReadSetting("Zu").empty() ? 1 : 0;
    {
        zu::test::ScopedConfigHome home;
        const char* names[] = {"Zu", "Zu1", "Zu2", "Zu3", "Zu4", "Zu5", "Zubf1", "Zubf2", "Zubf3", "Zums", "Zums1", "Zusy"};
        for (auto n : names) zu::WriteSetting(n, "张三");
        for (int i = 0; i < 40; ++i)
            zu::RegistryWriteText(zu::RegistryRoot::LocalMachine,
                                  "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\T" + std::to_string(i) + "\\CLSID", "{x}");

        auto perCall = [](int n, auto&& f) {
            const auto t0 = Clock::now();
            for (int i = 0; i < n; ++i) f(i);
            return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
        };
        const double cached = perCall(2000, [&](int i) { (void)zu::ReadSetting(names[i % 12]); });
        const std::string text = home.ReadRegistryFile();
        const double reparsed = perCall(200, [&](int) {
            home.WriteRegistryFile(text);
            (void)zu::ReadSetting("Zu");
        });
        const double written = perCall(50, [&](int i) { zu::WriteSetting("Zu", std::to_string(i)); });
        std::printf("registry file: %zu bytes\n", text.size());
        std::printf("read, file unchanged:     %9.2f us\n", cached);
        std::printf("read, file replaced:      %9.2f us (includes writing the file)\n", reparsed);
        std::printf("write (atomic rewrite):   %9.2f us\n", written);
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) StartFigures(std::strtoul(argv[i], nullptr, 10));
    } else {
        StartFigures(960);
        StartFigures(10240);
    }
    KillFigures(300);
    return 0;
}
