#include "service/chart.h"

#include <array>
#include <cstdio>

namespace zu::service {
namespace {

constexpr std::string_view kBranchNames = "子丑寅卯辰巳午未申酉戌亥";
constexpr std::string_view kStemNames = "甲乙丙丁戊己庚辛壬癸";
constexpr std::string_view kCountWords[] = {"无", "一", "两", "三", "四", "五", "六", "七", "八"};

// The share of a branch's weight each hidden stem carries, main stem first.
double HiddenShare(std::size_t count, std::size_t index) {
    static constexpr double kTwo[] = {0.7, 0.3};
    static constexpr double kThree[] = {0.6, 0.3, 0.1};
    if (count == 1) return 1.0;
    return count == 2 ? kTwo[index] : kThree[index];
}

std::string Number(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string_view CountWord(int n) { return n >= 0 && n <= 8 ? kCountWords[n] : "多"; }

std::string_view RoleText(Relation r) {
    switch (r) {
        case Relation::Resource: return "生身";
        case Relation::Same: return "助身";
        case Relation::Output: return "泄秀";
        case Relation::Wealth: return "耗身";
        default: return "制身";
    }
}

}  // namespace

const std::vector<int>& HiddenStems(int branch) {
    // 0 甲 1 乙 2 丙 3 丁 4 戊 5 己 6 庚 7 辛 8 壬 9 癸
    // Never destroyed: read by the service's threads, which outlive the
    // static destructors.
    static const auto& kHidden = *new std::array<std::vector<int>, 12>{{
        {9},        // 子: 癸
        {5, 9, 7},  // 丑: 己 癸 辛
        {0, 2, 4},  // 寅: 甲 丙 戊
        {1},        // 卯: 乙
        {4, 1, 9},  // 辰: 戊 乙 癸
        {2, 4, 6},  // 巳: 丙 戊 庚
        {3, 5},     // 午: 丁 己
        {5, 3, 1},  // 未: 己 丁 乙
        {6, 8, 4},  // 申: 庚 壬 戊
        {7},        // 酉: 辛
        {4, 7, 3},  // 戌: 戊 辛 丁
        {8, 0},     // 亥: 壬 甲
    }};
    return kHidden[((branch % 12) + 12) % 12];
}

Relation RelationTo(Element dayMaster, Element e) {
    switch ((static_cast<int>(e) - static_cast<int>(dayMaster) + kElementCount) % kElementCount) {
        case 0: return Relation::Same;
        case 1: return Relation::Output;
        case 2: return Relation::Wealth;
        case 3: return Relation::Power;
        default: return Relation::Resource;
    }
}

Element ElementOf(Element dayMaster, Relation r) {
    static constexpr int kStep[] = {0, 4, 1, 2, 3};  // Same, Resource, Output, Wealth, Power
    return static_cast<Element>((static_cast<int>(dayMaster) + kStep[static_cast<int>(r)]) % kElementCount);
}

Chart MakeChart(const Pillars& p) {
    Chart c;
    c.pillars = p;
    c.dayMaster = StemElement(p.day.stem);
    const auto supports = [&](Element e) {
        const Relation r = RelationTo(c.dayMaster, e);
        return r == Relation::Same || r == Relation::Resource;
    };

    // Visible stems weigh 1 each, the day master's own included: it stands
    // with its party.
    struct Place {
        const Pillar* pillar;
        double branchWeight;
        bool dayMaster;
    };
    std::vector<Place> places = {{&p.year, 1.0, false}, {&p.month, 3.0, false}, {&p.day, 1.5, true}};
    if (p.hour) places.push_back({&*p.hour, 1.0, false});
    for (const Place& place : places) {
        const Element stem = StemElement(place.pillar->stem);
        ++c.countWithHidden[static_cast<int>(stem)];
        c.weight[static_cast<int>(stem)] += 1.0;
        if (!place.dayMaster && supports(stem)) ++c.helpers;
        const auto& hidden = HiddenStems(place.pillar->branch);
        bool root = false;
        for (std::size_t i = 0; i < hidden.size(); ++i) {
            const Element e = StemElement(hidden[i]);
            ++c.countWithHidden[static_cast<int>(e)];
            c.weight[static_cast<int>(e)] += place.branchWeight * HiddenShare(hidden.size(), i);
            if (e == c.dayMaster) root = true;
        }
        if (root) ++c.roots;
    }
    c.seasonal = supports(StemElement(HiddenStems(p.month.branch).front()));
    for (int i = 0; i < kElementCount; ++i)
        (supports(static_cast<Element>(i)) ? c.support : c.restraint) += c.weight[i];
    c.strong = c.support >= c.restraint;

    const auto w = [&](Relation r) { return c.weight[static_cast<int>(ElementOf(c.dayMaster, r))]; };
    std::vector<Relation> wanted;
    if (c.strong) {
        // Restrain a day master carried by its own kind; drain one carried by
        // what produces it (control would only feed the producer).
        wanted = w(Relation::Same) >= w(Relation::Resource)
                     ? std::vector<Relation>{Relation::Power, Relation::Output}
                     : std::vector<Relation>{Relation::Output, Relation::Power};
    } else {
        // Feed a day master worn down by control or drain; where what it
        // spends itself on weighs most, its own kind holds that off (and the
        // producer would be overcome by it).
        const bool wealthHeaviest = w(Relation::Wealth) > w(Relation::Power) && w(Relation::Wealth) > w(Relation::Output);
        wanted = wealthHeaviest ? std::vector<Relation>{Relation::Same, Relation::Resource}
                                : std::vector<Relation>{Relation::Resource, Relation::Same};
    }
    for (Relation r : wanted) c.favoured.push_back(ElementOf(c.dayMaster, r));

    const std::string dm = std::string(kStemNames.substr(p.day.stem * 2, 2)) + std::string(ElementName(c.dayMaster));
    c.reason = "日主" + dm + "生于" + std::string(kBranchNames.substr(p.month.branch * 2, 2)) + "月" +
               (c.seasonal ? "得令" : "失令") + "，" +
               (c.roots ? "地支通根" + std::string(CountWord(c.roots)) + "处" : std::string("地支无根")) + "，" +
               (c.helpers ? "天干得" + std::string(CountWord(c.helpers)) + "位相助" : std::string("天干无助")) +
               "；扶助之力" + Number(c.support) + (c.strong ? "，胜过" : "，不及") + "克泄耗之力" +
               Number(c.restraint) + "，" + (c.strong ? "身强" : "身弱") + "，故喜";
    for (std::size_t i = 0; i < wanted.size(); ++i)
        c.reason += (i ? "、" : "") + std::string(ElementName(c.favoured[i])) + std::string(RoleText(wanted[i]));
    c.reason += "。";
    return c;
}

std::vector<Element> FavouredElements(const Pillars& p) { return MakeChart(p).favoured; }

}  // namespace zu::service
