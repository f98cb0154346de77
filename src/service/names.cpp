#include "service/names.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <random>
#include <tuple>
#include <unordered_set>

namespace zu::service {
namespace {

constexpr int kMaxStrokes = 40;

std::vector<const CharInfo*> MakePool(const ServiceData& d, Sex sex) {
    std::vector<const CharInfo*> pool;
    std::unordered_set<CharCode> seen;
    for (const auto* list : {sex == Sex::Boy ? &d.boy : &d.girl, &d.neutral}) {
        // The lists are maps; sort their characters so the pool has one order.
        std::vector<CharCode> codes;
        for (const auto& [code, meaning] : *list) codes.push_back(code);
        std::sort(codes.begin(), codes.end());
        for (CharCode code : codes) {
            const CharInfo* c = d.Find(code);
            if (c && d.Readable(*c) && c->kangxi > 0 && c->kangxi <= kMaxStrokes && seen.insert(code).second)
                pool.push_back(c);
        }
    }
    return pool;
}

std::vector<std::string> Syllables(const std::vector<const CharInfo*>& a, const std::vector<const CharInfo*>& b) {
    std::vector<std::string> s;
    for (const auto* c : a) s.push_back(c->syllable);
    for (const auto* c : b) s.push_back(c->syllable);
    return s;
}

bool HasTrap(const std::vector<std::string>& syllables) {
    for (const auto& trap : Data().soundTraps) {
        if (trap.empty() || trap.size() > syllables.size()) continue;
        for (std::size_t at = 0; at + trap.size() <= syllables.size(); ++at)
            if (std::equal(trap.begin(), trap.end(), syllables.begin() + static_cast<long>(at))) return true;
    }
    return false;
}

std::vector<int> Strokes(const std::vector<const CharInfo*>& chars) {
    std::vector<int> s;
    for (const auto* c : chars) s.push_back(c->kangxi);
    return s;
}

std::string FullText(const std::vector<const CharInfo*>& surname, const std::vector<const CharInfo*>& given) {
    std::string s;
    for (const auto* c : surname) s += c->text;
    for (const auto* c : given) s += c->text;
    return s;
}

std::uint32_t PairKey(CharCode a, CharCode b) { return static_cast<std::uint32_t>(a) << 16 | b; }

// The pairs of poetry whose two characters a name of this sex may use.
const std::vector<const PoetryPair*>& PoetryPairsFor(Sex sex) {
    static const auto make = [](Sex s) {
        std::unordered_set<CharCode> pool;
        for (const CharInfo* c : GivenNamePool(s)) pool.insert(CodeOf(c->text));
        std::vector<const PoetryPair*> pairs;
        for (const PoetryPair& p : Data().poetryPairs)
            if (p.first != p.second && pool.count(p.first) && pool.count(p.second)) pairs.push_back(&p);
        return pairs;
    };
    // Like the data they come from, never destroyed (the service's threads
    // outlive the static destructors).
    static const auto& boy = *new std::vector<const PoetryPair*>(make(Sex::Boy));
    static const auto& girl = *new std::vector<const PoetryPair*>(make(Sex::Girl));
    return sex == Sex::Boy ? boy : girl;
}

// One reply in the making: the names taken, how often each character stands
// in it, and how often the run has met each first and second character.
class Reply {
public:
    Reply(const NameRequest& req, const RunSoFar& run, std::mt19937_64& rng, std::size_t count)
        : req_(req), run_(run), rng_(rng), count_(count),
          // No character carries more than a few names of one reply, so a page
          // is not a column of names that all end in the same character.
          maxUses_(std::max<int>(3, static_cast<int>(count / 12))),
          favoured_(FavouredElements(req.pillars)), surnameStrokes_(Strokes(req.surname)) {}

    bool Full() const { return out_.size() >= count_; }
    std::size_t Size() const { return out_.size(); }

