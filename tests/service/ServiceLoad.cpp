// Prints how the built-in service holds up when local programs misuse it, as
// it runs inside the program (StartNamingService with 4 threads):
//   1. with `idle` connections open that send nothing, the time to answer a
//      list request (20 requests, one after another);
//   2. `clients` clients for `seconds` seconds, each sending a request every
//      `pause` ms (as programs that use the service do) and then without any
//      pause (as many as the machine can answer): the share answered 200 and
//      the latency percentiles;
//   3. the paced load while two new silent connections arrive every second;
//   and the process's resident memory before and after.
//   build/bin/ServiceLoad [idle=2000] [clients=200] [seconds=30] [pause=1000]
// The clients run in the same process as the service and share its CPU.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "service/builtin_service.h"
#include "service/http_server.h"

using namespace zu::service;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kTarget = "/mzdq/ajax_result.asp?keyword=张&n=2020&y=05&r=17&s=08&xb=男&searchType=report";

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Tally {
    std::vector<double> latencies;  // of the requests answered 200
    int total = 0, ok = 0;
};

// One timed request; its latency, or -1 when it did not get a 200 reply.
double TimedRequest(std::uint16_t port, std::chrono::milliseconds limit) {
    const auto t0 = Clock::now();
    const auto reply = testing::Exchange(
        port, "GET " + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n", limit);
    return reply.wellFormed && reply.status == 200 ? Ms(Clock::now() - t0) : -1;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

Tally Load(std::uint16_t port, int clients, int seconds, int pauseMs, bool dripIdle) {
    std::atomic<bool> stop{false};
    std::vector<Tally> per(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // Paced clients start spread over the first pause.
            if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs * c / clients));
            while (!stop) {
                const auto next = Clock::now() + std::chrono::milliseconds(pauseMs);
                const double ms = TimedRequest(port, std::chrono::seconds(10));
                ++per[c].total;
                if (ms >= 0) {
                    ++per[c].ok;
                    per[c].latencies.push_back(ms);
                }
                std::this_thread::sleep_until(next);
            }
        });
    std::vector<int> idle;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (dripIdle) idle.push_back(testing::Connect(port));
    }
    stop = true;
    for (auto& t : threads) t.join();
    for (int fd : idle) ::close(fd);
    Tally all;
    for (auto& t : per) {
        all.total += t.total;
        all.ok += t.ok;
        all.latencies.insert(all.latencies.end(), t.latencies.begin(), t.latencies.end());
    }
    return all;
}

void Print(const char* what, const Tally& t, int seconds) {
    std::printf("%s: %d requests in %d s, %d answered 200 (%.2f %%), p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what,
                t.total, seconds, t.ok, t.total ? 100.0 * t.ok / t.total : 0.0, Percentile(t.latencies, 0.5),
                Percentile(t.latencies, 0.99), Percentile(t.latencies, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    const int idleCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 200;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
    const int pause = argc > 4 ? std::atoi(argv[4]) : 1000;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    auto* server = new HttpServer;  // left to the end of the process, as in the program
    if (!StartNamingService(*server, 0, 4)) return 1;
    const std::uint16_t port = server->port();
    TimedRequest(port, std::chrono::seconds(30));  // the data are loaded before timing
    const long rssStart = ResidentKilobytes();

    // 1. Idle connections.
    std::vector<int> idle;
    for (int i = 0; i < idleCount; ++i) idle.push_back(testing::Connect(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<double> answers;
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        const double ms = TimedRequest(port, std::chrono::seconds(30));
        if (ms < 0) ++failed; else answers.push_back(ms);
    }
    std::printf("%d idle connections open: 20 requests, %d failed, median %.1f ms, max %.1f ms\n", idleCount, failed,
                Percentile(answers, 0.5), Percentile(answers, 1.0));
    const long rssIdle = ResidentKilobytes();
    for (int fd : idle) ::close(fd);

    // 2. and 3.
    char what[96];
    std::snprintf(what, sizeof what, "%d clients, a request every %d ms each", clients, pause);
    Print(what, Load(port, clients, seconds, pause, false), seconds);
    std::snprintf(what, sizeof what, "the same, 2 new idle connections a second");
    Print(what, Load(port, clients, seconds, pause, true), seconds);
    std::snprintf(what, sizeof what, "%d clients without pause", clients);
    Print(what, Load(port, clients, seconds, 0, false), seconds);
    std::printf("resident memory: %ld KB at start, %ld KB with the idle connections, %ld KB at the end\n", rssStart,
                rssIdle, ResidentKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
}
