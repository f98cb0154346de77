/*
 * Runs the loopback HTTP server on libmicrohttpd. Start binds and listens on its own socket, then
 * gives it to a daemon whose worker threads call Glue::Answer for each request. The raw target is
 * captured by the URI log callback into the per-request state, read by Answer, and freed by Done
 * when the request ends. Answer filters the method and the shape of the target, calls the handler,
 * and turns any exception into a 500 before Queue adds the headers. Stop joins the warm-up thread
 * before stopping the daemon and closing the socket.
 */
#include "service/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zu::service {

struct HttpServer::Glue {
    // The request target exactly as it came (libmicrohttpd hands the handler
    // the path unescaped and the query taken apart); kept from the first look
    // at the request line until the request is done.
    static void* KeepRawTarget(void*, const char* uri, MHD_Connection*) { return new std::string(uri ? uri : ""); }

    // Frees the string KeepRawTarget stored for this request; the state is nulled so no later
    // callback can read the freed string.
    static void Done(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<std::string*>(*state);
        *state = nullptr;
    }

    static MHD_Result Queue(MHD_Connection* connection, const HttpReply& reply) {
        // MHD_RESPMEM_MUST_COPY makes libmicrohttpd keep its own copy of the body, so the reply
        // may go out of scope once this returns; the const_cast only satisfies the signature.
        MHD_Response* response = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        // Matches the one-request-per-connection rule: the connection is closed after every reply.
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Drops only this function's reference; the queued response stays alive until it is sent.
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result Answer(void* self, MHD_Connection* connection, const char*, const char* method, const char*,
                             const char*, size_t* uploadSize, void** state) {
        auto& server = *static_cast<HttpServer*>(self);
        // Set by KeepRawTarget; if it is missing, the empty target falls through to the 400 below.
        const auto* target = static_cast<const std::string*>(*state);
        if (uploadSize) *uploadSize = 0;  // a body, if any, is not read
        HttpRequest request{method ? method : "", target ? *target : ""};
        HttpReply reply;
        // Only GET and HEAD reach the handler; a target that does not start with '/' (for example
        // an absolute URL or "*") gets 400.
        if (request.method != "GET" && request.method != "HEAD") {
            reply = Plain(405);
        } else if (request.target.empty() || request.target[0] != '/') {
            reply = Plain(400);
        } else {
            try {
                reply = server.handler_(request);
            } catch (...) {
                reply = Plain(500);  // a fault in one request never ends the service
            }
        }
        return Queue(connection, reply);  // HEAD: libmicrohttpd sends the head alone
    }

    static HttpReply Plain(int status) {
        return {status,
                "<html><body><p>" + std::to_string(status) + " " + ReasonPhrase(status) + "</p></body></html>\r\n",
                "text/html; charset=GBK"};
    }
};

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Example: soft 1024, hard 4096, wanted 65536 gives target 4096, so the soft limit is raised; with
// soft already 8192 nothing changes. A failing getrlimit leaves both limits as they are, and
// setrlimit's result is ignored.
void HttpServer::RaiseDescriptorLimit(unsigned long wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    const rlim_t target = std::min<rlim_t>(files.rlim_max, wanted);
    if (files.rlim_cur < target) {
        files.rlim_cur = target;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(Handler handler, Options options) {
    // A second Start while serving fails and leaves the running server untouched.
    if (daemon_) return false;
    handler_ = std::move(handler);
    options_ = std::move(options);
    if (options_.workers < 1) options_.workers = 1;

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return false;
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below reads back the real port for port_.
    addr.sin_port = htons(options_.port);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 1024) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(addr.sin_port);

    unsigned connections = options_.maxConnections;
    if (connections == 0) {
        // Room is left for the rest of the process (files, the GUI, the fetches).
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        // Example: soft limit 1024 leaves 768 connections, a limit of 400 leaves 200; either
        // result is capped at 60000.
        const rlim_t available = files.rlim_cur > 512 ? files.rlim_cur - 256 : files.rlim_cur / 2;
        connections = static_cast<unsigned>(std::min<rlim_t>(available, 60000));
    }
    // At least one second, so a zero or negative setting still closes silent connections rather
    // than asking for no time-out.
    const unsigned timeout = static_cast<unsigned>(std::max<long>(1, options_.idleTimeout.count()));
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &Glue::Answer, this,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(listenFd_),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(options_.workers),
        MHD_OPTION_CONNECTION_LIMIT, connections,
        MHD_OPTION_CONNECTION_TIMEOUT, timeout,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, options_.maxHead,
        MHD_OPTION_URI_LOG_CALLBACK, &Glue::KeepRawTarget, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &Glue::Done, nullptr,
        MHD_OPTION_END);
    if (!daemon_) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Started only once the daemon is up, so a failed Start never leaves a thread to join.
    if (options_.warmUp) warmUp_ = std::thread(options_.warmUp);
    return true;
}

void HttpServer::Stop() {
    if (!daemon_) return;
    // Blocks until the warm-up function returns, so Stop cannot finish while it still runs.
    if (warmUp_.joinable()) warmUp_.join();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace zu::service