    bool Favoured(const CharInfo* c) const {
        return c->element && std::find(favoured_.begin(), favoured_.end(), *c->element) != favoured_.end();
    }
    int Uses(const CharInfo* c) const {
        const auto it = uses_.find(c);
        return it == uses_.end() ? 0 : it->second;
    }
    int FirstUses(const CharInfo* c) const { return Count(run_.firstUses, CodeOf(c->text)) + Count(firsts_, CodeOf(c->text)); }
    int SecondUses(const CharInfo* c) const { return Count(run_.secondUses, CodeOf(c->text)) + Count(seconds_, CodeOf(c->text)); }
    bool TwoCharacterGood(const CharInfo* c) const { return GoodGrids(surnameStrokes_, {c->kangxi}); }
    bool Good(const CharInfo* a, const CharInfo* b) const { return GoodGrids(surnameStrokes_, {a->kangxi, b->kangxi}); }
    bool Fair(const CharInfo* a, const CharInfo* b) const { return FairGrids(surnameStrokes_, {a->kangxi, b->kangxi}); }

    // Whether the name may join the reply: sounds well, new to the run and the
    // reply, its characters not yet in too many names of the reply.
    bool Fits(const CharInfo* a, const CharInfo* b, std::string* text) const {
        if (a == b || Uses(a) >= maxUses_ || Uses(b) >= maxUses_) return false;
        *text = FullText(req_.surname, {a, b});
        return !run_.served.count(*text) && !taken_.count(*text) && SoundsWell(req_.surname, {a, b});
    }

    void Take(const CharInfo* a, const CharInfo* b, std::string text, const PoetryPair* source) {
        const std::vector<const CharInfo*> given{a, b};
        if (!source) source = SourceOf(given);
        ++uses_[a];
        ++uses_[b];
        ++firsts_[CodeOf(a->text)];
        ++seconds_[CodeOf(b->text)];
        taken_.insert(text);
        ProposedName name{std::move(text), ScoreName(req_.surname, given, &favoured_, source), 0, source};
        name.score = name.parts.Total();
        out_.push_back(std::move(name));
    }

    std::vector<ProposedName> Done() {
        std::stable_sort(out_.begin(), out_.end(),
                         [](const ProposedName& x, const ProposedName& y) { return x.score > y.score; });
        return std::move(out_);
    }

    const std::vector<int>& SurnameStrokes() const { return surnameStrokes_; }
    std::mt19937_64& Rng() { return rng_; }

private:
    template <class Map>
    static int Count(const Map& m, CharCode c) {
        const auto it = m.find(c);
        return it == m.end() ? 0 : it->second;
    }

