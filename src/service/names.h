// Choosing names: baby names for a surname, sex and birth time, and company
// names; the checks every proposed name passes.
#pragma once

#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "service/chart.h"
#include "service/numerology.h"
#include "service/score.h"
#include "service/service_data.h"

namespace zu::service {

enum class Sex { Boy, Girl };

struct NameRequest {
    std::vector<const CharInfo*> surname;  // one or two characters, read as a surname (SurnameCharsOf)
    Sex sex = Sex::Boy;
    Pillars pillars;
};

// What a run of one query has already been given (the run memory keeps it):
// the next reply brings other names, and first given characters the run has
// met least often.
struct RunSoFar {
    std::unordered_set<std::string> served;       // full names
    std::unordered_map<CharCode, int> firstUses;  // first given characters, how often
    std::unordered_map<CharCode, int> secondUses;
};

struct ProposedName {
    std::string text;  // surname + given name, GBK
    ScoreParts parts;
    int score = 0;                        // parts.Total()
    const PoetryPair* source = nullptr;   // the line the given name comes from, if any
};

// Characters a given name of this sex may use: from the list of the sex and
// the neutral list, readable (level 1 of the standard list or the short list
// beyond it), never from the list of characters never to use.
const std::vector<const CharInfo*>& GivenNamePool(Sex sex);

// Whether a full name sounds well: no tone three times, no given syllable that
// is a surname syllable, two different given characters of different sounds,
// and no syllable sequence that sounds like a word nobody wants to be called.
bool SoundsWell(const std::vector<const CharInfo*>& surname, const std::vector<const CharInfo*>& given);

// The good-grid rule: 人格, 地格 and 总格 吉 and the three talents 吉 or 大吉.
bool GoodGrids(const std::vector<int>& surnameStrokes, const std::vector<int>& givenStrokes);
// The fair-grid rule: 人格 吉, no grid 凶 (地格 and 总格 吉 or 半吉), the three
// talents 半吉 or better.
bool FairGrids(const std::vector<int>& surnameStrokes, const std::vector<int>& givenStrokes);

// The line a given name of two characters comes from: the first line that has
// it as a word, else the first that has it in order in a clause; none else.
const PoetryPair* SourceOf(const std::vector<const CharInfo*>& given);

// Up to `count` names with two given characters that `run` has not been given,
// best first. Every one sounds well and passes the good-grid rule, or the
// fair-grid rule where its first character has no good-grid name: so that the
// first given characters of a run differ as much as the pool allows (what the
// two-character mode lists), each such character comes into a run once, after
// the good ones have had their turn. The first given characters are those the
// run has met least, and among them first the ones whose surname plus that
// character also passes the good-grid rule as a two-character name. Up to a
// quarter come from a line of poetry, words of a line before other pairs; most
// bring an element the birth chart favours. When the names run out the reply
// is shorter: never a name the run already has.
std::vector<ProposedName> ProposeNames(const NameRequest& request, std::mt19937_64& rng, const RunSoFar& run = {},
                                       std::size_t count = 53);

// Up to `count` different company names of `length` characters (2 or 3), whose
// total strokes make a good number where the characters allow it.
std::vector<std::string> ProposeCompanyNames(int length, std::mt19937_64& rng, std::size_t count = 51);

}  // namespace zu::service
