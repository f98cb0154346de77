// libFuzzer target: the built-in service's HTTP server, as any local program
// can reach it. Each input is sent as the raw bytes of one connection over
// loopback; the server must never crash, and must answer a complete request
// and go on serving the next connection. (A connection that stops in the
// middle of a request is the server's to time out; the client does not wait
// for that.)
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
    // What the server answers, until it closes or falls silent for a moment.
    char buffer[16384];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
    }
    ::close(fd);
    // The server still answers a good request at once.
    static const std::string kGood = "GET /gongsiqiming/?words=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const int check = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Require(::connect(check, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    Require(::send(check, kGood.data(), kGood.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kGood.size()));
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reply.find("\r\n\r\n") == std::string::npos) {
        Require(std::chrono::steady_clock::now() < deadline);
        pollfd p{check, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(check, buffer, sizeof buffer, 0);
        Require(n > 0);
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    Require(reply.rfind("HTTP/1.1 200", 0) == 0);
    ::close(check);
    return 0;
}
