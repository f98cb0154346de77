// Prints the figures of the built-in service's name choice as a parent meets
// them: runs of 18 identical list requests (a count of 1000) read with the
// client's own reply reading and name rules, the analysis of the names, and
// the time each request takes.
//   build/bin/ServiceFigures [runs per query]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "naming/name_rules.h"
#include "naming/reply_reading.h"
#include "service/endpoints.h"
#include "service/names.h"
#include "service/run_memory.h"
#include "service/service_data.h"
#include "speech/readings.h"
#include "web/codecs.h"
#include "web/text.h"

using namespace zu::service;
using Clock = std::chrono::steady_clock;

namespace {

// One name read from a list reply, with the score and citation the reply prints after it; score
// stays 0 and citation empty when the reply gives none.
struct Listed {
    std::string name;  // three characters (or the compound surname and two)
    int score = 0;
    std::string citation;  // "《source》：line", empty without one
};

// The listed names of one reply with what the reply says after each.
std::vector<Listed> ReadList(const std::string& body) {
    std::vector<Listed> out;
    // ReadReply yields names in reply order with the client's three-character rules; scores and
    // citations are filled in by the second pass below.
    zu::naming::ReadReply(body, zu::naming::ThreeCharacterRules(), [&](const std::string& name) {
        out.push_back({name, 0, {}});
    });
    // at only moves forward, so the n-th name is paired with the n-th "</a> " in the body; if the
    // markers run out, the remaining names keep score 0 and no citation.
    std::size_t at = 0;
    for (Listed& l : out) {
        at = body.find("</a> ", at);
        if (at == std::string::npos) break;
        at += 5;
        // atoi reads the digits right after the marker and gives 0 when none follow.
        l.score = std::atoi(body.c_str() + at);
        const std::size_t end = body.find("</li>", at);
        const std::size_t open = body.find("（《", at);
        // A citation is taken only when its opening mark lies inside this item, before its
        // "</li>"; the cut keeps the text from 《 on and drops the two bytes before "</li>", so the
        // value has the "《source》：line" form.
        if (open != std::string::npos && open < end) l.citation = body.substr(open + 2, end - open - 4);
    }
    return out;
}

// The two-character mode's cut, the client's own rule: the surname (a compound
// one whole) and one character.
std::string TwoCharacterCut(const std::string& name, std::size_t surnameBytes) {
    return zu::naming::TwoCharacterName(name, surnameBytes);
}

// The analysis as the window asks for it: the surname (a compound one whole),
// the rest as the given name.
std::string Analysis(RunMemory& memory, const std::string& full, std::size_t surnameBytes) {
    // A fixed seed and the run's own memory, so the analysis of a name is asked for as the window
    // would ask within that run.
    std::mt19937_64 rng(1);
    const std::string target = "/show.asp?youname1=" + full.substr(0, surnameBytes) +
                               "&youname2=" + full.substr(surnameBytes) + "&btnAdd=";
    return Answer(target, "http://127.0.0.1:1", rng, memory).body;
}

int AnalysisScore(const std::string& analysis) {
    // Returns -1 when the reply has no overall-score label; otherwise atoi reads the number after
    // the label.
    const std::size_t at = analysis.find("综合评分：");
    return at == std::string::npos ? -1 : std::atoi(analysis.c_str() + at + std::string("综合评分：").size());
}

struct QueryCase {
    const char* surname;
    const char* sex;
    // A query-string fragment pasted into the list request as it stands.
    const char* date;  // n, y, r, s
};

}  // namespace

