/*
 * Answers the request targets of three pages with HTML replies: a list of proposed names for a
 * surname, sex and birth time, a list of company names, and a scored analysis of one name. Answer
 * takes the path before '?', ParseQuery decodes the values (mostly to GBK), and each endpoint
 * checks its own keys before building its page. ListEndpoint serves names through a RunMemory, and
 * ScoringEndpoint looks a name up in that same RunMemory to get back its surname split, birth time
 * and source line. NameAnalysis builds the analysis from the grids, the chart and the ScoreName
 * parts, and ScorePicture draws those parts as SVG.
 */
#include "service/endpoints.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "service/calendar.h"
#include "service/chart.h"
#include "service/names.h"
#include "service/numerology.h"
#include "service/score.h"
#include "service/service_data.h"
#include "speech/readings.h"
#include "web/codecs.h"
#include "web/text.h"

namespace zu::service {
namespace {

// Placed right after the echoed name and before the analysis table; kAnalysisEnd then closes the
// <b><font> that ScoringEndpoint opens before the name.
constexpr std::string_view kAnalysisStart = "，您好，以下是卜易居为您进行的姓名测试打分解析：";
constexpr std::string_view kAnalysisEnd = "</font></b>";

// Gives the value of one hex digit in either case, or -1 so DecodeQueryValue can leave a malformed
// escape as it is.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks GBK structure only, not whether a character exists: ASCII bytes stand alone, a lead byte
// from 0x81 to 0xFE needs a following trail byte from 0x40 to 0xFE other than 0x7F. A lead byte in
// the last position fails.
bool ValidGbk(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) continue;
        if (b == 0x80 || b == 0xFF || i + 1 >= s.size()) return false;
        const auto t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
    }
    return true;
}

// UTF-8 whose characters are all ASCII or CJK ideographs: what another client
// sends when it writes a Chinese name in UTF-8.
bool ChineseUtf8(std::string_view s) {
    // A value with no non-ASCII byte returns false, so plain ASCII is never treated as UTF-8
    // Chinese.
    bool nonAscii = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) { ++i; continue; }
        // Only three-byte sequences (lead 1110xxxx) are accepted, and all three bytes must be
        // present.
        if ((b & 0xF0) != 0xE0 || i + 2 >= s.size()) return false;
        const auto c1 = static_cast<unsigned char>(s[i + 1]), c2 = static_cast<unsigned char>(s[i + 2]);
        if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return false;
        // Joins 4 + 6 + 6 payload bits into the code point; the range check that follows keeps the
        // CJK Extension A and Unified Ideographs blocks (U+3400 to U+9FFF).
        const char32_t cp = (char32_t(b & 0x0F) << 12) | (char32_t(c1 & 0x3F) << 6) | (c2 & 0x3F);
        if (cp < 0x3400 || cp > 0x9FFF) return false;
        nonAscii = true;
        i += 3;
    }
    return nonAscii;
}

// True only for a non-empty value of whole two-byte characters, each with a lead byte of 0x80 or
// more and found in Data(). A single ASCII byte anywhere makes the whole value fail.
bool AllKnownChars(std::string_view gbk) {
    if (gbk.empty() || gbk.size() % 2) return false;
    for (std::size_t i = 0; i < gbk.size(); i += 2)
        if (static_cast<unsigned char>(gbk[i]) < 0x80 || !Data().Find(CodeOf(gbk, i))) return false;
    return true;
}

// Empty when any character is unknown, so callers can tell a bad name apart from a short one by
// checking the optional before its size.
std::optional<std::vector<const CharInfo*>> KnownChars(std::string_view gbk) {
    if (!AllKnownChars(gbk)) return std::nullopt;
    return CharsOf(gbk);
}

// Accepts one to four plain digits, with no sign or space, so the value stays at most 9999 and
// cannot overflow. Leading zeros pass: "03" gives 3.
std::optional<int> Number(const std::string& s, int low, int high) {
    if (s.empty() || s.size() > 4) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return std::nullopt;
    return v;
}

// The pointer refers into q and stays valid only while that map lives; nullptr marks a missing
// key, which differs from an empty value.
const std::string* Value(const std::map<std::string, std::string>& q, const char* key) {
    const auto it = q.find(key);
    return it == q.end() ? nullptr : &it->second;
}

// Fills a small HTML page whose title is the status number and whose body is the given reason.
EndpointReply Refusal(int status, std::string_view why) {
    return {status, "<html><head><title>" + std::to_string(status) + "</title></head><body><p>" +
                        std::string(why) + "</p></body></html>\r\n"};
}

