// zu-naming-service --port N: the built-in naming service as a program of its
// own, serving 127.0.0.1:N until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "service/builtin_service.h"
#include "service/http_server.h"

// Takes --port N and --workers W, each followed by its value. port stays -1 when --port is absent,
// and -2 marks a bad or unknown argument, so both cases end at the usage text.
int main(int argc, char** argv) {
    long port = -1;
    int workers = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "--workers") && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // strtol must consume the whole value: for "80x", end stops at 'x' and the command
            // line is marked bad, even when the value belongs to --workers.
            if (!end || *end) port = -2;
            if (arg == "--port") port = port == -2 ? -2 : v; else workers = static_cast<int>(v);
        } else {
            port = -2;
        }
    }
    // Port 0 is accepted and lets the system choose a port; workers must be between 1 and 64.
    if (port < 0 || port > 65535 || workers < 1 || workers > 64) {
        std::fprintf(stderr, "usage: zu-naming-service --port N [--workers W]\n"
                             "  serves the naming service on 127.0.0.1:N (0: a free port) until ended\n");
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Blocking here, before any thread exists, leaves SIGINT and SIGTERM pending for sigwait below
    // instead of letting them end the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);  // the threads started below inherit the mask

    zu::service::HttpServer::RaiseDescriptorLimit();
    zu::service::HttpServer server;
    if (!zu::service::StartNamingService(server, static_cast<std::uint16_t>(port), workers)) {
        std::fprintf(stderr, "zu-naming-service: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    // Prints server.port(), the port actually bound, which differs from the argument when 0 was
    // given.
    std::printf("http://127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    // The server is stopped after either signal, and the exit code is 0.
    server.Stop();
    return 0;
}
