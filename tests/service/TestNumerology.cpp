// Grids, fortunes, three talents and dates.
#include <gtest/gtest.h>

#include "service/names.h"
#include "service/numerology.h"
#include "web/codecs.h"

using namespace zu::service;

namespace {

// Maps each character of a GBK string to its Kangxi stroke count, in order; ComputeGrids takes one
// such vector for the surname and one for the given name.
std::vector<int> Strokes(std::string_view gbk) {
    std::vector<int> s;
    for (const auto* c : CharsOf(gbk)) s.push_back(c->kangxi);
    return s;
}

}  // namespace

TEST(FiveGrids, KnownNames) {
    const struct {
        const char *surname, *given;
        Grids expected;  // 天, 人, 地, 外, 总
    } cases[] = {
        {"张", "伟明", {12, 22, 19, 9, 30}},    // 张11 伟(偉)11 明8
        {"李", "娜", {8, 17, 11, 2, 17}},       // 李7 娜10: one given character
        {"王", "涵", {5, 16, 13, 2, 16}},       // 王4 涵12
        {"刘", "德华", {16, 30, 29, 15, 44}},   // 刘(劉)15 德15 华(華)14
        {"欧阳", "修", {32, 27, 11, 16, 42}},   // 欧(歐)15 阳(陽)17 修10: two-character surname
        {"诸葛", "亮", {31, 24, 10, 17, 40}},   // 诸(諸)16 葛15 亮9
    };
    // The expected grids add up from the stroke notes: for 张伟明, 天 12 = 11 + 1, 人 22 = 11 + 11, 地
    // 19 = 11 + 8, 总 30 = 11 + 11 + 8.
    for (const auto& c : cases) {
        // The sources are GBK, so the name is turned into UTF-8 to make a failing case readable in
        // the test output.
        SCOPED_TRACE(zu::GbkToUtf8(std::string(c.surname) + c.given));
        const Grids g = ComputeGrids(Strokes(c.surname), Strokes(c.given));
        EXPECT_EQ(g.heaven, c.expected.heaven);
        EXPECT_EQ(g.person, c.expected.person);
        EXPECT_EQ(g.earth, c.expected.earth);
        EXPECT_EQ(g.outer, c.expected.outer);
        EXPECT_EQ(g.total, c.expected.total);
    }
}

TEST(Numbers, ElementsFortunesAndNumbersPast81) {
    const struct { int n; Element e; Fortune f; } cases[] = {
        {1, Element::Wood, Fortune::Good},   {2, Element::Wood, Fortune::Bad},   {3, Element::Fire, Fortune::Good},
        {4, Element::Fire, Fortune::Bad},    {15, Element::Earth, Fortune::Good}, {27, Element::Metal, Fortune::Mixed},
        {30, Element::Water, Fortune::Mixed}, {39, Element::Water, Fortune::Good}, {81, Element::Wood, Fortune::Good},
        {82, Element::Wood, Fortune::Bad},   // read as 2
        {95, Element::Earth, Fortune::Good},  // read as 15
    };
    // Each number is checked for both its element and its fortune, and a failure prints the
    // number; 82 and 95 are expected to behave as 2 and 15, that is, 80 less.
    for (const auto& c : cases) {
        EXPECT_EQ(NumberElement(c.n), c.e) << c.n;
        EXPECT_EQ(NumberFortune(c.n), c.f) << c.n;
    }
}

TEST(ThreeTalents, ClassFollowsHowNeighboursStand) {
    using E = Element;
    const struct { E h, p, e; Talents t; } cases[] = {
        {E::Wood, E::Fire, E::Earth, Talents::Best},    // wood feeds fire, fire feeds earth
        {E::Earth, E::Fire, E::Wood, Talents::Best},    // fed from below and above
        {E::Wood, E::Wood, E::Fire, Talents::Good},
        {E::Water, E::Water, E::Water, Talents::Mixed},
        {E::Wood, E::Fire, E::Metal, Talents::Mixed},   // fed, then overcoming
        {E::Metal, E::Wood, E::Wood, Talents::Bad},
        {E::Metal, E::Wood, E::Earth, Talents::Worst},  // overcome, then overcoming
    };
    // The three elements are passed in the order heaven, person, earth, so swapping the outer two,
    // as the first two cases do, must not change a Best class.
    for (const auto& c : cases) EXPECT_EQ(TalentsClass(c.h, c.p, c.e), c.t);
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 does; April has 30
// days, and there is no thirteenth month.
TEST(Dates, ImpossibleDatesAreRefused) {
    EXPECT_TRUE(ValidDate(2020, 2, 29));
    EXPECT_FALSE(ValidDate(2019, 2, 29));
    EXPECT_FALSE(ValidDate(1900, 2, 29));
    EXPECT_TRUE(ValidDate(2000, 2, 29));
    EXPECT_FALSE(ValidDate(2020, 4, 31));
    EXPECT_FALSE(ValidDate(2020, 13, 1));
}