// Writes each two-byte character as "%u" and four hex digits of its code point, for example U+5F20
// as %u5F20. An unknown character gives %u003F, and a trailing odd byte is dropped.
std::string PercentU(const std::string& gbk) {
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i + 1 < gbk.size(); i += 2) {
        const CharInfo* c = Data().Find(CodeOf(gbk, i));
        std::snprintf(buf, sizeof buf, "%%u%04X", c ? static_cast<unsigned>(c->codePoint) : 0x3Fu);
        out += buf;
    }
    return out;
}

// Puts each element name right before its count from the pillars, and leaves a space after every
// entry, the last included.
std::string ElementCounts(const Pillars& p) {
    std::string s;
    for (int i = 0; i < kElementCount; ++i)
        s += std::string(ElementName(static_cast<Element>(i))) + std::to_string(p.elementCount[i]) + " ";
    return s;
}

// The birth time of a query: "n", "y", "r" the date, "s" the hour (0-23; 24
// to 59 or 不清楚 leave it unknown). Empty with the reason when it is bad.
struct Birth {
    std::optional<Pillars> pillars;
    std::string_view error;
    std::string key;  // the date and hour as numbers, "2024-3-15 14" ("?" for an unknown hour)
};
// Every one of n, y, r and s must be present, even when the hour is unknown. Otherwise the result
// has no pillars and error holds the reason to show.
Birth ParseBirth(const std::map<std::string, std::string>& q) {
    const auto *n = Value(q, "n"), *y = Value(q, "y"), *r = Value(q, "r"), *s = Value(q, "s");
    if (!n || !y || !r || !s) return {std::nullopt, "缺少查询项"};
    // Day 31 passes this range check for every month; ValidDate then rejects a date such as
    // 2023-2-30.
    const auto year = Number(*n, 1900, 2100), month = Number(*y, 1, 12), day = Number(*r, 1, 31);
    if (!year || !month || !day || !ValidDate(*year, *month, *day)) return {std::nullopt, "出生日期有误"};
    std::optional<int> hour;
    // Values 0 to 23 set the hour. Values 24 to 59 and the literal 不清楚 leave it unknown, and any
    // other value, 60 included, is an error.
    if (const auto h = Number(*s, 0, 59)) {
        if (*h <= 23) hour = *h;  // 24 to 59 leave the hour unknown, as does 不清楚
    } else if (*s != "不清楚") {
        return {std::nullopt, "出生时辰有误"};
    }
    // The key is built from the parsed numbers, so "03" and "3" give the same key, for example
    // "2024-3-15 14" or "2024-3-15 ?".
    return {FourPillars(*year, *month, *day, hour), {},
            std::to_string(*year) + "-" + std::to_string(*month) + "-" + std::to_string(*day) + " " +
                (hour ? std::to_string(*hour) : "?")};
}

// Shows a Beijing Julian date to the minute, dropping seconds, as in 2024年2月4日16:27.
std::string TimeText(double beijingJd) {
    const CivilTime t = CivilFromBeijing(beijingJd);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d年%d月%d日%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return buf;
}

std::string ElementList(const std::vector<Element>& elements) {
    std::string s;
    for (Element e : elements) s += ElementName(e);
    return s;
}

// The chart rows of the analysis: pillars with the conventions they follow,
// the elements with the hidden stems, the strength and the favoured elements,
// and which given characters bring them.
std::string ChartRows(const Chart& c, const std::vector<const CharInfo*>& given) {
    // The birth instant comes back from p.moment. For a known hour it shows as that hour's start,
    // as the text below says.
    const Pillars& p = c.pillars;
    const CivilTime birth = CivilFromBeijing(p.moment);
    std::string a = "<tr><td>八字</td><td>" + PillarText(p.year) + " " + PillarText(p.month) + " " +
                    PillarText(p.day) + " " + (p.hour ? PillarText(*p.hour) : "时辰不详") + "（" +
                    std::to_string(birth.year) + "年" + std::to_string(birth.month) + "月" +
                    std::to_string(birth.day) + "日" +
                    (p.hour ? std::to_string(birth.hour) + "时" : std::string()) + "，北京时间）。";
    // With no hour known, the year and month pillars are fixed from noon of the day, and the row
    // says so.
    a += p.hour ? "出生时刻取该小时之始（" + std::to_string(birth.hour) + ":00）；"
                : "时辰不详，年柱、月柱按当日正午定；";
    a += "年柱以立春交节时刻为界，月柱以各节交节时刻为界，本月柱自" +
         std::string(SolarTermName(p.monthTerm.term)) + "（" + TimeText(p.monthTerm.instant) + "）起";
    // From 23:00 the hour pillar is 子, but the day pillar stays on the calendar day; the note
    // explains this seeming mismatch.
    if (p.hour && birth.hour == 23) a += "；23时起为子时，日柱仍按当天，时柱用次日的天干";
    a += "。</td></tr>\r\n";

    a += "<tr><td>五行</td><td>天干与地支藏干共计：";
    for (int i = 0; i < kElementCount; ++i)
        a += std::string(ElementName(static_cast<Element>(i))) + std::to_string(c.countWithHidden[i]) +
             (i + 1 < kElementCount ? " " : "");
    a += "。</td></tr>\r\n";
    a += "<tr><td>喜用</td><td>" + std::string(c.strong ? "身强" : "身弱") + "，喜用" + ElementList(c.favoured) +
         "：" + c.reason;
    // Lists each given character whose element is one of the chart's favoured ones. A character
    // with no element is skipped.
    std::string bringing;
    for (const CharInfo* g : given)
        if (g->element && std::find(c.favoured.begin(), c.favoured.end(), *g->element) != c.favoured.end())
            bringing += (bringing.empty() ? "" : "、") + g->text + "（" + std::string(ElementName(*g->element)) + "）";
    a += bringing.empty() ? "名中无字属喜用五行。" : "名中" + bringing + "合喜用。";
    a += "</td></tr>\r\n";
    return a;
}

