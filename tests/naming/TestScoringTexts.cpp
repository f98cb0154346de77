// The scoring query, the analysis cut from a reply and its rebranding, and
// reading a picked name.
#include <gtest/gtest.h>

#include "naming/page_texts.h"
#include "naming/scoring_texts.h"
#include "web/codecs.h"

using namespace zu::naming;

namespace {

// The three sites that the rebranding looks for and writes back in; AnalysisFromReply below gets
// all three, and the expected credit texts are built from them.
const RebrandSites kSites{"http://127.0.0.1:9001", "http://www.example-site.test", "zu.example.test"};

// Puts the analysis between the start and end markers, with text before and after, so that a right
// cut keeps only the part between them.
std::string Reply(std::string_view analysis) {
    return "<html>张三" + std::string(kAnalysisStartMarker) + std::string(analysis) +
           std::string(kAnalysisEndMarker) + "rest</html>";
}

}  // namespace

// A name splits only as two-byte characters: one character of surname, or a compound surname of
// two when one or two characters follow. Any other byte count or shape gives nullopt.
TEST(SplitFullName, SplitsSixAndFourByteNames) {
    using Parts = std::optional<std::pair<std::string, std::string>>;
    struct Case {
        std::string_view name;
        Parts parts;
    };
    const Case cases[] = {
        {"张三", Parts{{"张", "三"}}},
        {"张三丰", Parts{{"张", "三丰"}}},
        {"abcd", Parts{{"ab", "cd"}}},  // ASCII halves of two bytes
        {"欧阳娜娜", Parts{{"欧阳", "娜娜"}}},  // a compound surname and the rest
        {"欧阳修", Parts{{"欧阳", "修"}}},
        {"司马光", Parts{{"司马", "光"}}},
        {"欧阳", Parts{{"欧", "阳"}}},          // a compound surname alone reads as before
        {"欧阳修文德", std::nullopt},
        {"张三丰丰", std::nullopt},
        {"张", std::nullopt},
        {"", std::nullopt},
        {" 张三", std::nullopt},  // not trimmed: 5 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // The trace above names the case that failed, since every case runs through this one line.
        EXPECT_EQ(SplitFullName(c.name), c.parts);
    }
}

TEST(ScoringQuery, PutsTheRawNamesInTheAddress) {
    // The names go into the address as they are, not percent-encoded.
    EXPECT_EQ(ScoringQuery("http://127.0.0.1:9001", "张", "三丰"),
              "http://127.0.0.1:9001/show.asp?youname1=张&youname2=三丰&btnAdd=");
}

TEST(Rebranding, TextsAreBuiltFromTheirFixedPieces) {
    // The marker's length is fixed, so any change to its text shows up here first.
    EXPECT_EQ(kAnalysisStartMarker.size(), 48u);
    // Fixed pieces: 19 + B + 40 + B + 3; 50 + W + "/qiming/" + 41 + W' + "/qiming/" + ")"; 88 + P + ")".
    EXPECT_EQ(ServiceAttribution("").size(), 19u + 40u + 3u);
    EXPECT_EQ(ServiceAttribution("http://b"),
              "根据卜易居<a href=\"http://b/\" style=\"color:#000;\">名字测试打分</a>(http://b)，");
    // W appears once with its scheme and once without it, as "w.test" shows, so an empty site
    // leaves 108 bytes.
    EXPECT_EQ(ServiceCreditCell("").size(), 50u + 8u + 41u + 8u + 1u);
    EXPECT_EQ(ServiceCreditCell("http://w.test"),
              "  <td colspan=2 style=\"font-size:11px;\">(<a href=\"http://w.test/qiming/\" "
              "style=\"color:#000;\">起名网免费取名</a>:w.test/qiming/)");
    // This credit's link has no href; only the site text P is added, to 88 fixed bytes and the
    // closing ")".
    EXPECT_EQ(ProductCreditCell("").size(), 88u + 1u);
    EXPECT_EQ(ProductCreditCell("zu.test"),
              "  <td colspan=2 style=\"font-size:11px;\">(<a  style=\"color:#000;\">Zu宝宝取名软件出品</a>:zu.test)");
}

