/*
 * Remembers, for each distinct query key, the names served to its run. Serve picks the entry under
 * the memory-wide lock, then lets `choose` draw names under that entry's own lock and records
 * them. Each record is counted in the run's served set and use maps while it is within the window,
 * and in names and cuts until the caps push it out. Find walks the entries for a name, and Evict
 * trims whole queries by least recent use.
 */
#include "service/run_memory.h"

namespace zu::service {
namespace {

// Drops a count by one and erases the key at zero, so the use maps hold only characters that
// active records still bring; a key that is not there is left alone.
void Decrement(std::unordered_map<CharCode, int>& uses, CharCode c) {
    const auto it = uses.find(c);
    if (it != uses.end() && --it->second <= 0) uses.erase(it);
}

}  // namespace

// A record that has already expired left the run when it expired, so it must not be counted down a
// second time.
void RunMemory::Forget(Entry& e, const Record& r, bool active) const {
    if (!active) return;
    // A name leaves the run with its newest record only.
    if (const auto it = e.names.find(r.name); it == e.names.end() || it->second.seq == r.seq) e.run.served.erase(r.name);
    Decrement(e.run.firstUses, r.first);
    Decrement(e.run.secondUses, r.second);
}

void RunMemory::Expire(Entry& e, Clock::time_point now) const {
    // Records are kept in the order served, so expiry stops at the first one still within the
    // window; expired records stay in the deque and in names and cuts, where Find still sees them.
    while (e.active < e.records.size() && now - e.records[e.active].at >= limits_.window)
        Forget(e, e.records[e.active++], true);
}

std::vector<ProposedName> RunMemory::Serve(const std::string& key, const Query& query, Clock::time_point now,
                                           const std::function<std::vector<ProposedName>(const RunSoFar&)>& choose) {
    std::shared_ptr<Entry> entry;
    {
        // The memory-wide lock is held only to find or create the entry and move it to the front;
        // the query is stored when the entry is created and is not updated on later asks of the
        // same key.
        std::lock_guard lock(mutex_);
        const auto it = byKey_.find(key);
        if (it != byKey_.end()) {
            recent_.splice(recent_.begin(), recent_, it->second);
            entry = recent_.front();
        } else {
            entry = std::make_shared<Entry>();
            entry->key = key;
            entry->query = query;
            recent_.push_front(entry);
            byKey_[key] = recent_.begin();
        }
    }

    std::vector<ProposedName> names;
    std::size_t size = 0;
    {
        // Only this key's lock is held while `choose` runs; the memory-wide lock is taken again
        // only after it is released, and Find never holds both, so the two locks never nest.
        std::lock_guard lock(entry->mutex);
        Expire(*entry, now);
        names = choose(entry->run);
        const std::size_t surnameBytes = query.surname.size();
        for (const ProposedName& n : names) {
            Record r{now, n.text, 0, 0, entry->nextSeq++};
            // Each given character is two GBK bytes after the surname's bytes: with a two-byte
            // surname in a six-byte name, the first is at byte 2 and the second at byte 4. A name
            // with one given character keeps code 0 for both.
            if (n.text.size() >= surnameBytes + 4) {
                r.first = CodeOf(n.text, surnameBytes);
                r.second = CodeOf(n.text, surnameBytes + 2);
            }
            entry->run.served.insert(r.name);
            ++entry->run.firstUses[r.first];
            ++entry->run.secondUses[r.second];
            entry->names[r.name] = {r.seq, n.source};
            entry->cuts[r.name.substr(0, surnameBytes + 2)] = r.seq;
            entry->records.push_back(std::move(r));
        }
        // The oldest names go first when the query holds too many.
        while (entry->records.size() > limits_.namesPerQuery) {
            const Record& old = entry->records.front();
            // `active` indexes the deque: at 0 the front record is still in the run and is
            // forgotten here; otherwise it has already expired, and popping the front moves the
            // index down by one.
            const bool active = entry->active == 0;
            Forget(*entry, old, active);
            // A later serve of the same name or cut overwrote its seq, so the entry is erased only
            // when this record is the newest.
            if (const auto it = entry->names.find(old.name); it != entry->names.end() && it->second.seq == old.seq)
                entry->names.erase(it);
            const std::string cut = old.name.substr(0, surnameBytes + 2);
            if (const auto it = entry->cuts.find(cut); it != entry->cuts.end() && it->second == old.seq)
                entry->cuts.erase(it);
            entry->records.pop_front();
            if (!active) --entry->active;
        }
        size = entry->records.size();
    }

    std::lock_guard lock(mutex_);
    entry->size = size;
    Evict();
    return names;
}

void RunMemory::Evict() {
    std::size_t total = 0;
    for (const auto& e : recent_) total += e->size;
    // The least recently asked queries go first; the one just asked stays.
    while (recent_.size() > 1 && (recent_.size() > limits_.queries || total > limits_.names)) {
        total -= recent_.back()->size;
        byKey_.erase(recent_.back()->key);
        recent_.pop_back();
    }
}

std::optional<RunMemory::Found> RunMemory::Find(const std::string& name) const {
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(mutex_);
        entries.assign(recent_.begin(), recent_.end());
    }
    // The walk runs from the most recently asked query, so the first match is the latest one;
    // within one entry a whole name wins over a cut.
    for (const auto& e : entries) {
        std::lock_guard lock(e->mutex);
        if (const auto it = e->names.find(name); it != e->names.end()) return Found{e->query, true, it->second.source};
        if (e->cuts.count(name)) return Found{e->query, false, nullptr};
    }
    return std::nullopt;
}

std::size_t RunMemory::QueryCount() const {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

std::size_t RunMemory::NameCount() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& e : recent_) total += e->size;
    return total;
}

}  // namespace zu::service