std::string Points(int earned, int most) { return std::to_string(earned) + "/" + std::to_string(most); }

std::string Quoted(const CharInfo* c) { return "「" + c->text + "」"; }

// Any level other than 1 or 2 is named as level three.
std::string_view LevelName(int level) { return level == 1 ? "一级字" : level == 2 ? "二级字" : "三级字"; }

// Which given characters lie beyond the 3,500 most common ones, with their
// readings: the short list's are common in names, the others hard to read.
std::string CharacterLevelRow(const std::vector<const CharInfo*>& given) {
    // A level-1 character adds no text. Only when every given character is level 1 does the row
    // show the all-common sentence.
    std::string a = "<tr><td>用字</td><td>";
    std::string beyond;
    for (const CharInfo* c : given) {
        if (c->level == 1) continue;
        beyond += Quoted(c) + "（" + c->reading + "）是" + std::string(LevelName(c->level)) + "，不在常用3500字之内，" +
                  (Data().beyondLevel1.count(CodeOf(c->text)) ? "但是常见的人名用字。" : "较为生僻，不易认读。");
    }
    a += beyond.empty() ? "名中用字都在通用规范汉字表的一级字（常用3500字）之内，易认易写。" : beyond;
    return a + "</td></tr>\r\n";
}

// Callers pass exactly two given characters, since given[0] and given[1] are read without a check.
std::string SourceRow(const PoetryPair& pair, const std::vector<const CharInfo*>& given) {
    const PoetryLine& line = Data().poetry[pair.line];
    std::string a = "<tr><td>出处</td><td>名字取自《" + line.source + "》：“" + line.line + "”，";
    // pair.word means the two characters form one word in the line. Otherwise they only appear in
    // that line in the same order.
    a += pair.word ? "「" + given[0]->text + given[1]->text + "」是句中一词。"
                   : Quoted(given[0]) + Quoted(given[1]) + "同在一句之中，依次取之。";
    return a + "</td></tr>\r\n";
}

// Tones 1 to 4 print as digits, and any other value prints as the neutral tone 轻.
std::string ToneMarks(int tone) { return tone >= 1 && tone <= 4 ? std::to_string(tone) : "轻"; }