TEST(AnalysisFromReply, CutsAndRebrands) {
    const std::string attribution = ServiceAttribution(kSites.scoringBase);
    const std::string serviceCell = ServiceCreditCell(kSites.serviceSite);
    const std::string productCell = ProductCreditCell(kSites.productSite);
    struct Case {
        const char* what;
        std::string reply, analysis;
    };
    // The reply is cut between the markers. The first attribution is dropped and the service's
    // credit cell is swapped for the product's. A missing marker on either side, or an empty
    // reply, gives an empty analysis.
    const Case cases[] = {
        {"plain analysis", Reply("<b>总分 90</b>"), "<b>总分 90</b>"},
        {"credits replaced", Reply(attribution + "<p>A</p>" + serviceCell + "</td>"),
         "<p>A</p>" + productCell + "</td>"},
        {"only the first attribution goes", Reply(attribution + "x" + attribution), "x" + attribution},
        {"only the attribution: nothing left", Reply(attribution), ""},
        {"no end marker", "<html>" + std::string(kAnalysisStartMarker) + "<b>90</b>", ""},
        {"no start marker", "<html><b>90</b></font></b>", ""},
        {"unreachable service", "", ""},
        {"end marker matched in any letter case", "x" + std::string(kAnalysisStartMarker) + "A</FONT></B>", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnalysisFromReply(c.reply, kSites), c.analysis);
    }
    // AnalysisPage adds a CRLF and the shared page tail after the analysis.
    EXPECT_EQ(AnalysisPage("<b>A</b>"), "<b>A</b>\r\n" + std::string(PageTail()));
}

TEST(PickedName, ComesFromTheStatusText) {
    struct Case {
        std::string_view status, name, scored;
    };
    const Case cases[] = {
        {"http://张三/##", "张三", "张三"},
        {"http://宏达有限公司/##", "宏达有限公司", "宏达"},
        {"http://有限公司/##", "有限公司", ""},
        {"http://张三##", "", ""},  // no "/##": nothing picked
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status));
        EXPECT_EQ(PickedNameFromStatus(c.status), c.name);
        // The scored name is taken from the picked one, so a status with nothing picked also gives
        // nothing to score.
        EXPECT_EQ(CompanyScoringName(PickedNameFromStatus(c.status)), c.scored);
    }
}

// What a service's analysis may hold: its HTML stays, nothing in it runs.
TEST(ScriptFreeHtml, KeepsTheHtmlAndRemovesWhatRuns) {
    struct Case {
        std::string_view in, out;
    };
    // Script elements go with their content, even when never closed. Event attributes go, leaving
    // their space behind. Script addresses become "#", whatever their case, leading space or
    // encoded tab. Iframes and meta tags are removed whole. Ordinary links and a bare "<" in text
    // stay.
    const Case cases[] = {
        {"<table><tr><td class=\"a\">康熙笔画</td></tr></table>", "<table><tr><td class=\"a\">康熙笔画</td></tr></table>"},
        {"a<script>alert(1)</script>b", "ab"},
        {"a<SCRIPT src=x></ScRiPt >b", "ab"},
        {"a<script>never closed", "a"},
        {"<img src=x onerror=\"alert(1)\" alt='t'>", "<img src=x  alt='t'>"},
        {"<body ONLOAD=alert(1)>", "<body >"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a href=\"#\">x</a>"},
        {"<a href=' JaVa&#x09;Script:alert(1)'>x</a>", "<a href=\"#\">x</a>"},
        {"<a href=vbscript:x>y</a>", "<a href=\"#\">y</a>"},
        {"<iframe src=\"file:///etc/passwd\"></iframe>t", "t"},
        {"<iframe srcdoc=\"&lt;script&gt;x&lt;/script&gt;\"></iframe>", ""},
        {"<meta http-equiv=\"refresh\" content=\"0;url=file:///\">", ""},
        {"<a href=\"http://a.test/\" target=_blank>w</a>", "<a href=\"http://a.test/\" target=_blank>w</a>"},
        {"1 < 2 and <b>bold</b>", "1 < 2 and <b>bold</b>"},
        // "乷乶" is 81 6F 81 6E: trail bytes that read "o" and "n" stay text.
        {"<b title=乷乶 class=\"乷乶\">乷乶onload=1</b>", "<b title=乷乶 class=\"乷乶\">乷乶onload=1</b>"},
    };
    // The input is also printed as UTF-8, so a failing GBK case can be read in the log.
    for (const Case& c : cases) EXPECT_EQ(ScriptFreeHtml(c.in), c.out) << zu::GbkToUtf8(c.in);
}