int main(int argc, char** argv) {
    // Runs of 18 requests per query, 3 when no argument is given.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    // Loads the data first, so no request's timing includes the one-time load.
    Data();
    const QueryCase cases[] = {
        {"张", "男", "n=2024&y=03&r=15&s=14"}, {"张", "女", "n=2024&y=03&r=15&s=14"},
        {"李", "男", "n=2023&y=08&r=02&s=06"}, {"李", "女", "n=2023&y=08&r=02&s=06"},
        {"王", "女", "n=2020&y=05&r=17&s=不清楚"}, {"刘", "男", "n=2019&y=11&r=30&s=23"},
        {"陈", "女", "n=2022&y=01&r=09&s=10"}, {"欧阳", "男", "n=2024&y=03&r=15&s=14"},
        {"诸葛", "女", "n=2021&y=02&r=03&s=22"},
    };
    std::printf("%-10s %4s | %6s %6s %6s | %6s %6s %5s %5s %5s %5s | %5s %5s %7s | %5s %5s\n", "query", "run",
                "listed", "dist", "dist%", "pairs", "2good", "2>=80", "2>=70", "2mean", "2min", "poem", "word%",
                "cited", "lvl>1", "lvl3");
    // These four gather over every query and run, for the summary printed at the end.
    std::vector<double> latencies;
    std::map<int, int> scoreCount;
    int replies = 0, distinctScoreSum = 0, namesScored = 0;
    for (const QueryCase& q : cases) {
        const std::size_t surnameBytes = zu::naming::SurnameLength(q.surname);
        const auto surname = SurnameCharsOf(q.surname);
        for (int run = 0; run < runs; ++run) {
            // A new memory and seed for each run, so every run of 18 starts from an empty memory;
            // run r uses seed 1000 + r for every query.
            RunMemory memory;
            std::mt19937_64 rng(1000 + run);
            const std::string target = std::string("/mzdq/ajax_result.asp?keyword=") + q.surname + "&" + q.date +
                                       "&xb=" + q.sex + "&searchType=report";
            std::vector<Listed> listed;
            for (int batch = 0; batch < 18; ++batch) {
                // Only Answer is timed; reading the reply is left out of the latency.
                const auto t0 = Clock::now();
                const auto reply = Answer(target, "http://127.0.0.1:1", rng, memory);
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                const auto names = ReadList(reply.body);
                // The distinct scores of one reply, summed here and divided by the reply count at
                // the end.
                std::set<int> scores;
                for (const auto& n : names) scores.insert(n.score), ++scoreCount[n.score], ++namesScored;
                distinctScoreSum += static_cast<int>(scores.size());
                ++replies;
                listed.insert(listed.end(), names.begin(), names.end());
            }
            // distinct removes repeated names across the run's 18 replies; pairs holds the
            // two-character cuts, so two names sharing their first given character count once.
            std::set<std::string> distinct, pairs;
            int poems = 0, words = 0, beyond = 0, level3 = 0, given = 0;
            for (const auto& l : listed) {
                distinct.insert(l.name);
                pairs.insert(TwoCharacterCut(l.name, surnameBytes));
                // Only the given characters are looked up; level above 1 and level 3 are counted
                // per character, not per name.
                for (const CharInfo* c : CharsOf(std::string_view(l.name).substr(surnameBytes))) {
                    ++given;
                    if (c->level > 1) ++beyond;
                    if (c->level == 3) ++level3;
                }
                if (!l.citation.empty()) ++poems;
            }
            // The words of poem names: the two characters side by side in the cited line.
            int cited = 0, agree = 0;
            for (const auto& l : listed) {
                if (l.citation.empty()) continue;
                const std::string given2 = l.name.substr(surnameBytes);
                // words counts a poem name when zu::text::Find on the cited line with the given
                // characters returns more than 0.
                if (zu::text::Find(l.citation, given2) > 0) ++words;
                // The analysis cites the same poem and line.
                if (cited < 200) {
                    ++cited;
                    const std::string analysis = Analysis(memory, l.name, surnameBytes);
                    const std::size_t colon = l.citation.find("》：");
                    // For the citation "《A》：L" this builds "名字取自《A》：“L”": the first part keeps the
                    // citation up to and including 》, then the line is set in quotes.
                    const std::string expect = "名字取自" + l.citation.substr(0, colon + 2) + "：“" +
                                               l.citation.substr(colon + std::string("》：").size()) + "”";
                    if (analysis.find(expect) != std::string::npos) ++agree;
                }
            }
            // The two-character names: the good-grid rule and the service's own score.
            int twoGood = 0, twoWell = 0, twoFair = 0, twoMin = 101;
            double twoSum = 0;
            for (const std::string& p : pairs) {
                const auto g = CharsOf(std::string_view(p).substr(surnameBytes));
                std::vector<int> ss, gs;
                for (const auto* c : surname) ss.push_back(c->kangxi);
                for (const auto* c : g) gs.push_back(c->kangxi);
                // GoodGrids gets the kangxi values of the surname and of the pair's one given
                // character.
                if (GoodGrids(ss, gs)) ++twoGood;
                const int score = AnalysisScore(Analysis(memory, p, surnameBytes));
                if (score >= 80) ++twoWell;
                if (score >= 70) ++twoFair;
                twoSum += score;
                twoMin = std::min(twoMin, score);
            }
            // The query strings are GBK, so they are converted before printing.
            const std::string label = zu::GbkToUtf8(q.surname) + zu::GbkToUtf8(q.sex);
            std::printf("%-10s %4d | %6zu %6zu %5.1f%% | %6zu %6d %5d %5d %5.1f %5d | %5d %4.0f%% %3d/%-3d | %4.1f%% %5d\n",
                        label.c_str(), run, listed.size(), distinct.size(),
                        100.0 * static_cast<double>(distinct.size()) / static_cast<double>(std::max<std::size_t>(1, listed.size())),
                        pairs.size(), twoGood, twoWell, twoFair, twoSum / static_cast<double>(pairs.size()), twoMin, poems,
                        poems ? 100.0 * words / poems : 0.0, agree, cited, given ? 100.0 * beyond / given : 0.0, level3);
        }
    }
    // After sorting, the median is at index size/2 and the 90th percentile at size*9/10; with the
    // 9 queries, 3 runs and 18 requests (486 latencies) these are indexes 243 and 437.
    std::sort(latencies.begin(), latencies.end());
    std::printf("\nlist request in the process, with the run memory: median %.2f ms, 90th %.2f ms, max %.2f ms\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back());
    int top = 0;
    double sum = 0;
    for (const auto& [score, n] : scoreCount) {
        // top counts the names scoring 97 or more; sum weights each score by how many names got
        // it.
        if (score >= 97) top += n;
        sum += static_cast<double>(score) * n;
    }
    std::printf("three-character names: mean score %.1f\n", sum / namesScored);
    std::printf("scores: %zu distinct values over %d names; %.1f%% at 97 or more; %.1f distinct scores per reply\n",
                scoreCount.size(), namesScored, 100.0 * top / namesScored, static_cast<double>(distinctScoreSum) / replies);
    std::printf("score histogram:");
    // Buckets of ten from 40 to 100; the last one holds only 100, and its label is capped at 100.
    // Scores below 40 fall in no bucket, so the shares printed need not add up to 100 %.
    for (int low = 40; low <= 100; low += 10) {
        int n = 0;
        for (const auto& [score, count] : scoreCount)
            if (score >= low && score < low + 10) n += count;
        std::printf(" %d-%d %.1f%%", low, std::min(100, low + 9), 100.0 * n / namesScored);
    }
    std::printf("\n");
    return 0;
}