// What each part of the score rests on, one line each.
std::string ScoreRows(const ScoreParts& parts, const Grids& g, const std::vector<const CharInfo*>& surname,
                      const std::vector<const CharInfo*>& given, const Chart* chart, const PoetryPair* source) {
    // Builds a nested three-column table with one row for each score part: points earned out of
    // the most possible, then the reason.
    std::string a = "<tr><td colspan=2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                    "<tr><th>评分项</th><th>得分</th><th>依据</th></tr>\r\n";
    // Puts a grid number, its fortune name and its points together, for example 人格15 followed by
    // the fortune name and 4分.
    const auto grid = [](const char* label, int n, int pts) {
        return std::string(label) + std::to_string(n) + std::string(FortuneName(NumberFortune(n))) + std::to_string(pts) + "分";
    };
    const Element h = NumberElement(g.heaven), p = NumberElement(g.person), e = NumberElement(g.earth);
    a += "<tr><td>五格</td><td>" + Points(parts.Grids(), parts.GridsMax()) + "</td><td>" + grid("人格", g.person, parts.person) +
         "、" + grid("地格", g.earth, parts.earth) + "、" + grid("总格", g.total, parts.total) + "、" +
         (parts.outerCounts ? grid("外格", g.outer, parts.outer) : std::string("外格单姓单名恒为2，不计")) + "、三才" +
         std::string(TalentsName(TalentsClass(h, p, e))) + std::to_string(parts.talents) + "分</td></tr>\r\n";

    // Without a chart the elements part has no basis; the text says it counts as half, 10 points.
    a += "<tr><td>喜用</td><td>" + Points(parts.elements, kElementsMax) + "</td><td>";
    if (chart) {
        a += "喜用" + ElementList(chart->favoured) + "：";
        for (std::size_t i = 0; i < given.size(); ++i) {
            const CharInfo* c = given[i];
            a += (i ? "，" : "") + Quoted(c) +
                 (c->element ? "属" + std::string(ElementName(*c->element)) : std::string("五行不明")) +
                 std::to_string(ElementPoints(*c, chart->favoured)) + "分";
        }
        // A single given character carries the whole part, so its points count twice.
        if (given.size() == 1) a += "，单名加倍";
    } else {
        a += "未给出生时间，无从判断喜用，按半数10分计";
    }
    a += "</td></tr>\r\n";

    // Surname and given tones are joined in reading order. A surname has at least one character
    // and a given name at least one, so tones has two or more entries and tones.size() - 2 is
    // never negative.
    std::string reading, marks;
    std::vector<int> tones;
    for (const auto* c : surname) tones.push_back(c->tone), reading += (reading.empty() ? "" : " ") + c->reading;
    for (const auto* c : given) tones.push_back(c->tone), reading += " " + c->reading;
    int differing = 0;
    bool level = false, oblique = false;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        marks += (i ? "-" : "") + ToneMarks(tones[i]);
        // Counts the adjacent pairs whose tones differ. For tones 3-1-2 that is 2 out of 2 pairs.
        // Tones 1 and 2 count as level, and every other tone, neutral included, as oblique.
        if (i) differing += tones[i] != tones[i - 1];
        (tones[i] == 1 || tones[i] == 2 ? level : oblique) = true;
    }
    const auto isLevel = [](int t) { return t == 1 || t == 2; };
    // Compares only the last two syllables. For 3-1-2 both are level, so the row reads 平仄未转.
    const bool turns = isLevel(tones.back()) != isLevel(tones[tones.size() - 2]);
    a += "<tr><td>音律</td><td>" + Points(parts.tones, kTonesMax) + "</td><td>读作" + reading + "，声调" + marks +
         "：相邻两字声调不同" + std::to_string(differing) + "处（共" + std::to_string(tones.size() - 1) + "处），" +
         (level && oblique ? "平仄兼有" : "平仄单一") + "，末字" +
         (turns ? (isLevel(tones.back()) ? "由仄转平" : "由平转仄") : "平仄未转") + "</td></tr>\r\n";

    // Each given character shows its gloss, or none when Data() has no meaning for it, and the
    // points MeaningPoints gives it.
    a += "<tr><td>字义</td><td>" + Points(parts.meaning, kMeaningMax) + "</td><td>";
    for (std::size_t i = 0; i < given.size(); ++i) {
        const CharInfo* c = given[i];
        const std::string meaning = Data().MeaningOf(CodeOf(c->text));
        a += (i ? "，" : "") + Quoted(c) + (meaning.empty() ? "" : "（" + meaning + "）") +
             std::to_string(MeaningPoints(*c)) + "分";
    }
    if (given.size() == 1) a += "，单名加倍";
    a += "</td></tr>\r\n";

    // A part that sourceCounts leaves out shows 不计 instead of points. For a single given name the
    // reason is that it has no source line.
    a += "<tr><td>出处</td><td>" + (parts.sourceCounts ? Points(parts.source, kSourceMax) : std::string("不计")) + "</td><td>";
    if (!parts.sourceCounts) a += "单名无出处，不计";
    else if (source) a += source->word ? "名字是诗文句中的一词" : "两字同在诗文一句之中，依次取之";
    else a += "名字不见于所收诗文";
    a += "</td></tr>\r\n</table></td></tr>\r\n";
    return a;
}

// Formats a weight with one decimal, for example 4.25 becomes 4.2 or 4.3 by printf rounding.
std::string Number1(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Bar colours for the element rows, indexed by the Element value 0 to 4.
constexpr const char* kElementColours[] = {"#3c8d40", "#d2452c", "#b07d2b", "#c9a227", "#2f6db5"};

}  // namespace

