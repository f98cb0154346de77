// The chart of a birth time as the analysis shows it and as name choice uses
// it: the elements of the four pillars with the stems hidden in the branches,
// how strong the day master (the day's stem) stands, and the elements it
// favours (喜用) by supporting or restraining it (扶抑).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "service/numerology.h"
#include "service/service_data.h"

namespace zu::service {

// The stems hidden in a branch (藏干), the main one first: 子 癸; 丑 己 癸 辛;
// 寅 甲 丙 戊 ... 亥 壬 甲.
const std::vector<int>& HiddenStems(int branch);

// How an element stands to the day master's.
enum class Relation {
    Same,      // 比劫: the same element, it supports
    Resource,  // 印: produces the day master
    Output,    // 食伤: what the day master produces, it drains
    Wealth,    // 财: what the day master overcomes, it spends
    Power,     // 官杀: overcomes the day master, it controls
};
Relation RelationTo(Element dayMaster, Element e);
Element ElementOf(Element dayMaster, Relation r);

struct Chart {
    Pillars pillars;
    Element dayMaster = Element::Wood;
    // Every visible stem (the day master included) and every hidden stem, one each.
    std::array<int, kElementCount> countWithHidden{};
    // The weight of each element: every visible stem 1 (the day master's own
    // included, as it stands with its party), each branch shared among its hidden stems
    // (main 0.6, middle 0.3, residual 0.1; 0.7 and 0.3 for two; 1 for one), the
    // month branch three times over and the day branch one and a half.
    std::array<double, kElementCount> weight{};
    bool seasonal = false;  // 得令: the month branch's main stem supports the day master
    int roots = 0;          // 得地: branches hiding a stem of the day master's element
    int helpers = 0;        // 得助: other visible stems that support it
    double support = 0;     // weight of the same and the producing element
    double restraint = 0;   // weight of the three others
    bool strong = false;    // support outweighs restraint
    std::vector<Element> favoured;  // two elements, the more needed first
    std::string reason;             // one sentence (GBK)
};

Chart MakeChart(const Pillars& pillars);

// The favoured elements of a birth time (MakeChart(p).favoured).
std::vector<Element> FavouredElements(const Pillars& p);

}  // namespace zu::service
