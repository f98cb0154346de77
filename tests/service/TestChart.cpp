// The chart of a birth time: hidden stems, the day master's strength and the
// favoured elements, against charts worked by hand.
#include <gtest/gtest.h>

#include "service/chart.h"
#include "web/codecs.h"

using namespace zu::service;

TEST(Chart, StrengthAndFavouredElementsOfChartsWorkedByHand) {
    using E = Element;
    // Weights: visible stems 1 each (the day master's own too); a branch's
    // hidden stems share its weight 0.6/0.3/0.1 (0.7/0.3 for two), the month
    // branch weighing 3, the day branch 1.5, the others 1.
    const struct {
        int y, m, d;
        std::optional<int> hour;
        bool seasonal;
        int roots, helpers;
        bool strong;
        std::vector<Element> favoured;
    } cases[] = {
        // 庚子 辛巳 庚申 庚辰, day master 庚 metal: metal 5.2 + earth 1.65 against
        // fire 1.8, water 1.55, wood 0.3. Strong by its own kind: control (fire)
        // first, then drain (water).
        {2020, 5, 17, 8, false, 2, 3, true, {E::Fire, E::Water}},
        // 庚午 戊子 甲子 (hour unknown), 甲 wood: water 4.5 + wood 1 against
        // earth 1.3, metal 1, fire 0.7. Strong by what produces it: drain (fire)
        // first, then control (metal).
        {1990, 12, 25, std::nullopt, true, 0, 0, true, {E::Fire, E::Metal}},
        // 乙丑 己卯 癸丑 丁巳, 癸 water: water 1.75 + metal 0.35 against wood 4,
        // earth 2.8, fire 1.6. Weak, drained most: the producer (metal) first.
        {1985, 3, 15, 10, false, 2, 0, false, {E::Metal, E::Water}},
        // 甲午 丁丑 辛亥 辛卯 (before 立春 at 11:58), 辛 metal: metal 2.3 +
        // earth 2.1 against wood 2.45, water 1.95, fire 1.7. Weak and spending
        // itself on wood most: its own kind (metal) first.
        {2015, 2, 4, 6, true, 1, 1, false, {E::Metal, E::Earth}},
        // 癸卯 戊午 丙寅 丙申, 丙 fire: fire 4.55 + wood 1.9 against earth 2.15,
        // water 1.3, metal 0.6. Strong by its own kind: water, then earth.
        {2023, 7, 7, 16, true, 2, 1, true, {E::Water, E::Earth}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        const Chart chart = MakeChart(FourPillars(c.y, c.m, c.d, c.hour));
        EXPECT_EQ(chart.seasonal, c.seasonal);
        EXPECT_EQ(chart.roots, c.roots);
        EXPECT_EQ(chart.helpers, c.helpers);
        EXPECT_EQ(chart.strong, c.strong);
        EXPECT_EQ(chart.favoured, c.favoured);
        EXPECT_EQ(FavouredElements(chart.pillars), c.favoured);
    }
}

TEST(Chart, CountsTheHiddenStemsAndSaysWhy) {
    // 庚子 辛巳 庚申 庚辰: stems 庚 辛 庚 庚; 子 癸; 巳 丙 戊 庚; 申 庚 壬 戊; 辰 戊 乙 癸.
    const Chart c = MakeChart(FourPillars(2020, 5, 17, 8));
    EXPECT_EQ(c.dayMaster, Element::Metal);
    const std::array<int, kElementCount> counts = {1, 1, 3, 6, 3};  // 木 火 土 金 水
    EXPECT_EQ(c.countWithHidden, counts);
    EXPECT_NEAR(c.support, 6.85, 1e-9);
    EXPECT_NEAR(c.restraint, 3.65, 1e-9);
    for (const char* part : {"日主庚金", "巳月失令", "地支通根两处", "天干得三位相助", "身强", "喜火制身、水泄秀"})
        EXPECT_NE(c.reason.find(part), std::string::npos) << zu::GbkToUtf8(part) << " in " << zu::GbkToUtf8(c.reason);
    EXPECT_EQ(HiddenStems(11), (std::vector<int>{8, 0}));  // 亥: 壬 甲
}