// Draws the five score parts as bars and, when there is a chart, the weight of each element. The
// height is computed from what is drawn, so the SVG has no empty space.
std::string ScorePicture(const ScoreParts& parts, const Chart* chart) {
    // A part worth 20 points gets a grey bar 100 pixels wide, starting after a 40-pixel label
    // column.
    constexpr int kLabel = 40, kUnit = 5;  // a point is 5 pixels wide
    const struct { const char* label; int earned, most; bool counts; } bars[] = {
        {"五格", parts.Grids(), parts.GridsMax(), true},
        {"喜用", parts.elements, kElementsMax, true},
        {"音律", parts.tones, kTonesMax, true},
        {"字义", parts.meaning, kMeaningMax, true},
        {"出处", parts.source, kSourceMax, parts.sourceCounts},
    };
    // The title takes 24 pixels, then each of the five bars takes 22: 24 + 110 = 134.
    const int barsHeight = 24 + 5 * 22;
    // The element block adds a 28-pixel heading and 20 pixels for each of the five elements, so
    // the total height is 266 with a chart and 138 without.
    const int height = barsHeight + (chart ? 28 + kElementCount * 20 : 0) + 4;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420\" height=\"" + std::to_string(height) +
                      "\" viewBox=\"0 0 420 " + std::to_string(height) +
                      "\" role=\"img\" aria-label=\"评分构成\" style=\"font-size:12px;font-weight:normal\">\r\n";
    svg += "<text x=\"0\" y=\"15\" font-weight=\"bold\">评分构成：" + std::to_string(parts.Total()) + "分</text>\r\n";
    for (int i = 0; i < 5; ++i) {
        const auto& b = bars[i];
        const int y = 24 + i * 22;
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 13) + "\">" + b.label + "</text>";
        svg += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
               std::to_string(b.most * kUnit) + "\" height=\"14\" fill=\"#e6e6e6\"/>";
        // A part that does not count keeps only its grey bar and is labelled 不计; the blue overlay
        // shows the earned points.
        if (b.counts)
            svg += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
                   std::to_string(b.earned * kUnit) + "\" height=\"14\" fill=\"#4f7cac\"/>";
        svg += "<text x=\"" + std::to_string(kLabel + b.most * kUnit + 6) + "\" y=\"" + std::to_string(y + 13) + "\">" +
               (b.counts ? Points(b.earned, b.most) : std::string("不计")) + "</text>\r\n";
    }
    if (chart) {
        // Element bars are scaled so the heaviest is 250 pixels wide. If every weight is 0, all
        // widths stay 0 and nothing is divided by zero.
        double heaviest = 0;
        for (double w : chart->weight) heaviest = std::max(heaviest, w);
        const int top = barsHeight + 8;
        svg += "<text x=\"0\" y=\"" + std::to_string(top + 12) + "\" font-weight=\"bold\">八字五行的力量（喜用" +
               ElementList(chart->favoured) + "）</text>\r\n";
        for (int i = 0; i < kElementCount; ++i) {
            const Element e = static_cast<Element>(i);
            const bool favoured = std::find(chart->favoured.begin(), chart->favoured.end(), e) != chart->favoured.end();
            const int y = top + 20 + i * 20;
            // A weight of 3 against a heaviest of 6 gives 3/6*250 + 0.5 = 125.5, which truncates
            // to 125 pixels.
            const int width = heaviest > 0 ? static_cast<int>(chart->weight[i] / heaviest * 250 + 0.5) : 0;
            svg += "<text x=\"0\" y=\"" + std::to_string(y + 12) + "\">" + std::string(ElementName(e)) + "</text>";
            svg += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 1) + "\" width=\"" +
                   std::to_string(width) + "\" height=\"13\" fill=\"" + kElementColours[i] + "\"" +
                   (favoured ? "" : " fill-opacity=\"0.45\"") + "/>";
            svg += "<text x=\"" + std::to_string(kLabel + width + 6) + "\" y=\"" + std::to_string(y + 12) + "\">" +
                   Number1(chart->weight[i]) + (favoured ? " 喜用" : "") + "</text>\r\n";
        }
    }
    return svg + "</svg>";
}

namespace {

}  // namespace

// Decodes %XX escapes into raw bytes. '+' stays as it is, and a '%' without two hex digits after
// it is kept literally.
std::string DecodeQueryValue(std::string_view raw) {
    std::string bytes;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 && HexDigit(raw[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
            i += 2;
        } else {
            bytes += raw[i];
        }
    }
    // GBK is what the program's own client sends. A value that is not GBK of
    // known characters but is Chinese in UTF-8 comes from another client.
    if (ValidGbk(bytes) && (AllKnownChars(bytes) || !ChineseUtf8(bytes))) return bytes;
    // Here bytes are either not valid GBK, or GBK containing an unknown character, and they also
    // read as Chinese UTF-8, so they are converted to GBK. Bytes that fit neither pass through
    // unchanged.
    if (ChineseUtf8(bytes)) return Utf8ToGbk(bytes);
    return bytes;
}

