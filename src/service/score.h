// The score of a name out of 100 and the parts it adds up from: the five
// grids, the elements the birth chart favours, how the tones rise and fall,
// what the characters mean and how readable they are, and a source in poetry.
#pragma once

#include <string_view>
#include <vector>

#include "service/numerology.h"
#include "service/service_data.h"

namespace zu::service {

// The most each part can give.
inline constexpr int kGridsMax = 50, kElementsMax = 20, kTonesMax = 10, kMeaningMax = 10, kSourceMax = 10;

struct ScoreParts {
    // 五格: 人格 18/11/4, 地格 9/5/2, 总格 9/5/2, 外格 5/3/1 for 吉/半吉/凶; 三才
    // 9/7/5/2/0 from 大吉 to 大凶.
    int person = 0, earth = 0, total = 0, outer = 0, talents = 0;
    int elements = 0;  // 喜用, 0-20
    int tones = 0;     // 音律, 0-10
    int meaning = 0;   // 字义, 0-10
    int source = 0;    // 出处, 0-10: a word of a line 10, in order in a clause 7, none 3
    // A one-character surname with a one-character given name always has 外格 2,
    // which says nothing about the name; a single given character has no source
    // in a line. Parts that do not count are left out of what can be had.
    bool outerCounts = true;
    bool sourceCounts = true;
    bool chartKnown = false;  // without a birth time the elements count half

    int Grids() const { return person + earth + total + (outerCounts ? outer : 0) + talents; }
    int GridsMax() const { return kGridsMax - (outerCounts ? 0 : 5); }
    int Earned() const { return Grids() + elements + tones + meaning + (sourceCounts ? source : 0); }
    int Possible() const { return GridsMax() + kElementsMax + kTonesMax + kMeaningMax + (sourceCounts ? kSourceMax : 0); }
    // Out of 100: what was earned of what could be, rounded.
    int Total() const { return (Earned() * 100 + Possible() / 2) / Possible(); }
};

// The score of a full name. `favoured` are the chart's favoured elements, most
// needed first (none without a birth time); `source` is the line the given name
// comes from, if any.
ScoreParts ScoreName(const std::vector<const CharInfo*>& surname, const std::vector<const CharInfo*>& given,
                     const std::vector<Element>* favoured, const PoetryPair* source);

// 音律 of a name's tones (surname first): 4 shared among neighbours that
// differ in tone, 3 when level (1, 2) and oblique (3, 4) tones both occur, 3
// when the last character turns from level to oblique or back.
int TonePoints(const std::vector<int>& tones);
// 字义 of one given character, 0-5: a character of the name lists 5 on level 1,
// 4 on the short list beyond it, 2 otherwise; another character 3 on level 1,
// else 1; a character of the never list 0.
int MeaningPoints(const CharInfo& c);
// 喜用 of one given character, 0-10: the most needed element 10, the other
// favoured one 7, a character without a stated element 4, any other 2.
int ElementPoints(const CharInfo& c, const std::vector<Element>& favoured);

// The rule above as the analysis states it (GBK).
std::string_view ScoreRuleText();

}  // namespace zu::service
