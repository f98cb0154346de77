// How fast the service answers: names per second of the list endpoint in the
// process (each request the next of a run, with the run memory), the same with
// a memory that holds as many queries as it keeps, and the latency of one list
// request over loopback HTTP.
//   build/bin/BenchService
#include <benchmark/benchmark.h>

#include <random>

#include "../service/raw_client.h"
#include "service/builtin_service.h"
#include "service/endpoints.h"
#include "service/http_server.h"
#include "service/run_memory.h"
#include "service/service_data.h"

using namespace zu::service;

namespace {

const std::string kTarget =
    "/mzdq/ajax_result.asp?keyword=张&n=2020&y=05&r=17&s=08&xb=男&searchType=report";

// Registered first, so that they run in a process where nothing is loaded.
void DataLoad(benchmark::State& state) {
    // What the first request pays, once per process, on a worker thread of
    // the service (the program's start does not wait for it).
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Data();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(DataLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartBuiltInServiceCall(benchmark::State& state) {
    // What the program's start pays for the built-in service: bind a port and
    // start the threads.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zu::StartBuiltInService());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(StartBuiltInServiceCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ListEndpointInProcess(benchmark::State& state) {
    // Every request is the next of a run of 18 (a count of 1000) with the run
    // memory; a new run every 18 requests.
    Data();
    std::mt19937_64 rng(1);
    auto memory = std::make_unique<RunMemory>();
    std::size_t names = 0, requests = 0;
    for (auto _ : state) {
        if (requests++ % 18 == 0) {
            state.PauseTiming();
            memory = std::make_unique<RunMemory>();
            state.ResumeTiming();
        }
        const EndpointReply r = Answer(kTarget, "http://127.0.0.1:1", rng, *memory);
        std::size_t at = 0;
        while ((at = r.body.find("target=_blank>", at)) != std::string::npos) ++names, ++at;
        benchmark::DoNotOptimize(r.body.data());
    }
    state.counters["names/s"] = benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsRate);
}
BENCHMARK(ListEndpointInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListRequestOverLoopback(benchmark::State& state) {
    static HttpServer* server = [] {
        auto* s = new HttpServer;
        StartNamingService(*s, 0, 4);
        return s;
    }();
    zu::service::testing::Get(server->port(), kTarget);  // the data are loaded before timing
    std::size_t names = 0;
    for (auto _ : state) {
        const auto reply = zu::service::testing::Get(server->port(), kTarget);
        std::size_t at = 0;
        while ((at = reply.body.find("target=_blank>", at)) != std::string::npos) ++names, ++at;
    }
    state.counters["names/s"] = benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsRate);
}
BENCHMARK(ListRequestOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListRequestInAFullMemory(benchmark::State& state) {
    // The memory holds as many queries as it keeps; each request is the next of
    // a run of 18, and every 18 requests another run (another birth date) starts.
    Data();
    RunMemory memory;
    std::mt19937_64 rng(2);
    const auto target = [](int run) {
        return "/mzdq/ajax_result.asp?keyword=张&n=" + std::to_string(1900 + run % 200) +
               "&y=05&r=17&s=08&xb=女&searchType=report";
    };
    for (int i = 0; i < 200; ++i) Answer(target(i), "http://127.0.0.1:1", rng, memory);
    int request = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Answer(target(request / 18), "http://127.0.0.1:1", rng, memory).body.size());
        ++request;
    }
    state.counters["queries"] = static_cast<double>(memory.QueryCount());
    state.counters["names"] = static_cast<double>(memory.NameCount());
}
BENCHMARK(ListRequestInAFullMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
