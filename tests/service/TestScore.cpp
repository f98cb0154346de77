// The score of a name: its parts, what each rests on, and the parts that do
// not count for a single given character.
#include <gtest/gtest.h>

#include "service/names.h"
#include "service/score.h"
#include "web/codecs.h"

using namespace zu::service;

TEST(Score, PartsOfANameWorkedByHand) {
    // 张伟明 without a birth time: 人格 22 凶 4, 地格 19 凶 2, 总格 30 半吉 5,
    // 外格 9 凶 1, three talents 木木水 吉 7; the elements count half (10);
    // tones 1-3-2 move at both steps (4), hold level and oblique (3) and turn
    // at the end (3); 伟 and 明 are level-1 characters of the name lists (5 + 5);
    // no line of the poetry has 伟明 (3).
    const ScoreParts p = ScoreName(SurnameCharsOf("张"), CharsOf("伟明"), nullptr, SourceOf(CharsOf("伟明")));
    EXPECT_EQ(p.Grids(), 4 + 2 + 5 + 1 + 7);
    EXPECT_EQ(p.elements, 10);
    EXPECT_FALSE(p.chartKnown);
    EXPECT_EQ(p.tones, 10);
    EXPECT_EQ(p.meaning, 10);
    EXPECT_EQ(p.source, 3);
    EXPECT_EQ(p.Possible(), 100);
    EXPECT_EQ(p.Total(), 19 + 10 + 10 + 10 + 3);

    // With the chart's favoured elements, most needed first: 伟 is earth, not
    // favoured here (2); 明 is fire, 10 as the first favoured, 7 as the second.
    const std::vector<Element> fireFirst{Element::Fire, Element::Water}, waterFirst{Element::Water, Element::Fire};
    EXPECT_EQ(ScoreName(SurnameCharsOf("张"), CharsOf("伟明"), &fireFirst, nullptr).elements, 2 + 10);
    EXPECT_EQ(ScoreName(SurnameCharsOf("张"), CharsOf("伟明"), &waterFirst, nullptr).elements, 2 + 7);
}

TEST(Score, ASingleGivenCharacterCountsTwiceAndLeavesOutWhatCannotApply) {
    // 张伟: 外格 is 1 + 1 = 2 for every one-character surname with a
    // one-character given name, and a single character has no source: neither
    // counts, so the score is what was earned of 85.
    const ScoreParts p = ScoreName(SurnameCharsOf("张"), CharsOf("伟"), nullptr, nullptr);
    EXPECT_FALSE(p.outerCounts);
    EXPECT_FALSE(p.sourceCounts);
    EXPECT_EQ(p.Possible(), 85);
    EXPECT_EQ(p.meaning, 10);  // 伟 5, twice
    EXPECT_EQ(p.Total(), (p.Earned() * 100 + 42) / 85);
    // A compound surname has an 外格 of its own.
    EXPECT_TRUE(ScoreName(SurnameCharsOf("欧阳"), CharsOf("修"), nullptr, nullptr).outerCounts);
    // Every part at its best is 100.
    ScoreParts best;
    best.person = 18, best.earth = 9, best.total = 9, best.outer = 5, best.talents = 9;
    best.elements = kElementsMax, best.tones = kTonesMax, best.meaning = kMeaningMax, best.source = kSourceMax;
    EXPECT_EQ(best.Total(), 100);
}

TEST(Score, TonesMeaningAndElementsOfOneCharacter) {
    const struct { std::vector<int> tones; int points; } tones[] = {
        {{1, 3, 2}, 4 + 3 + 3},  // moves twice, both kinds, turns at the end
        {{1, 2, 4}, 4 + 3 + 3},
        {{2, 1, 4}, 4 + 3 + 3},
        {{4, 3, 1}, 4 + 3 + 3},
        {{1, 4, 4}, 2 + 3 + 0},  // the last two alike
        {{1, 2, 1}, 4 + 0 + 0},  // level throughout
        {{4, 3}, 4 + 0 + 0},     // oblique throughout
        {{1, 4}, 4 + 3 + 3},
        {{2, 2}, 0},
        {{1, 2, 4, 1}, 4 + 3 + 3},  // a compound surname: three steps
        {{1, 2, 4, 3}, 4 + 3 + 0},
    };
    for (const auto& t : tones) EXPECT_EQ(TonePoints(t.tones), t.points) << ::testing::PrintToString(t.tones);

    const struct { const char* ch; int points; } meanings[] = {
        {"明", 5},  // a level-1 character of the name lists
        {"睿", 4},  // on the short list beyond level 1
        {"淼", 2},  // on the lists, level 3, not for names the service gives
        {"石", 5},
        {"桌", 3},  // level 1, not a name character
        {"氐", 1},  // beyond level 1 and not on the lists
        {"死", 0},  // never in a name
    };
    for (const auto& m : meanings) {
        const CharInfo* c = Data().Find(CodeOf(m.ch));
        ASSERT_NE(c, nullptr) << zu::GbkToUtf8(m.ch);
        EXPECT_EQ(MeaningPoints(*c), m.points) << zu::GbkToUtf8(m.ch);
    }

    const std::vector<Element> favoured{Element::Water, Element::Metal};
    const struct { const char* ch; int points; } elements[] = {
        {"浩", 10},  // water, most needed
        {"铭", 7},   // metal
        {"明", 2},   // fire
        {"人", 4},   // no stated element
    };
    for (const auto& e : elements) EXPECT_EQ(ElementPoints(*Data().Find(CodeOf(e.ch)), favoured), e.points)
        << zu::GbkToUtf8(e.ch);
}