// Only values are decoded, not keys. A repeated key keeps its first value, an empty key is
// skipped, and a key with no '=' maps to an empty string: "?a=1&a=2&b" gives a=1 and b empty.
std::map<std::string, std::string> ParseQuery(std::string_view target) {
    std::map<std::string, std::string> q;
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return q;
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        const std::string key(pair.substr(0, eq));
        if (!key.empty() && !q.count(key))
            q.emplace(key, eq == std::string_view::npos ? std::string() : DecodeQueryValue(pair.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return q;
}

EndpointReply ListEndpoint(const std::map<std::string, std::string>& q, std::mt19937_64& rng, RunMemory& memory,
                           RunMemory::Clock::time_point now) {
    // The birth keys are checked here only for presence; ParseBirth reads and validates them after
    // the surname.
    const auto* keyword = Value(q, "keyword");
    const auto* xb = Value(q, "xb");
    const auto* type = Value(q, "searchType");
    if (!keyword || !Value(q, "n") || !Value(q, "y") || !Value(q, "r") || !Value(q, "s") || !xb || !type ||
        *type != "report")
        return Refusal(400, "缺少查询项");
    // The surname must be one or two known characters. KnownChars also rejects any ASCII, so "李a"
    // fails here.
    const auto surname = KnownChars(*keyword);
    if (!surname || surname->size() > 2) return Refusal(400, "姓氏须为一到两个规范汉字");
    const Birth birth = ParseBirth(q);
    if (!birth.pillars) return Refusal(400, birth.error);
    if (*xb != "男" && *xb != "女") return Refusal(400, "性别须为男或女");

    NameRequest req;
    // SurnameCharsOf reads the characters as a surname, which can differ from their usual reading.
    req.surname = SurnameCharsOf(*keyword);
    req.sex = *xb == "男" ? Sex::Boy : Sex::Girl;
    req.pillars = *birth.pillars;
    // A reply holds up to 53 names. Fewer means the run has nothing new left, and a note is added.
    constexpr std::size_t kPerReply = 53;
    // One run asks the same query again and again: each reply brings names the
    // run has not had.
    const std::string key = *keyword + "\t" + birth.key + "\t" + *xb;
    // The key separates runs by surname, normalised birth key and sex with tabs. The callback gets
    // the run so far, which is how ProposeNames avoids names it already gave.
    const auto names = memory.Serve(key, {*keyword, req.sex, req.pillars}, now, [&](const RunSoFar& run) {
        return ProposeNames(req, rng, run, kPerReply);
    });

    std::string body = "<html><head><title>名字大全</title></head><body>\r\n<div class=\"bazi\">八字：";
    body += PillarText(req.pillars.year) + " " + PillarText(req.pillars.month) + " " +
            PillarText(req.pillars.day) + " " + (req.pillars.hour ? PillarText(*req.pillars.hour) : "时辰不详");
    body += "　五行：" + ElementCounts(req.pillars) + "　喜用：";
    // Computes the chart again from the pillars, only to list the favoured elements.
    for (Element e : FavouredElements(req.pillars)) body += ElementName(e);
    body += "</div>\r\n<ul>\r\n";
    for (const auto& name : names) {
        // Each name is written in %u form, so the page itself carries only ASCII for the name.
        body += "<li><a href=\"#\" target=_blank>·" + PercentU(name.text) + "</a> " + std::to_string(name.score) + "分";
        if (name.source) {
            const PoetryLine& line = Data().poetry[name.source->line];
            body += "（《" + line.source + "》：" + line.line + "）";
        }
        body += "</li>\r\n";
    }
    body += "</ul>\r\n";
    if (names.size() < kPerReply)
        body += "<p class=\"note\">这组查询的好名字已经给完：本次只有" + std::to_string(names.size()) +
                "个新名字，一刻钟后可以重新起名。</p>\r\n";
    body += "</body></html>\r\n";
    return {200, std::move(body)};
}

// The words value must be exactly "2" or "3"; "02" or "2 " is refused.
EndpointReply CompanyEndpoint(const std::map<std::string, std::string>& q, std::mt19937_64& rng) {
    const auto* words = Value(q, "words");
    if (!words || (*words != "2" && *words != "3")) return Refusal(400, "字数须为2或3");
    const auto names = ProposeCompanyNames(*words == "2" ? 2 : 3, rng);
    std::string body = "<html><head><title>公司起名</title></head><body>\r\n<div class=\"names\">\r\n";
    for (const auto& name : names) body += "<a href=\"#\" target=\"_blank\">" + name + "</a>\r\n";
    // Four links that are not names close the page, as the client expects.
    body += "</div>\r\n<div class=\"nav\"><a href=\"/gongsiqiming/?words=2\" target=\"_blank\">两字公司名</a> "
            "<a href=\"/gongsiqiming/?words=3\" target=\"_blank\">三字公司名</a> "
            "<a href=\"/mzdq/\" target=\"_blank\">宝宝起名</a> "
            "<a href=\"/show.asp\" target=\"_blank\">姓名测试</a></div>\r\n</body></html>\r\n";
    return {200, std::move(body)};
}

// Escapes nothing except '<' in the refusal branch. The normal branch prints only characters that
// passed KnownChars.
std::string NameAnalysis(std::string_view surnameText, std::string_view givenText, std::string_view selfBase,
                         const AnalysisContext& context) {
    const std::string base(selfBase);
    const std::string site = base.rfind("http://", 0) == 0 ? base.substr(7) : base;
    std::string a = "<table class=\"analysis\" width=\"100%\" border=\"0\">\r\n";
    // The service's attribution and credit, as an outside service words them.
    const std::string attribution = "根据卜易居<a href=\"" + base + "/\" style=\"color:#000;\">名字测试打分</a>(" +
                                    base + ")，";
    // The credit opens a cell but does not close it, so every place that uses it appends "</td>".
    const std::string credit = "  <td colspan=2 style=\"font-size:11px;\">(<a href=\"" + base + "/qiming/" +
                               "\" style=\"color:#000;\">起名网免费取名</a>:" + site + "/qiming/" + ")";

    const auto surname = KnownChars(surnameText);
    const auto given = KnownChars(givenText);
    const std::string full = std::string(surnameText) + std::string(givenText);
    // Both parts must be one or two known characters. A three-character given name or any ASCII
    // ends the analysis with this one explanatory row.
    if (!surname || !given || surname->size() > 2 || given->size() > 2) {
        a += "<tr><td colspan=2>" + attribution + "「" + text::Replace(full, "<", "&lt;") +
             "」不是由规范汉字组成的姓名（姓一到两个字，名一到两个字），无法按康熙笔画测算，也就无从评分。</td></tr>\r\n";
        a += "<tr>\r\n" + credit + "</td>\r\n</tr>\r\n</table>\r\n";
        return a;
    }
    a += "<tr><td colspan=2>" + attribution + "姓名「" + full + "」的测算如下。</td></tr>\r\n";
    a += "<tr><td colspan=2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
         "<tr><th>字</th><th>繁体</th><th>拼音</th><th>康熙笔画</th><th>五行</th><th>字义</th></tr>\r\n";
    // The surname as a surname is read (单 shàn, 曾 zēng), in the pinyin, the
    // tone rule and the score alike.
    const std::vector<const CharInfo*> surnameChars = SurnameCharsOf(surnameText);
    // Holds the surname readings followed by the given characters, so the first surname->size()
    // rows are surname rows and show 姓氏 instead of a meaning.
    std::vector<const CharInfo*> all(surnameChars);
    all.insert(all.end(), given->begin(), given->end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CharInfo* c = all[i];
        const std::string meaning = i < surname->size() ? "姓氏" : Data().MeaningOf(CodeOf(c->text));
        a += "<tr><td>" + c->text + "</td><td>" + c->traditional + "</td><td>" + c->reading + "</td><td>" +
             std::to_string(c->kangxi) + "</td><td>" + (c->element ? std::string(ElementName(*c->element)) : "－") + "</td><td>" +
             (meaning.empty() ? "　" : meaning) + "</td></tr>\r\n";
    }
    a += "</table></td></tr>\r\n";
    a += CharacterLevelRow(*given);

    // The grids are computed from Kangxi stroke counts, with the surname strokes kept apart from
    // the given-name strokes.
    std::vector<int> ss, gs;
    for (const auto* c : surnameChars) ss.push_back(c->kangxi);
    for (const auto* c : *given) gs.push_back(c->kangxi);
    const Grids g = ComputeGrids(ss, gs);
    a += "<tr><td colspan=2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
         "<tr><th>五格</th><th>数理</th><th>五行</th><th>吉凶</th><th>解说</th></tr>\r\n";
    const std::pair<const char*, int> grids[] = {
        {"天格", g.heaven}, {"人格", g.person}, {"地格", g.earth}, {"外格", g.outer}, {"总格", g.total}};
    // Each grid number's fortune and text come from the table row that TableNumber picks for it.
    for (const auto& [label, number] : grids) {
        const NumberText& t = Data().numbers[TableNumber(number)];
        a += std::string("<tr><td>") + label + "</td><td>" + std::to_string(number) + "</td><td>" +
             std::string(ElementName(NumberElement(number))) + "</td><td>" + t.fortune + "</td><td>" + t.text +
             "</td></tr>\r\n";
    }
    a += "</table></td></tr>\r\n";

    const Element h = NumberElement(g.heaven), p = NumberElement(g.person), e = NumberElement(g.earth);
    a += "<tr><td>三才</td><td>" + std::string(ElementName(h)) + std::string(ElementName(p)) +
         std::string(ElementName(e)) + "（" + std::string(TalentsName(TalentsClass(h, p, e))) + "）：" +
         TalentsText(h, p, e) + "</td></tr>\r\n";
    // The line the list gave the name from; for a name no list gave, the first
    // line that offers it.
    const PoetryPair* source = context.source ? *context.source : SourceOf(*given);
    // A present context.source is used even when it holds null, which stops the lookup for a
    // listed name the list gave without a line. A source row appears only for two-character given
    // names.
    if (source && given->size() == 2) a += SourceRow(*source, *given);
    // Without a birth time there is no chart. ScoreName then gets no favoured elements, and the
    // chart rows and the element bars are left out.
    std::optional<Chart> chart;
    if (context.birth) {
        chart = MakeChart(*context.birth);
        a += ChartRows(*chart, *given);
    }

    const ScoreParts parts = ScoreName(surnameChars, *given, chart ? &chart->favoured : nullptr, source);
    a += "<tr><td>评分</td><td>综合评分：" + std::to_string(parts.Total()) + "分（五格" +
         Points(parts.Grids(), parts.GridsMax()) + "、喜用" + Points(parts.elements, kElementsMax) + "、音律" +
         Points(parts.tones, kTonesMax) + "、字义" + Points(parts.meaning, kMeaningMax) + "、出处" +
         (parts.sourceCounts ? Points(parts.source, kSourceMax) : std::string("不计")) + "；得分" +
         std::to_string(parts.Earned()) + "，可得" + std::to_string(parts.Possible()) + "）</td></tr>\r\n";
    // The picture and the detail rows use the same parts, so their numbers always agree with the
    // summary line.
    a += "<tr><td colspan=2>" + ScorePicture(parts, chart ? &*chart : nullptr) + "</td></tr>\r\n";
    a += ScoreRows(parts, g, surnameChars, *given, chart ? &*chart : nullptr, source);
    a += "<tr><td colspan=2>" + std::string(ScoreRuleText()) + "</td></tr>\r\n";
    a += "<tr>\r\n" + credit + "</td>\r\n</tr>\r\n</table>\r\n";
    return a;
}

// Reads memory without changing it: a lookup only decides how to split the name and which birth
// time and source line to use.
EndpointReply ScoringEndpoint(const std::map<std::string, std::string>& q, std::string_view selfBase,
                              const RunMemory& memory) {
    const auto* surnameValue = Value(q, "youname1");
    const auto* givenValue = Value(q, "youname2");
    // btnAdd must be present, but its value is never read.
    if (!surnameValue || !givenValue || !Value(q, "btnAdd") || surnameValue->empty() || givenValue->empty())
        return Refusal(400, "缺少姓名");
    const std::string full = *surnameValue + *givenValue;
    // The 64-byte limit is on the decoded value, so it allows up to 32 GBK characters.
    if (full.size() > 64) return Refusal(400, "姓名过长");

    // The window sends one surname character and the rest as the given name.
    // A name a recent list proposed is split as that list's surname and cites
    // the line that list gave; another that starts with a compound surname
    // (欧阳) is split after it.
    std::string surname = *surnameValue, given = *givenValue;
    AnalysisContext context;
    // An invalid birth time from another client leaves context.birth empty and does not refuse the
    // request.
    if (Value(q, "n")) context.birth = ParseBirth(q).pillars;  // another client may send the birth time
    // Only names made entirely of known characters are looked up or split again. Anything else
    // goes to NameAnalysis as sent, which then refuses it.
    if (AllKnownChars(full)) {
        if (const auto found = memory.Find(full)) {
            // A name no longer than the recorded surname keeps the split that was sent.
            if (full.size() > found->query.surname.size()) {
                surname = found->query.surname;
                given = full.substr(surname.size());
            }
            if (!context.birth) context.birth = found->query.pillars;
            if (found->whole) context.source = found->source;
        } else if (surname.size() == 2 && full.size() > 4 && readings::IsCompoundSurname(full.substr(0, 4))) {
            // For 欧阳娜娜 sent as 欧 and 阳娜娜, the first four bytes 欧阳 become the surname and 娜娜 the
            // given name.
            surname = full.substr(0, 4);
            given = full.substr(4);
        }
    }
    // The echoed name has '<' escaped, because it is shown before any check of its characters.
    std::string body = "<html><head><title>姓名测试打分</title></head><body>\r\n<b><font color=\"#333333\">" +
                       text::Replace(full, "<", "&lt;") + std::string(kAnalysisStart) +
                       NameAnalysis(surname, given, selfBase, context) + std::string(kAnalysisEnd) +
                       "\r\n</body></html>\r\n";
    return {200, std::move(body)};
}

EndpointReply Answer(std::string_view target, std::string_view selfBase, std::mt19937_64& rng, RunMemory& memory,
                     RunMemory::Clock::time_point now) {
    // Routes on the path only, so a query string cannot change which endpoint answers.
    const std::string_view path = target.substr(0, target.find('?'));
    if (path == "/mzdq/ajax_result.asp") return ListEndpoint(ParseQuery(target), rng, memory, now);
    // The company page answers with or without the trailing slash, while the other two paths must
    // match exactly.
    if (path == "/gongsiqiming/" || path == "/gongsiqiming") return CompanyEndpoint(ParseQuery(target), rng);
    if (path == "/show.asp") return ScoringEndpoint(ParseQuery(target), selfBase, memory);
    return Refusal(404, "没有这个页面");
}

}  // namespace zu::service
