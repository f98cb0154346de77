// The run memory: what a run has been given, its window, its bounds, and the
// names it still knows for the analysis.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "service/run_memory.h"
#include "web/codecs.h"

using namespace zu::service;
using namespace std::chrono_literals;

namespace {

using Clock = RunMemory::Clock;
const Clock::time_point t0{};

RunMemory::Query Query(const char* surname = "张") {
    return {surname, Sex::Girl, FourPillars(2024, 3, 15, 14)};
}

// A reply of the given names (surname 张 and two given characters each).
std::vector<ProposedName> Names(std::initializer_list<const char*> texts) {
    std::vector<ProposedName> out;
    for (const char* t : texts) out.push_back({t, {}, 0, nullptr});
    return out;
}

// Serves `reply` for `key` and returns what the run had been given before.
RunSoFar Serve(RunMemory& memory, const std::string& key, Clock::time_point at, std::vector<ProposedName> reply) {
    RunSoFar before;
    memory.Serve(key, Query(), at, [&](const RunSoFar& run) {
        before = run;
        return reply;
    });
    return before;
}

}  // namespace

TEST(RunMemory, ARunIsGivenWhatItHadAndTheCharactersItMet) {
    RunMemory memory;
    EXPECT_TRUE(Serve(memory, "a", t0, Names({"张伟明", "张伟杰", "张思远"})).served.empty());
    const RunSoFar run = Serve(memory, "a", t0 + 1min, Names({"张雨桐"}));
    EXPECT_EQ(run.served, (std::unordered_set<std::string>{"张伟明", "张伟杰", "张思远"}));
    EXPECT_EQ(run.firstUses.at(CodeOf("伟")), 2);
    EXPECT_EQ(run.firstUses.at(CodeOf("思")), 1);
    EXPECT_EQ(run.secondUses.at(CodeOf("远")), 1);
    // Another query is another run.
    EXPECT_TRUE(Serve(memory, "b", t0 + 1min, {}).served.empty());
    EXPECT_EQ(Serve(memory, "a", t0 + 2min, {}).served.size(), 4u);
}

TEST(RunMemory, NamesLeaveTheRunAfterTheWindowButStayKnownToTheAnalysis) {
    RunMemory memory;
    Serve(memory, "a", t0, Names({"张伟明"}));
    Serve(memory, "a", t0 + 10min, Names({"张思远"}));
    EXPECT_EQ(Serve(memory, "a", t0 + 14min, {}).served.size(), 2u);
    // Fifteen minutes after it was served a name may come again.
    const RunSoFar later = Serve(memory, "a", t0 + 15min, {});
    EXPECT_EQ(later.served, (std::unordered_set<std::string>{"张思远"}));
    EXPECT_FALSE(later.firstUses.count(CodeOf("伟")));
    EXPECT_TRUE(Serve(memory, "a", t0 + 26min, {}).served.empty());
    // A parent who reads a long list picks a name later still: the list's chart
    // is still there, for the whole name and for its two-character cut.
    const auto found = memory.Find("张伟明");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->whole);
    EXPECT_EQ(found->query.surname, "张");
    const auto cut = memory.Find("张思");
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->whole);
    EXPECT_FALSE(memory.Find("张雨桐"));
}

TEST(RunMemory, TheNewestQueryThatServedANameAnswers) {
    RunMemory memory;
    memory.Serve("2020", {"张", Sex::Boy, FourPillars(2020, 5, 17, 8)}, t0, [](const RunSoFar&) {
        return Names({"张伟明"});
    });
    memory.Serve("2024", {"张", Sex::Boy, FourPillars(2024, 3, 15, 14)}, t0 + 1min, [](const RunSoFar&) {
        return Names({"张伟明"});
    });
    EXPECT_EQ(PillarText(memory.Find("张伟明")->query.pillars.year), "甲辰");
}

TEST(RunMemory, StaysBoundedUnderAHundredThousandDistinctQueries) {
    RunMemory::Limits limits;
    RunMemory memory(limits);
    const auto reply = Names({"张伟明", "张伟杰", "张思远", "张雨桐", "张子涵"});
    for (int i = 0; i < 100000; ++i) {
        memory.Serve("q" + std::to_string(i), Query(), t0 + std::chrono::seconds(i), [&](const RunSoFar&) { return reply; });
        ASSERT_LE(memory.QueryCount(), limits.queries);
    }
    EXPECT_EQ(memory.QueryCount(), limits.queries);
    EXPECT_LE(memory.NameCount(), limits.names);
    // The least recently asked went first; a query asked again is kept.
    EXPECT_TRUE(memory.Find("张伟明"));

    // Long replies: the cap on names holds before the cap on queries does.
    RunMemory small({/*queries*/ 50, /*namesPerQuery*/ 100, /*names*/ 300, std::chrono::minutes(15)});
    std::vector<ProposedName> many;
    for (int i = 0; i < 80; ++i) {
        const char given[] = {static_cast<char>(0xB0 + i / 16), static_cast<char>(0xA1 + i % 16), 0};
        many.push_back({std::string("张") + given + "明", {}, 0, nullptr});  // 80 different names
    }
    for (int i = 0; i < 1000; ++i) {
        small.Serve("q" + std::to_string(i % 20), Query(), t0 + std::chrono::seconds(i), [&](const RunSoFar&) { return many; });
        ASSERT_LE(small.NameCount(), 300u);
    }
    // One query alone keeps no more than its cap, the oldest names out first.
    RunMemory one({10, 100, 1000, std::chrono::minutes(15)});
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(Serve(one, "a", t0 + std::chrono::seconds(i), many).served.size(), 100u);
    EXPECT_EQ(one.NameCount(), 100u);
}

TEST(RunMemory, RepliesOfOneQueryAreDrawnOneAtATime) {
    // Two workers answer the same query at once: neither may serve what the
    // other is serving.
    RunMemory memory;
    std::vector<std::string> pool;
    for (const char* a : {"伟", "思", "雨", "子", "浩", "欣", "嘉", "俊"})
        for (const char* b : {"明", "远", "桐", "涵", "然", "怡", "宁", "杰"}) pool.push_back(std::string("张") + a + b);
    std::vector<std::vector<ProposedName>> got(8);
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            got[w] = memory.Serve("a", Query(), t0, [&](const RunSoFar& run) {
                std::vector<ProposedName> reply;
                for (const std::string& n : pool)
                    if (!run.served.count(n) && reply.size() < 8) reply.push_back({n, {}, 0, nullptr});
                std::this_thread::sleep_for(1ms);
                return reply;
            });
        });
    for (auto& t : workers) t.join();
    std::set<std::string> all;
    for (const auto& reply : got)
        for (const auto& n : reply) EXPECT_TRUE(all.insert(n.text).second) << zu::GbkToUtf8(n.text);
    EXPECT_EQ(all.size(), pool.size());
}