    const NameRequest& req_;
    const RunSoFar& run_;
    std::mt19937_64& rng_;
    std::size_t count_;
    int maxUses_;
    std::vector<Element> favoured_;
    std::vector<int> surnameStrokes_;
    std::vector<ProposedName> out_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<const CharInfo*, int> uses_;
    std::unordered_map<CharCode, int> firsts_, seconds_;
};

// Names from lines of poetry, up to a quarter of the reply: words of a line
// before pairs in order, good grids before fair ones, first characters the run
// has met least before others, one name per first character.
void AddPoetryNames(Reply& reply, const NameRequest& req, std::size_t wanted) {
    struct Candidate {
        const PoetryPair* pair;
        const CharInfo *a, *b;
        std::tuple<bool, bool, int, bool, std::uint64_t> order;  // false sorts first
    };
    std::vector<Candidate> candidates;
    for (const PoetryPair* p : PoetryPairsFor(req.sex)) {
        const CharInfo* a = Data().Find(p->first);
        const CharInfo* b = Data().Find(p->second);
        if (!reply.Fair(a, b)) continue;
        candidates.push_back({p, a, b,
                              {!p->word, !reply.Good(a, b), reply.FirstUses(a), !reply.TwoCharacterGood(a), reply.Rng()()}});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& x, const Candidate& y) { return x.order < y.order; });
    // Pairs in order in a clause are a third of the poetry names at most.
    std::size_t inOrder = 0;
    std::unordered_set<const CharInfo*> firsts;
    std::string text;
    for (const Candidate& c : candidates) {
        if (reply.Size() >= wanted || reply.Full()) break;
        if (firsts.count(c.a) || (!c.pair->word && 3 * inOrder >= wanted) || !reply.Fits(c.a, c.b, &text)) continue;
        firsts.insert(c.a);
        inOrder += !c.pair->word;
        reply.Take(c.a, c.b, text, c.pair);
    }
}

// Fills the reply: each name takes the first character the run has met least
// (two-character-good ones first, then favoured ones), and a second character
// that makes good grids with it, mostly one that brings a favoured element.
void AddNames(Reply& reply, const NameRequest& req) {
    const auto& pool = GivenNamePool(req.sex);
    std::map<int, std::vector<const CharInfo*>> byStrokes;
    for (const auto* c : pool) byStrokes[c->kangxi].push_back(c);
    // For the strokes of a first character, those of a second that make good
    // grids, and those that make fair ones.
    std::map<int, std::vector<int>> good, fair;
    for (const auto& [a, first] : byStrokes)
        for (const auto& [b, second] : byStrokes) {
            if (GoodGrids(reply.SurnameStrokes(), {a, b})) good[a].push_back(b);
            else if (FairGrids(reply.SurnameStrokes(), {a, b})) fair[a].push_back(b);
        }

    struct First {
        const CharInfo* c;
        bool good, twoGood, favoured;
        std::uint64_t draw;
        bool exhausted = false;
    };
    std::vector<First> firsts;
    for (const auto* c : pool)
        if (good.count(c->kangxi) || fair.count(c->kangxi))
            firsts.push_back({c, good.count(c->kangxi) > 0, reply.TwoCharacterGood(c), reply.Favoured(c), reply.Rng()()});

    std::string text;
    std::vector<std::pair<const CharInfo*, std::string>> favouredSeconds, otherSeconds;
    while (!reply.Full()) {
        // A first character that only fair grids can carry counts four uses for
        // each: it comes into a run once, after the good ones have had their turn.
        First* pick = nullptr;
        std::tuple<int, bool, bool, std::uint64_t> best;
        for (First& f : firsts) {
            if (f.exhausted) continue;
            const int uses = reply.FirstUses(f.c);
            const auto key = std::make_tuple(f.good ? uses : 4 * uses + 1, !f.twoGood, !f.favoured, f.draw);
            if (!pick || key < best) pick = &f, best = key;
        }
        if (!pick) break;  // nothing new is left for this query
        favouredSeconds.clear();
        otherSeconds.clear();
        // Good grids where the first character has them, fair ones only where
        // it has none.
        for (int b : pick->good ? good[pick->c->kangxi] : fair[pick->c->kangxi])
            for (const CharInfo* c : byStrokes[b])
                if (reply.Fits(pick->c, c, &text))
                    (pick->favoured || reply.Favoured(c) ? favouredSeconds : otherSeconds).emplace_back(c, text);
        // Names that lack every favoured element pass one time in four, so most
        // names bring an element the chart favours without the list running dry.
        auto& from = !favouredSeconds.empty() && (otherSeconds.empty() || reply.Rng()() % 4 != 0) ? favouredSeconds
                                                                                                  : otherSeconds;
        if (from.empty()) {
            pick->exhausted = true;
            continue;
        }
        // The second characters the run has met least, one of them at random.
        int least = INT_MAX;
        for (const auto& [c, t] : from) least = std::min(least, reply.SecondUses(c));
        std::vector<std::size_t> fewest;
        for (std::size_t i = 0; i < from.size(); ++i)
            if (reply.SecondUses(from[i].first) == least) fewest.push_back(i);
        auto& [second, name] = from[fewest[reply.Rng()() % fewest.size()]];
        reply.Take(pick->c, second, std::move(name), nullptr);
    }
}

}  // namespace

const std::vector<const CharInfo*>& GivenNamePool(Sex sex) {
    static const auto& boy = *new std::vector<const CharInfo*>(MakePool(Data(), Sex::Boy));  // never destroyed
    static const auto& girl = *new std::vector<const CharInfo*>(MakePool(Data(), Sex::Girl));
    return sex == Sex::Boy ? boy : girl;
}

