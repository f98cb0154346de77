// The solar terms and the four pillars against the reference tables in
// fixtures/ (written by tools/service-data/calendar_fixture.py from an
// independent calendar library), and the pillars of hand-picked hours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "service/calendar.h"
#include "service/numerology.h"
#include "web/codecs.h"
#include "web/text.h"

using namespace zu::service;

namespace {

// The data lines of a UTF-8 fixture, split at tabs.
std::vector<std::vector<std::string>> Fixture(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string Utf8Pillar(const Pillar& p) { return zu::GbkToUtf8(PillarText(p)); }

int TermIndex(const std::string& utf8Name) {
    for (int k = 0; k < kTermCount; ++k)
        if (zu::GbkToUtf8(std::string(SolarTermName(k))) == utf8Name) return k;
    return -1;
}

}  // namespace

TEST(SolarTerms, EveryTermFrom1900To2100WithinAMinuteOfTheReference) {
    const auto rows = Fixture(ZU_SERVICE_FIXTURES "/solar_terms.tsv");
    ASSERT_EQ(rows.size(), 201u * 24u);
    double worst = 0;
    std::string worstAt;
    for (const auto& r : rows) {
        int y, mo, d, h, mi, s;
        ASSERT_EQ(std::sscanf(r[0].c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << r[0];
        const int term = TermIndex(r[1]);
        ASSERT_GE(term, 0) << r[1];
        const double seconds = (SolarTermInstant(y, term) - BeijingJulianDate(y, mo, d, h, mi, s)) * 86400.0;
        EXPECT_LT(std::abs(seconds), 60.0) << r[0] << " " << r[1];
        if (std::abs(seconds) > std::abs(worst)) worst = seconds, worstAt = r[0] + " " + r[1];
    }
    std::cout << "largest deviation from the reference: " << worst << " s at " << worstAt << "\n";
}

TEST(SolarTerms, LongitudeOfAWorkedExampleAndTheCivilRoundTrip) {
    // 1992 October 13.0 TT: apparent longitude 199°54'21.8" (a published worked example).
    EXPECT_NEAR(ApparentSolarLongitude(2448908.5), 199.0 + 54.0 / 60 + 21.8 / 3600, 1.0 / 3600);
    const CivilTime t = CivilFromBeijing(SolarTermInstant(2021, 2));  // 立春 2021: 22:58 on 3 February
    EXPECT_EQ(t.year, 2021);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 3);
    EXPECT_EQ(t.hour, 22);
    EXPECT_EQ(t.minute, 58);
    const CivilTime noon = CivilFromBeijing(BeijingJulianDate(1900, 3, 1, 12));
    EXPECT_EQ(noon.year * 10000 + noon.month * 100 + noon.day, 19000301);
    EXPECT_EQ(noon.hour, 12);
    EXPECT_EQ(noon.minute, 0);
    EXPECT_NEAR(DeltaTSeconds(2000.0), 63.9, 0.1);
    EXPECT_NEAR(DeltaTSeconds(1900.0), -2.8, 0.1);
}

// Every row of the reference table: random hours of 1950-2030 and the hours
// around each month-beginning term, 23:00 and 00:00 on 立春 days and on
// 1 January. Inside the hour that holds a term either side of it is right.
// ZU_PILLAR_TABLE names a larger table written by calendar_fixture.py --out.
TEST(FourPillars, AgreeWithTheReferenceTable) {
    const char* other = std::getenv("ZU_PILLAR_TABLE");
    const auto rows = Fixture(other && *other ? other : ZU_SERVICE_FIXTURES "/pillars.tsv");
    ASSERT_GT(rows.size(), 1000u);
    std::map<std::string, int> checked, termHours;
    int disagreements = 0;
    for (const auto& r : rows) {
        ASSERT_GE(r.size(), 6u);
        int y, m, d, h;
        ASSERT_EQ(std::sscanf(r[0].c_str(), "%d-%d-%d %d", &y, &m, &d, &h), 4) << r[0];
        const Pillars p = FourPillars(y, m, d, h);
        const std::string year = Utf8Pillar(p.year), month = Utf8Pillar(p.month);
        const bool insideTerm = r.size() >= 9 && !r[6].empty();
        const bool yearOk = year == r[1] || (insideTerm && year == r[7]);
        const bool monthOk = month == r[2] || (insideTerm && month == r[8]);
        // Either side of a term, but one side for both pillars.
        const bool sameSide = !insideTerm || (year == r[1] && month == r[2]) || (year == r[7] && month == r[8]);
        const bool ok = yearOk && monthOk && sameSide && Utf8Pillar(p.day) == r[3] && Utf8Pillar(*p.hour) == r[4];
        EXPECT_TRUE(ok) << r[0] << ": " << year << " " << month << " " << Utf8Pillar(p.day) << " "
                        << Utf8Pillar(*p.hour) << ", expected " << r[1] << " " << r[2] << " " << r[3] << " " << r[4];
        ++checked[r[5]];
        if (insideTerm) ++termHours[r[5]];
        if (!ok) ++disagreements;
    }
    for (const auto& [kind, n] : checked)
        std::cout << kind << ": " << n << " hours, " << termHours[kind] << " holding a term\n";
    std::cout << disagreements << " of " << rows.size() << " hours disagree\n";
}

TEST(FourPillars, HoursAroundTermsAndMidnight) {
    const struct {
        int y, m, d;
        std::optional<int> hour;
        const char *year, *month, *day, *hourPillar;
    } cases[] = {
        {1949, 10, 1, 15, "己丑", "癸酉", "甲子", "壬申"},
        {2000, 1, 1, 12, "己卯", "丙子", "戊午", "戊午"},  // before 立春: still the previous year
        {2000, 2, 10, 0, "庚辰", "戊寅", "戊戌", "壬子"},  // after 立春
        {2020, 5, 17, 8, "庚子", "辛巳", "庚申", "庚辰"},
        {1990, 12, 25, std::nullopt, "庚午", "戊子", "甲子", ""},  // unknown hour: three pillars
        // 立春 2021 came at 22:58 on 3 February: the 22:00 hour starts before it,
        // the 23:00 hour after it; the 23:00 hour takes the next day's stem.
        {2021, 2, 3, 21, "庚子", "己丑", "壬午", "辛亥"},
        {2021, 2, 3, 22, "庚子", "己丑", "壬午", "辛亥"},
        {2021, 2, 3, 23, "辛丑", "庚寅", "壬午", "壬子"},
        {2021, 2, 4, 0, "辛丑", "庚寅", "癸未", "壬子"},
        // A 庚 day: 丙子 at midnight, 丁亥 at 21:00, then the next day's 戊子 at 23:00.
        {2020, 5, 17, 0, "庚子", "辛巳", "庚申", "丙子"},
        {2020, 5, 17, 21, "庚子", "辛巳", "庚申", "丁亥"},
        {2020, 5, 17, 23, "庚子", "辛巳", "庚申", "戊子"},
        // 1 January: the 子 month until 小寒, the previous year until 立春.
        {2024, 1, 1, 0, "癸卯", "甲子", "甲子", "甲子"},
        {2023, 12, 31, 23, "癸卯", "甲子", "癸亥", "甲子"},
        // 小寒 2024 at 04:49 on 6 January: 04:00 is still the 子 month.
        {2024, 1, 6, 4, "癸卯", "甲子", "己巳", "丙寅"},
        {2024, 1, 6, 5, "癸卯", "乙丑", "己巳", "丁卯"},
        // The first and last days the service takes.
        {1900, 1, 1, 0, "己亥", "丙子", "甲戌", "甲子"},
        {2100, 12, 31, 23, "庚申", "戊子", "丁未", "壬子"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d) + " " +
                     (c.hour ? std::to_string(*c.hour) : "?"));
        const Pillars p = FourPillars(c.y, c.m, c.d, c.hour);
        EXPECT_EQ(PillarText(p.year), c.year);
        EXPECT_EQ(PillarText(p.month), c.month);
        EXPECT_EQ(PillarText(p.day), c.day);
        EXPECT_EQ(p.hour ? PillarText(*p.hour) : std::string(), c.hourPillar);
        int total = 0;
        for (int n : p.elementCount) total += n;
        EXPECT_EQ(total, c.hour ? 8 : 6);
    }
}

TEST(FourPillars, TheMonthNamesTheTermThatBeganIt) {
    const Pillars before = FourPillars(2021, 2, 3, 22);
    EXPECT_EQ(before.monthTerm.year, 2021);
    EXPECT_EQ(before.monthTerm.term, 0);  // 小寒
    const Pillars after = FourPillars(2021, 2, 3, 23);
    EXPECT_EQ(after.monthTerm.term, 2);  // 立春
    EXPECT_LT(after.monthTerm.instant, after.moment);
    EXPECT_GT(after.monthTerm.instant, before.moment);
    const Pillars january = FourPillars(2024, 1, 6, 4);
    EXPECT_EQ(january.monthTerm.year, 2023);
    EXPECT_EQ(january.monthTerm.term, 22);  // 大雪
}
