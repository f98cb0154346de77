// What the service remembers of the naming runs of the last minutes. A run
// asks the same list query again and again (a count of 1000 asks 18 times);
// for each distinct query the memory keeps the names served, so that the next
// reply brings names the run has not had yet, and so that the analysis of a
// name picked from the list shows the chart it was chosen for and cites the
// line it was taken from. Bounded: a cap on queries and on names, the least
// recently asked query and the oldest names out first.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/names.h"

namespace zu::service {

class RunMemory {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t queries = 128;          // distinct queries kept
        std::size_t namesPerQuery = 4000;   // four runs of 1000 names
        std::size_t names = 32768;          // over all queries
        // A name served this recently is not served again for its query. Older
        // names stay known to the analysis until the caps push them out.
        Clock::duration window = std::chrono::minutes(15);
    };

    // What a list was asked for.
    struct Query {
        std::string surname;  // GBK, as the query gave it (one or two characters)
        Sex sex = Sex::Boy;
        Pillars pillars;
    };

    // A name the memory knows, with the query that served it.
    struct Found {
        Query query;
        bool whole = true;  // false: surname and first given character, as the two-character mode cuts a name
        const PoetryPair* source = nullptr;  // of a whole name: the line the list gave it from
    };

    RunMemory() : RunMemory(Limits{}) {}
    explicit RunMemory(Limits limits) : limits_(limits) {}

    // Draws the next reply of `key`'s run with `choose`, which is given what the
    // run has had within the window, and remembers what it returns. Replies of
    // one key are drawn one at a time; other keys are not held up.
    std::vector<ProposedName> Serve(const std::string& key, const Query& query, Clock::time_point now,
                                    const std::function<std::vector<ProposedName>(const RunSoFar&)>& choose);

    // The query that served `name` most recently (whole, or cut to surname and
    // first given character), if the memory still holds it.
    std::optional<Found> Find(const std::string& name) const;

    std::size_t QueryCount() const;
    std::size_t NameCount() const;

private:
    struct Record {
        Clock::time_point at;
        std::string name;
        CharCode first = 0, second = 0;
        std::uint64_t seq = 0;
    };
    struct Known {
        std::uint64_t seq = 0;
        const PoetryPair* source = nullptr;
    };
    struct Entry {
        std::mutex mutex;  // held while a reply of this query is drawn and remembered
        std::string key;
        Query query;
        std::deque<Record> records;  // in the order served
        std::size_t active = 0;      // records from here on are within the window
        RunSoFar run;                // what the active records hold
        std::unordered_map<std::string, Known> names;       // newest record of each full name
        std::unordered_map<std::string, std::uint64_t> cuts;  // and of each cut
        std::uint64_t nextSeq = 0;
        std::size_t size = 0;        // records.size(), read under the memory's lock
    };

    void Expire(Entry& e, Clock::time_point now) const;
    void Forget(Entry& e, const Record& r, bool active) const;
    void Evict();

    Limits limits_;
    mutable std::mutex mutex_;  // guards the list and the index below, and each entry's size
    std::list<std::shared_ptr<Entry>> recent_;  // most recently asked first
    std::unordered_map<std::string, std::list<std::shared_ptr<Entry>>::iterator> byKey_;
};

}  // namespace zu::service