bool SoundsWell(const std::vector<const CharInfo*>& surname, const std::vector<const CharInfo*>& given) {
    std::array<int, 6> toneCount{};
    for (const auto* c : surname) ++toneCount[c->tone % 6];
    for (const auto* c : given) ++toneCount[c->tone % 6];
    for (int n : toneCount)
        if (n >= 3) return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        for (const auto* s : surname)
            if (given[i]->syllable == s->syllable) return false;
        for (std::size_t j = i + 1; j < given.size(); ++j)
            if (given[i] == given[j] || given[i]->syllable == given[j]->syllable) return false;
    }
    return !HasTrap(Syllables(surname, given));
}

bool GoodGrids(const std::vector<int>& surnameStrokes, const std::vector<int>& givenStrokes) {
    const Grids g = ComputeGrids(surnameStrokes, givenStrokes);
    const Talents t = TalentsClass(NumberElement(g.heaven), NumberElement(g.person), NumberElement(g.earth));
    return NumberFortune(g.person) == Fortune::Good && NumberFortune(g.earth) == Fortune::Good &&
           NumberFortune(g.total) == Fortune::Good && (t == Talents::Best || t == Talents::Good);
}

bool FairGrids(const std::vector<int>& surnameStrokes, const std::vector<int>& givenStrokes) {
    const Grids g = ComputeGrids(surnameStrokes, givenStrokes);
    const Talents t = TalentsClass(NumberElement(g.heaven), NumberElement(g.person), NumberElement(g.earth));
    return NumberFortune(g.person) == Fortune::Good && NumberFortune(g.earth) != Fortune::Bad &&
           NumberFortune(g.total) != Fortune::Bad && (t == Talents::Best || t == Talents::Good || t == Talents::Mixed);
}

const PoetryPair* SourceOf(const std::vector<const CharInfo*>& given) {
    static const auto& index = *new std::unordered_map<std::uint32_t, const PoetryPair*>([] {  // never destroyed
        std::unordered_map<std::uint32_t, const PoetryPair*> words, inOrder;
        for (const PoetryPair& p : Data().poetryPairs) (p.word ? words : inOrder).emplace(PairKey(p.first, p.second), &p);
        for (const auto& [key, p] : inOrder) words.emplace(key, p);  // a word of a line first
        return words;
    }());
    if (given.size() != 2 || !given[0] || !given[1]) return nullptr;
    const auto it = index.find(PairKey(CodeOf(given[0]->text), CodeOf(given[1]->text)));
    return it == index.end() ? nullptr : it->second;
}

std::vector<ProposedName> ProposeNames(const NameRequest& req, std::mt19937_64& rng, const RunSoFar& run,
                                       std::size_t count) {
    Reply reply(req, run, rng, count);
    AddPoetryNames(reply, req, count / 4);
    AddNames(reply, req);
    return reply.Done();
}

std::vector<std::string> ProposeCompanyNames(int length, std::mt19937_64& rng, std::size_t count) {
    const ServiceData& d = Data();
    static const auto& pool = *new std::vector<const CharInfo*>([&] {  // never destroyed
        std::vector<CharCode> codes;
        for (const auto& [code, meaning] : d.company) codes.push_back(code);
        std::sort(codes.begin(), codes.end());
        std::vector<const CharInfo*> p;
        for (CharCode code : codes)
            if (const CharInfo* c = d.Find(code); c && !d.never.count(code)) p.push_back(c);
        return p;
    }());
    std::vector<std::string> out;
    std::unordered_set<std::string> taken;
    if (pool.size() < static_cast<std::size_t>(length)) return out;
    for (int attempt = 0; attempt < 20000 && out.size() < count; ++attempt) {
        std::vector<const CharInfo*> chars;
        int total = 0;
        while (chars.size() < static_cast<std::size_t>(length)) {
            const CharInfo* c = pool[rng() % pool.size()];
            if (std::find(chars.begin(), chars.end(), c) != chars.end()) continue;
            chars.push_back(c);
            total += c->kangxi;
        }
        // A good total number first; after many tries a mixed one will do.
        const Fortune f = NumberFortune(total);
        if (f == Fortune::Bad || (f == Fortune::Mixed && attempt < 10000)) continue;
        std::vector<std::string> syllables;
        for (const auto* c : chars) syllables.push_back(c->syllable);
        if (HasTrap(syllables)) continue;
        std::string text = FullText({}, chars);
        if (taken.insert(text).second) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace zu::service
