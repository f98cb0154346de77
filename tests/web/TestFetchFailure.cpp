// Failures give the empty result, leave nothing open behind them and work
// the same from any thread.
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fetch_test_support.h"

namespace zu::testing {
namespace {

std::size_t Entries(const char* folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Shortens the idle time-out for the duration of a test.
class ShortTimeouts {
public:
    ShortTimeouts() : saved_(GetFetchTimeouts()) { SetFetchTimeouts({std::chrono::seconds(5), 1s}); }
    ~ShortTimeouts() { SetFetchTimeouts(saved_); }

private:
    FetchTimeouts saved_;
};

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST(FetchFailure, EmptyResultBlankHeadersAndNothingLeftOpen) {
    ShortTimeouts timeouts;
    ScriptedReply stallInBody = HttpReply("0123456789");
    stallInBody.stallAt = stallInBody.bytes.size() - 5;
    stallInBody.stallAfterBytes = std::chrono::hours(1);
    ScriptedReply resetWithoutLength{"HTTP/1.1 200 OK\r\nSet-Cookie: A=1\r\n\r\npartial"};
    resetWithoutLength.resetAfter = true;
    struct Case {
        const char* name;
        std::optional<ScriptedReply> reply;  // none: the port refuses
    };
    const Case cases[] = {
        {"refused", std::nullopt},
        {"empty reply", test::EmptyReply()},
        {"broken off in the body", test::BrokenOffReply("half", 100)},
        {"reset without a length", resetWithoutLength},
        {"no reply at all", test::NoReply()},
        {"stall in the body", stallInBody},
    };
    // A first fetch sets up curl's process-wide parts before the count.
    { LoopbackServer warm; WebFetch(warm.baseAddress()); }
    const std::size_t fds = Entries("/proc/self/fd");
    const std::size_t threads = Entries("/proc/self/task");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string raw = "x", redirect = "x", replyCookies = "x", cookies = "A=0";
        FetchArgs args;
        args.rawHeaders = &raw;
        args.redirect = &redirect;
        args.replyCookies = &replyCookies;
        args.cookies = &cookies;
        {
            RefusingPort refusing;
            std::optional<LoopbackServer> server;
            std::string address = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
            if (c.reply) {
                server.emplace();
                server->Enqueue(*c.reply);
                address = server->baseAddress() + "/";
            }
            EXPECT_EQ(WebFetchBytes(address, args), "");
            // The client closed its end: the server has nothing left open.
            if (server) {
                EXPECT_TRUE(server->WaitForAllClosed(5s));
            }
        }
        EXPECT_EQ(raw, kBlankHeaders);
        EXPECT_EQ(redirect, kBlankHeaders);
        EXPECT_EQ(replyCookies, "");
        EXPECT_EQ(cookies, "A=0");
        EXPECT_EQ(Entries("/proc/self/fd"), fds);
        EXPECT_EQ(Entries("/proc/self/task"), threads);
    }
}

// A reply can cost at most kMaxReplyBytes: a larger one is a failed fetch,
// announced or not, and it is abandoned as it comes.
TEST(FetchFailure, ReplyLargerThanTheLimitIsAFailedFetch) {
    LoopbackServer server;
    const std::string limit(kMaxReplyBytes, 'x');
    ScriptedReply unannounced{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + limit + "y"};
    server.Enqueue(HttpReply(limit + "y"));
    server.Enqueue(unannounced);
    server.Enqueue(HttpReply(limit));
    EXPECT_EQ(WebFetchBytes(server.baseAddress() + "/announced"), "");
    EXPECT_EQ(WebFetchBytes(server.baseAddress() + "/unannounced"), "");
    EXPECT_EQ(WebFetchBytes(server.baseAddress() + "/at-the-limit").size(), kMaxReplyBytes);
}

// However slowly bytes keep coming, a fetch ends at its deadline.
TEST(FetchFailure, SlowServerMeetsTheDeadline) {
    const FetchTimeouts saved = GetFetchTimeouts();
    SetFetchTimeouts({saved.connect, saved.idle, 1500ms});
    ScriptedReply drip = HttpReply(std::string(100, 'x'));
    for (std::size_t at = drip.bytes.size() - 100; at < drip.bytes.size(); at += 2) drip.pauses.push_back({at, 500ms});
    for (const ScriptedReply& reply : {test::NoReply(), drip}) {
        LoopbackServer server;
        server.Enqueue(reply);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WebFetch(server.baseAddress() + "/slow"), "");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 1400ms);
        EXPECT_LT(took, 10s);
    }
    SetFetchTimeouts(saved);
}

// The pump runs while a fetch of its own thread waits, and never for a fetch
// of another thread.
TEST(FetchFailure, PumpRunsWhileAFetchOfItsThreadWaits) {
    const FetchTimeouts saved = GetFetchTimeouts();
    SetFetchTimeouts({saved.connect, saved.idle, 1000ms});
    std::atomic<int> pumped{0};
    SetFetchPump([&] { ++pumped; });
    {
        LoopbackServer server;
        server.Enqueue(test::NoReply());
        EXPECT_EQ(WebFetch(server.baseAddress() + "/stalled"), "");
    }
    const int onThisThread = pumped.load();
    EXPECT_GE(onThisThread, 5);    // about every 50 ms
    EXPECT_LE(onThisThread, 25);   // never more often
    std::thread other([] {
        LoopbackServer server;
        server.Enqueue(test::NoReply());
        EXPECT_EQ(WebFetch(server.baseAddress() + "/stalled"), "");
    });
    other.join();
    EXPECT_EQ(pumped.load(), onThisThread);
    // A fetch started from the pump (a click during a fetch) runs inside it.
    LoopbackServer server;
    server.SetHandler([](const RecordedRequest& r) { return HttpReply("answer " + r.target); });
    std::string inner;
    SetFetchPump([&] {
        if (inner.empty()) inner = WebFetch(server.baseAddress() + "/inner");
    });
    EXPECT_EQ(WebFetch(server.baseAddress() + "/outer"), "answer /outer");
    SetFetchPump({});
    SetFetchTimeouts(saved);
}

TEST(FetchFailure, UnusableAddressSendsNothingAndTouchesNothing) {
    for (const std::string address : {"http://127.0.0.1:99999/", "http:///nohost", "http://a b/"}) {
        SCOPED_TRACE(address);
        std::string block = "X-A: 1", raw = "before", redirect = "before";
        FetchArgs args;
        args.headers = &block;
        args.rawHeaders = &raw;
        args.redirect = &redirect;
        EXPECT_EQ(WebFetch(address, args), "");
        EXPECT_EQ(block, "X-A: 1");
        EXPECT_EQ(raw, "before");
        EXPECT_EQ(redirect, "before");
    }
}

TEST(FetchFailure, WorksFromManyThreadsAtOnce) {
    LoopbackServer server;
    // Every reply sets a cookie, so the threads share the cookie store too;
    // its path keeps it away from the other tests' requests.
    server.SetHandler([](const RecordedRequest& r) {
        return HttpReply("echo " + r.target, "text/html", 200,
                         "Set-Cookie: T=" + r.target.substr(9) + "; path=/threads/");
    });
    std::atomic<int> right{0};
    std::vector<std::thread> workers;
    constexpr int kThreads = 4, kEach = 10;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string target = "/threads/" + std::to_string(t) + "_" + std::to_string(i);
                if (WebFetch(server.baseAddress() + target) == "echo " + target) ++right;
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(right, kThreads * kEach);
}

}  // namespace
}  // namespace zu::testing
