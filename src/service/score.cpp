/*
 * Works out the parts of a name's score. Each grid scores by the fortune class of its number, and
 * the three talents by the class of the grid elements. Meaning and elements are scored per given
 * character, tones over the whole name, and a source only for two given characters. ScoreParts
 * then weighs what was earned against what could be had.
 */
#include "service/score.h"

#include <algorithm>

namespace zu::service {
namespace {

int ByFortune(int n, int good, int mixed, int bad) {
    switch (NumberFortune(n)) {
        case Fortune::Good: return good;
        case Fortune::Mixed: return mixed;
        default: return bad;
    }
}

bool Level(int tone) { return tone == 1 || tone == 2; }

}  // namespace

int TonePoints(const std::vector<int>& tones) {
    if (tones.size() < 2) return 0;
    int differing = 0;
    for (std::size_t i = 1; i < tones.size(); ++i) differing += tones[i] != tones[i - 1];
    const std::size_t pairs = tones.size() - 1;
    // For tones 2, 3, 3, one of two neighbouring pairs differs, giving 4*1/2 = 2; level and
    // oblique both occur, +3; the last two are both oblique, +0; the total is 5.
    int points = static_cast<int>(4 * differing / pairs);
    const bool level = std::any_of(tones.begin(), tones.end(), Level);
    const bool oblique = !std::all_of(tones.begin(), tones.end(), Level);
    if (level && oblique) points += 3;
    if (Level(tones.back()) != Level(tones[tones.size() - 2])) points += 3;
    return points;
}

int MeaningPoints(const CharInfo& c) {
    const ServiceData& d = Data();
    const CharCode code = CodeOf(c.text);
    // The never list is checked first, so such a character scores 0 even when it also has a
    // meaning entry.
    if (d.never.count(code)) return 0;
    if (!d.MeaningOf(code).empty()) {
        if (!d.Readable(c)) return 2;
        return c.level == 1 ? 5 : 4;
    }
    return c.level == 1 ? 3 : 1;
}

int ElementPoints(const CharInfo& c, const std::vector<Element>& favoured) {
    // A character without an element gets 4 even when favoured elements exist; with an empty
    // favoured list, every character that has an element gets 2.
    if (!c.element) return 4;
    if (!favoured.empty() && *c.element == favoured[0]) return 10;
    if (favoured.size() > 1 && *c.element == favoured[1]) return 7;
    return 2;
}

ScoreParts ScoreName(const std::vector<const CharInfo*>& surname, const std::vector<const CharInfo*>& given,
                     const std::vector<Element>* favoured, const PoetryPair* source) {
    std::vector<int> ss, gs, tones;
    for (const auto* c : surname) ss.push_back(c->kangxi), tones.push_back(c->tone);
    for (const auto* c : given) gs.push_back(c->kangxi), tones.push_back(c->tone);
    const Grids g = ComputeGrids(ss, gs);

    ScoreParts p;
    p.person = ByFortune(g.person, 18, 11, 4);
    p.earth = ByFortune(g.earth, 9, 5, 2);
    p.total = ByFortune(g.total, 9, 5, 2);
    p.outer = ByFortune(g.outer, 5, 3, 1);
    static constexpr int kTalents[] = {9, 7, 5, 2, 0};
    p.talents = kTalents[static_cast<int>(
        TalentsClass(NumberElement(g.heaven), NumberElement(g.person), NumberElement(g.earth)))];
    p.outerCounts = !(surname.size() == 1 && given.size() == 1);
    p.sourceCounts = given.size() == 2;

    // A single given character counts twice, so that every part has its full range.
    const int each = given.size() == 1 ? 2 : 1;
    // With a single given character, meaning reaches 2*5 = 10 and elements reach 2*10 = 20, the
    // same caps as with two characters.
    p.chartKnown = favoured != nullptr;
    for (const auto* c : given) {
        p.meaning += each * MeaningPoints(*c);
        if (favoured) p.elements += each * ElementPoints(*c, *favoured);
    }
    // Without a chart, elements are a flat 10 of 20 rather than a sum over the characters.
    if (!favoured) p.elements = kElementsMax / 2;
    p.tones = TonePoints(tones);
    // A null source gives 3; otherwise a word of the line gives 10 and an in-order match in a
    // clause gives 7.
    if (p.sourceCounts) p.source = !source ? 3 : source->word ? 10 : 7;
    return p;
}

// The points stated here match the constants in ScoreName and ScoreParts, so a change to either
// needs the same change in the other.
std::string_view ScoreRuleText() {
    return "评分规则：五格50分（人格吉18、半吉11、凶4分；地格、总格吉9、半吉5、凶2分；外格吉5、半吉3、凶1分；"
           "三才大吉9、吉7、半吉5、凶2、大凶0分）；喜用20分（名中每字合最需要的喜用五行10分、合另一喜用五行7分、"
           "五行不明4分、其余2分；未给出生时间按10分计）；音律10分（相邻两字声调不同共4分，平声仄声兼有3分，"
           "末字与前一字平仄相转3分）；字义10分（名字用字表中的一级字每字5分、表中的二级常用字4分、表中其余字2分，"
           "表外一级字3分、其余1分，忌用字0分）；出处10分（两字为诗文中的一词10分，同在一句中依次取字7分，无出处3分）。"
           "单名每字之分加倍；单姓单名外格恒为2，不计分；单名无出处，不计分。总分为所得之分占可得之分的百分比。";
}

}  // namespace zu::service
