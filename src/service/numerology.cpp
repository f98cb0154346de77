#include "service/numerology.h"

#include <algorithm>

#include "service/calendar.h"

namespace zu::service {
namespace {

int Relation(Element a, Element b) {
    const int d = (static_cast<int>(b) - static_cast<int>(a) + kElementCount) % kElementCount;
    if (d == 0) return 0;
    if (d == 1 || d == 4) return 1;  // a generates b, or b generates a
    return -1;                       // a overcomes b (d == 2) or b overcomes a (d == 3)
}

std::string RelationText(Element a, Element b) {
    const int d = (static_cast<int>(b) - static_cast<int>(a) + kElementCount) % kElementCount;
    const std::string an(ElementName(a)), bn(ElementName(b));
    switch (d) {
        case 0: return an + "与" + bn + "相同，气势平稳";
        case 1: return an + "生" + bn + "，承接顺畅";
        case 4: return bn + "生" + an + "，得到扶助";
        case 2: return an + "克" + bn + "，压力在下";
        default: return bn + "克" + an + "，受到制约";
    }
}

}  // namespace

Grids ComputeGrids(const std::vector<int>& s, const std::vector<int>& g) {
    Grids r;
    const int sSum = s.empty() ? 0 : (s.size() == 1 ? s[0] : s[0] + s[1]);
    const int gSum = g.empty() ? 0 : (g.size() == 1 ? g[0] : g[0] + g[1]);
    const int sLast = s.empty() ? 0 : s.back();
    const int gFirst = g.empty() ? 0 : g.front();
    r.heaven = s.size() == 1 ? sSum + 1 : sSum;
    r.person = sLast + gFirst;
    r.earth = g.size() == 1 ? gSum + 1 : gSum;
    r.total = sSum + gSum;
    // 外格: what the person grid leaves of the name, plus the customary 1 for
    // each missing second character.
    const int sFirstOuter = s.size() == 1 ? 1 : s.front();
    const int gLastOuter = g.size() == 1 ? 1 : g.back();
    r.outer = sFirstOuter + gLastOuter;
    return r;
}

Element NumberElement(int n) {
    switch (n % 10) {
        case 1: case 2: return Element::Wood;
        case 3: case 4: return Element::Fire;
        case 5: case 6: return Element::Earth;
        case 7: case 8: return Element::Metal;
        default: return Element::Water;
    }
}

int TableNumber(int n) {
    while (n > 81) n -= 80;
    return n < 1 ? 1 : n;
}

Fortune NumberFortune(int n) {
    const std::string& f = Data().numbers[TableNumber(n)].fortune;
    if (f == "吉") return Fortune::Good;
    if (f == "半吉") return Fortune::Mixed;
    return Fortune::Bad;
}

std::string_view FortuneName(Fortune f) {
    switch (f) {
        case Fortune::Good: return "吉";
        case Fortune::Mixed: return "半吉";
        default: return "凶";
    }
}

Talents TalentsClass(Element heaven, Element person, Element earth) {
    switch (Relation(heaven, person) + Relation(person, earth)) {
        case 2: return Talents::Best;
        case 1: return Talents::Good;
        case 0: return Talents::Mixed;
        case -1: return Talents::Bad;
        default: return Talents::Worst;
    }
}

std::string_view TalentsName(Talents t) {
    static constexpr std::string_view kNames[] = {"大吉", "吉", "半吉", "凶", "大凶"};
    return kNames[static_cast<int>(t)];
}

std::string TalentsText(Element heaven, Element person, Element earth) {
    std::string s = "天格与人格：" + RelationText(heaven, person) + "；人格与地格：" +
                    RelationText(person, earth) + "。";
    switch (TalentsClass(heaven, person, earth)) {
        case Talents::Best: s += "上下相生，根基稳固，诸事顺遂。"; break;
        case Talents::Good: s += "大体顺和，少有阻碍，可得安稳。"; break;
        case Talents::Mixed: s += "生克相抵，宜以勤勉补足。"; break;
        case Talents::Bad: s += "多受制约，须防劳而少功。"; break;
        case Talents::Worst: s += "上下相克，起伏较多，宜慎重。"; break;
    }
    return s;
}

bool ValidDate(int y, int m, int d) {
    if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

Pillars FourPillars(int y, int m, int d, std::optional<int> hour) {
    Pillars p;
    // The moment the pillars are cast for: the start of the given hour, or
    // noon of the day when the hour is unknown.
    p.moment = BeijingJulianDate(y, m, d, hour.value_or(12));
    // Each civil month holds one term that begins a month of the pillars
    // (小寒 in January, 立春 in February ... 大雪 in December), on its 4th to
    // 8th day. Before that instant the moment is still in the month before.
    const int term = 2 * (m - 1);
    const double instant = SolarTermInstant(y, term);
    const bool after = p.moment >= instant;
    if (after) {
        p.monthTerm = {y, term, instant};
    } else {
        const int py = m == 1 ? y - 1 : y;
        const int pt = (term + kTermCount - 2) % kTermCount;
        p.monthTerm = {py, pt, SolarTermInstant(py, pt)};
    }
    // The year turns at 立春's instant, not on the first of January.
    const int year = m > 2 || (m == 2 && after) ? y : y - 1;
    p.year = {((year - 4) % 10 + 10) % 10, ((year - 4) % 12 + 12) % 12};
    // The month's branch: 寅 from 立春, 卯 from 惊蛰 ... 子 from 大雪, 丑 from
    // 小寒. The 寅 month's stem follows the year stem: 甲/己 years start at 丙寅.
    const int branch = (after ? m : m - 1) % 12;
    const int fromTiger = (branch + 10) % 12;
    p.month = {(p.year.stem % 5 * 2 + 2 + fromTiger) % 10, branch};
    // The day pillar follows the civil date; day 0 of the cycle (甲子) is
    // every 60th day from the Julian day number 11 (mod 60).
    const long jdn = static_cast<long>(BeijingJulianDate(y, m, d, 12));
    const long dayIndex = ((jdn + 49) % 60 + 60) % 60;
    p.day = {static_cast<int>(dayIndex % 10), static_cast<int>(dayIndex % 12)};
    if (hour) {
        // The 子 hour runs from 23:00 to 01:00. From 23:00 it already belongs
        // to the next day's hours and takes that day's stem; the day pillar
        // stays on the calendar day.
        const int hourBranch = (*hour + 1) / 2 % 12;
        const int dayStem = *hour == 23 ? (p.day.stem + 1) % 10 : p.day.stem;
        p.hour = Pillar{(dayStem % 5 * 2 + hourBranch) % 10, hourBranch};
    }
    const auto count = [&](const Pillar& q) {
        ++p.elementCount[static_cast<int>(StemElement(q.stem))];
        ++p.elementCount[static_cast<int>(BranchElement(q.branch))];
    };
    count(p.year);
    count(p.month);
    count(p.day);
    if (p.hour) count(*p.hour);
    return p;
}

std::string PillarText(const Pillar& p) {
    static constexpr std::string_view kStems = "甲乙丙丁戊己庚辛壬癸";
    static constexpr std::string_view kBranches = "子丑寅卯辰巳午未申酉戌亥";
    return std::string(kStems.substr(p.stem * 2, 2)) + std::string(kBranches.substr(p.branch * 2, 2));
}

Element StemElement(int stem) { return static_cast<Element>(stem / 2); }

Element BranchElement(int branch) {
    static constexpr Element kBranch[] = {Element::Water, Element::Earth, Element::Wood,  Element::Wood,
                                          Element::Earth, Element::Fire,  Element::Fire,  Element::Earth,
                                          Element::Metal, Element::Metal, Element::Earth, Element::Water};
    return kBranch[branch];
}

}  // namespace zu::service
