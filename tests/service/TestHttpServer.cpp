// The service's HTTP server over loopback: the request target reaches the
// handler byte for byte, bad requests get well-formed refusals, and silent or
// slow connections, however many, never keep others from being served.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "service/http_server.h"

using namespace zu::service;
using zu::service::testing::Connect;
using zu::service::testing::Exchange;
using zu::service::testing::Get;
using Clock = std::chrono::steady_clock;

namespace {

HttpReply Echo(const HttpRequest& r) { return HttpReply{200, r.method + " " + r.target}; }

TEST(HttpServer, TargetReachesTheHandlerAsSentAndBadRequestsAreRefused) {
    HttpServer server;
    ASSERT_TRUE(server.Start(Echo, {}));
    for (const std::string target : {std::string("/mzdq/ajax_result.asp?keyword=张&xb=男&searchType=report"),
                                     std::string("/a%20b/%2e%2e/c?k=%D5%C5+1&&=&x"), std::string("/\xFF\xFE?\x81\x5C")}) {
        const auto reply = Get(server.port(), target);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "GET " + target);
    }
    const struct {
        std::string request;
        int status;
    } refused[] = {
        {"POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"GET x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET /" + std::string(40000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(40000, 'b') + "\r\n\r\n", 431},
    };
    for (const auto& r : refused) {
        const auto reply = Exchange(server.port(), r.request);
        EXPECT_TRUE(reply.wellFormed) << r.request.substr(0, 20);
        EXPECT_EQ(reply.status, r.status) << r.request.substr(0, 20);
    }
    // HEAD: the head of the GET reply, no body.
    const int fd = Connect(server.port());
    const std::string head = "HEAD /h HTTP/1.1\r\nHost: a\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const std::string raw = zu::service::testing::ReadAll(fd, std::chrono::seconds(5));
    ::close(fd);
    EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("Content-Length: 7\r\n"), std::string::npos) << raw;
    EXPECT_TRUE(raw.ends_with("\r\n\r\n")) << raw;
    EXPECT_EQ(Get(server.port(), "/still").body, "GET /still");
}

TEST(HttpServer, AHandlerFaultIsAnErrorReplyNotACrash) {
    HttpServer server;
    ASSERT_TRUE(server.Start([](const HttpRequest&) -> HttpReply { throw std::runtime_error("fault"); }, {}));
    const auto reply = Get(server.port(), "/x");
    EXPECT_TRUE(reply.wellFormed);
    EXPECT_EQ(reply.status, 500);
}

// One thread serves many connections: a client that sends half a request and
// then nothing does not hold it, and is cut off after the idle time-out.
TEST(HttpServer, SlowClientIsCutOffWhileOthersAreServed) {
    HttpServer server;
    HttpServer::Options options;
    options.workers = 1;
    options.idleTimeout = std::chrono::seconds(1);
    ASSERT_TRUE(server.Start(Echo, options));
    const int slow = Connect(server.port());
    ASSERT_GE(slow, 0);
    ASSERT_GT(::send(slow, "GET /a", 6, MSG_NOSIGNAL), 0);
    EXPECT_EQ(Get(server.port(), "/b").body, "GET /b");
    const auto start = Clock::now();
    zu::service::testing::ReadAll(slow, std::chrono::seconds(30));  // returns when the server closes
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    ::close(slow);
}

// The bounded load test: many silent connections open at once, then requests
// one after another and from several clients at once. Every request is
// answered; nothing waits for the silent ones to time out.
TEST(HttpServer, IdleConnectionsDoNotStarveTheService) {
    HttpServer::RaiseDescriptorLimit();
    HttpServer server;
    HttpServer::Options options;
    options.workers = 4;
    options.idleTimeout = std::chrono::seconds(60);  // they stay for the whole test
    ASSERT_TRUE(server.Start(Echo, options));
    constexpr int kIdle = 1500;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = Connect(server.port());
        if (fd < 0) break;
        idle.push_back(fd);
    }
    ASSERT_EQ(idle.size(), static_cast<std::size_t>(kIdle)) << "not enough descriptors for the test";
    // Half of them have started a request and stopped.
    for (std::size_t i = 0; i < idle.size(); i += 2) ::send(idle[i], "GET /x HTTP/1.1\r\n", 17, MSG_NOSIGNAL);

    for (int i = 0; i < 20; ++i) EXPECT_EQ(Get(server.port(), "/one").status, 200) << i;
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 20; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < 10; ++i) ok += Get(server.port(), "/many").status == 200;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok.load(), 200);
    for (int fd : idle) ::close(fd);
}

}  // namespace
