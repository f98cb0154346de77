// libFuzzer target: the built-in service's HTTP server, as any local program
// can reach it. Each input is sent as the raw bytes of one connection over
// loopback; the server must answer or close, never crash or hang, and keep
// serving the next connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "service/builtin_service.h"
#include "service/http_server.h"

namespace {

void Require(bool ok) {
    if (!ok) __builtin_trap();
}

std::uint16_t ServicePort() {
    static zu::service::HttpServer* server = [] {
        auto* s = new zu::service::HttpServer;
        Require(zu::service::StartNamingService(*s, 0, 2));
        return s;
    }();
    return server->port();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(ServicePort());
    Require(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may refuse the rest
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // The server ends every connection it was given, whatever came over it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    char buffer[16384];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        Require(left.count() > 0);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
    }
    ::close(fd);
    return 0;
}
