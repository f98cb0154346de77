// The built-in service's HTTP server: GNU libmicrohttpd on a loopback port,
// GET and HEAD only, one request per connection. Its threads wait on epoll, so
// connections that send nothing cost a descriptor and a little memory but no
// thread; a connection that stays silent is closed after a time-out, the
// number of connections is bounded, and so is a request head (the connection's
// memory).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct MHD_Daemon;

namespace zu::service {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query, bytes as sent
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/html; charset=GBK";
};

class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    struct Options {
        std::uint16_t port = 0;   // 0: a free port
        int workers = 4;          // threads, each serving many connections
        // A connection that sends or takes nothing for this long is closed
        // (whole seconds).
        std::chrono::seconds idleTimeout{5};
        // Connections held at once, at most; further ones are closed at once.
        // 0: as many as the process's descriptor limit leaves room for.
        unsigned maxConnections = 0;
        std::size_t maxHead = 32 * 1024;  // memory of one connection: request line and headers
        std::function<void()> warmUp;     // run on a thread of its own at the start
    };

    HttpServer() = default;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds 127.0.0.1 and starts serving; false when the port cannot be had.
    bool Start(Handler handler, Options options);
    void Stop();
    std::uint16_t port() const { return port_; }

    // Raises this process's soft limit on open descriptors to its hard limit
    // (at most `wanted`), so that a server can hold many connections.
    static void RaiseDescriptorLimit(unsigned long wanted = 65536);

private:
    struct Glue;

    Handler handler_;
    Options options_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread warmUp_;
};

// The status line's reason text for the codes the service uses.
const char* ReasonPhrase(int status);

}  // namespace zu::service
