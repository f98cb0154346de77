// The service over loopback HTTP, its replies read by the client's own reply
// reading, and the requests it must refuse without crashing or hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "naming/name_rules.h"
#include "naming/page_texts.h"
#include "naming/reply_reading.h"
#include "naming/scoring_texts.h"
#include "raw_client.h"
#include "service/builtin_service.h"
#include "service/endpoints.h"
#include "service/http_server.h"
#include "service/names.h"
#include "service/service_data.h"
#include "web/codecs.h"
#include "web/text.h"

using namespace zu::service;
using zu::service::testing::Exchange;
using zu::service::testing::Get;

namespace {

// One naming service is started for the whole suite and shared by every test in it, so the server
// and its base address are static. The tests' literals are GBK bytes, two per Chinese character,
// which the byte counts in the checks below rely on.
class ServiceOverHttp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new HttpServer;
        // The service is asked for port 0, and the port it actually bound is read back through
        // port(); base and Port() both depend on that value.
        ASSERT_TRUE(StartNamingService(*server, 0, 4));
        base = "http://127.0.0.1:" + std::to_string(server->port());
    }
    static void TearDownTestSuite() {
        // Setting the pointer back to null keeps a later suite from reaching a deleted server
        // through Port().
        delete server;
        server = nullptr;
    }
    static std::uint16_t Port() { return server->port(); }

    // Builds the list query for a birth on 2020-05-17 at the given hour, a boy by default. The
    // surname is spliced in unencoded, so its raw GBK bytes go on the wire.
    static std::string ListTarget(std::string_view surname, std::string_view hour = "08",
                                  std::string_view sex = "男") {
        return "/mzdq/ajax_result.asp?keyword=" + std::string(surname) + "&n=2020&y=05&r=17&s=" +
               std::string(hour) + "&xb=" + std::string(sex) + "&searchType=report";
    }

    // The names of a list reply as the client's baby naming reads them, and
    // the links it would collect.
    static std::vector<std::string> ClientNames(const std::string& body, bool threeCharacters, std::string* links) {
        // Follows the client's two modes. Three-character mode keeps each decoded name whole.
        // Two-character mode needs both parts and keeps its first four bytes: for 张 that is the
        // surname plus one given character, and for 欧阳 the surname alone.
        std::vector<std::string> names;
        zu::naming::NameRules rules;
        rules.needsTwoParts = !threeCharacters;
        rules.name = [threeCharacters](const std::string& decoded) {
            return threeCharacters ? decoded : zu::text::Left(decoded, 4);
        };
        const bool ok = zu::naming::ReadReply(body, rules, [&](const std::string& name) {
            names.push_back(name);
            // The links are gathered only so that ResultChecks can later judge the whole run the
            // way the client would.
            if (links) *links += zu::naming::NameLink(name);
        });
        // A reply the client fails to read counts as no names at all, even if some were read
        // before the failure. The refusal test relies on this returning empty.
        if (!ok) names.clear();
        return names;
    }

    static inline HttpServer* server = nullptr;
    static inline std::string base;
};

TEST_F(ServiceOverHttp, BabyNamingRunGetsNamesThatPassTheResultChecks) {
    for (const char* surname : {"张", "欧阳"}) {
        for (bool three : {true, false}) {
            SCOPED_TRACE(zu::GbkToUtf8(surname) + (three ? " three" : " two"));
            std::string links;
            std::vector<std::string> names;
            // A client count of 200 takes three list replies, so each surname and mode is read
            // three times. Every batch must yield at least 45 names.
            for (int batch = 0; batch < 3; ++batch) {  // a count of 200 makes three batches
                const auto reply = Get(Port(), ListTarget(surname));
                ASSERT_TRUE(reply.wellFormed);
                ASSERT_EQ(reply.status, 200);
                // A case-folded search for utf-8 must miss: the reply must not declare that
                // charset in any letter case, because the client reads it as GBK.
                EXPECT_EQ(zu::text::Find(reply.body, "utf-8", 1, zu::text::Case::Fold), -1);
                const auto batchNames = ClientNames(reply.body, three, &links);
                EXPECT_GE(batchNames.size(), 45u);
                names.insert(names.end(), batchNames.begin(), batchNames.end());
            }
            EXPECT_TRUE(zu::naming::ResultChecks(links));
            for (const auto& n : names) {
                EXPECT_EQ(n.rfind(surname, 0), 0u);
                // The expected sizes follow from ClientNames. Three-character names are the
                // surname's bytes plus two given characters. Two-character names are always four
                // bytes, whatever the surname.
                EXPECT_EQ(n.size(), three ? std::strlen(surname) + 4 : 4u);
            }
        }
    }
}

TEST_F(ServiceOverHttp, UnknownHourAndOtherClientsEncodingsAreAccepted) {
    // Each case must still yield names beginning with 张, so both percent-encoded keywords have to
    // decode to that character. Hours of 24 and above, like 不清楚, fall back to an unknown hour
    // rather than being refused.
    const struct { std::string target; const char* what; } cases[] = {
        {ListTarget("张", "不清楚"), "不清楚 leaves the hour unknown"},
        {ListTarget("张", "30"), "24 to 59 leave the hour unknown"},
        {ListTarget("%D5%C5"), "%-encoded GBK"},
        {ListTarget("%E5%BC%A0", "08", "%E7%94%B7"), "%-encoded UTF-8"},
    };
    for (const auto& c : cases) {
        const auto reply = Get(Port(), c.target);
        EXPECT_EQ(reply.status, 200) << c.what;
        const auto names = ClientNames(reply.body, true, nullptr);
        EXPECT_GE(names.size(), 40u) << c.what;
        for (const auto& n : names) EXPECT_EQ(n.substr(0, 2), "张") << c.what;
    }
}

TEST_F(ServiceOverHttp, CompanyRepliesReadAsTheClientReadsThem) {
    for (const char* words : {"2", "3"}) {
        const auto reply = Get(Port(), std::string("/gongsiqiming/?words=") + words);
        ASSERT_EQ(reply.status, 200);
        const auto read = zu::naming::ReadCompanyReply(reply.body);
        EXPECT_FALSE(read.failed);
        ASSERT_EQ(read.names.size(), 51u);
        // Two or three characters are four or six bytes, and 有限公司 adds eight more.
        const std::size_t length = std::string(words) == "2" ? 4 : 6;
        for (const auto& name : read.names) {
            ASSERT_EQ(name.size(), length + 8) << zu::GbkToUtf8(name);  // + 有限公司
            EXPECT_EQ(name.substr(length), "有限公司");
            // CodeOf(name) must be a character the service's own data knows.
            EXPECT_NE(Data().Find(CodeOf(name)), nullptr);
        }
    }
}

TEST_F(ServiceOverHttp, ScoringReplyIsRebrandedByTheClient) {
    // The third field is the product site; its credit cell has to appear in the rebranded
    // analysis.
    const zu::naming::RebrandSites sites{base, base, "zu.example.test"};
    const auto reply = Get(Port(), "/show.asp?youname1=张&youname2=伟明&btnAdd=");
    ASSERT_EQ(reply.status, 200);
    const std::string analysis = zu::naming::AnalysisFromReply(reply.body, sites);
    ASSERT_FALSE(analysis.empty());
    // The client removed the service attribution and replaced the credit cell.
    EXPECT_EQ(zu::text::Find(analysis, "卜易居"), -1);
    EXPECT_EQ(zu::text::Find(analysis, "起名网免费取名"), -1);
    EXPECT_NE(zu::text::Find(analysis, zu::naming::ProductCreditCell(sites.productSite)), -1);
    for (const char* part : {"康熙笔画", "天格", "人格", "地格", "外格", "总格", "三才", "综合评分：52分", "评分规则",
                             "zhāng", "張", "偉", "五格19/50", "喜用10/20", "音律10/10", "字义10/10", "出处3/10",
                             "未给出生时间", "一级字（常用3500字）之内"})
        EXPECT_NE(zu::text::Find(analysis, part), -1) << zu::GbkToUtf8(part);
    // The picture of the score is an inline SVG of shapes and text, without
    // script or event handlers, in text GBK holds whole.
    const long svg = zu::text::Find(analysis, "<svg");
    ASSERT_NE(svg, -1);
    EXPECT_GT(zu::text::Find(analysis, "</svg>"), svg);
    EXPECT_NE(zu::text::Find(analysis, "评分构成：52分"), -1);
    for (const char* unsafe : {"<script", " on", "javascript:", "<foreignObject", "href=\"data"})
        EXPECT_EQ(zu::text::Find(analysis.substr(svg - 1), unsafe), -1) << unsafe;
    // Converting to UTF-8 and back must reproduce every byte, so the whole analysis is text that
    // GBK encodes without loss.
    EXPECT_EQ(zu::Utf8ToGbk(zu::GbkToUtf8(analysis)), analysis);
}

TEST_F(ServiceOverHttp, ScoringShowsThePoetryLineAndRefusesNonChineseNames) {
    // A given name that is the first word a kept poetry line offers.
    const PoetryPair& pair =
        *std::find_if(Data().poetryPairs.begin(), Data().poetryPairs.end(), [](const PoetryPair& p) { return p.word; });
    const PoetryLine& line = Data().poetry[pair.line];
    const std::string given = Data().Find(pair.first)->text + Data().Find(pair.second)->text;
    const zu::naming::RebrandSites sites{base, base, "zu.test"};
    std::string analysis =
        zu::naming::AnalysisFromReply(Get(Port(), "/show.asp?youname1=李&youname2=" + given + "&btnAdd=").body, sites);
    EXPECT_NE(zu::text::Find(analysis, "名字取自《" + line.source + "》：“" + line.line + "”"), -1);
    // A name that is a word of a kept line earns the full ten points for its source.
    EXPECT_NE(zu::text::Find(analysis, "出处10/10"), -1);

    analysis = zu::naming::AnalysisFromReply(Get(Port(), "/show.asp?youname1=ab&youname2=cd&btnAdd=").body, sites);
    EXPECT_NE(zu::text::Find(analysis, "不是由规范汉字组成的姓名"), -1);
    // Letters are refused with a message, and no total score is given for them.
    EXPECT_EQ(zu::text::Find(analysis, "综合评分"), -1);
}

TEST_F(ServiceOverHttp, ScoringAPickedNameShowsTheChartOfItsList) {
    const zu::naming::RebrandSites sites{base, base, "zu.test"};
    // extra is appended after btnAdd=, which lets a request carry its own birth time fields.
    const auto score = [&](std::string_view surname, std::string_view given, std::string_view extra = "") {
        return zu::naming::AnalysisFromReply(Get(Port(), "/show.asp?youname1=" + std::string(surname) + "&youname2=" +
                                                             std::string(given) + "&btnAdd=" + std::string(extra))
                                                 .body,
                                             sites);
    };
    // A list for 2020-05-17 08:00, then the window scores its first name, whole
    // and as the two-character mode cuts it.
    const auto names = ClientNames(Get(Port(), ListTarget("张")).body, true, nullptr);
    ASSERT_FALSE(names.empty());
    // The first name is scored whole and also cut to four bytes, which is surname plus first given
    // character. Both must carry the chart of the 2020-05-17 08:00 list that proposed it.
    for (const std::string& picked : {names.front(), names.front().substr(0, 4)}) {
        SCOPED_TRACE(zu::GbkToUtf8(picked));
        // The window sends the first two bytes as the surname and the rest as the given name.
        const std::string analysis = score(picked.substr(0, 2), picked.substr(2));
        for (const char* part : {"八字", "庚子 辛巳 庚申 庚辰", "出生时刻取该小时之始（8:00）",
                                 "月柱以各节交节时刻为界", "立夏（2020年5月5日08:51）", "天干与地支藏干共计：木1 火1 土3 金6 水3",
                                 "身强，喜用火水", "日主庚金生于巳月失令", "综合评分"})
            EXPECT_NE(zu::text::Find(analysis, part), -1) << zu::GbkToUtf8(part);
    }
    // At 23:00 the 子 hour takes the next day's stem, and the analysis says so.
    const auto late = ClientNames(Get(Port(), ListTarget("李", "23")).body, true, nullptr);
    ASSERT_FALSE(late.empty());
    const std::string lateAnalysis = score(late.front().substr(0, 2), late.front().substr(2));
    // At 23:00 the year, month and day pillars stay 庚子 辛巳 庚申, but the hour pillar becomes 戊子.
    EXPECT_NE(zu::text::Find(lateAnalysis, "庚子 辛巳 庚申 戊子"), -1);
    EXPECT_NE(zu::text::Find(lateAnalysis, "23时起为子时，日柱仍按当天，时柱用次日的天干"), -1);
    // A name no list proposed has no chart, unless the request brings a birth time.
    EXPECT_EQ(zu::text::Find(score("张", "伟明"), "八字"), -1);
    const std::string told = score("张", "伟明", "&n=2021&y=02&r=03&s=22");
    // At 22:00 on 2021-02-03 the time is before 立春. The year therefore stays 庚子 and the month
    // stays 己丑, which was counted from 小寒.
    EXPECT_NE(zu::text::Find(told, "庚子 己丑 壬午 辛亥"), -1);  // 立春 came at 22:58, after 22:00
    EXPECT_NE(zu::text::Find(told, "小寒（2021年1月5日11:23）"), -1);
    const std::string unknownHour = score("张", "伟明", "&n=2021&y=02&r=03&s=不清楚");
    EXPECT_NE(zu::text::Find(unknownHour, "时辰不详，年柱、月柱按当日正午定"), -1);
}

TEST_F(ServiceOverHttp, ScoringReadsSurnamesAsSurnamesAndKnowsCompoundOnes) {
    const zu::naming::RebrandSites sites{base, base, "zu.test"};
    const auto score = [&](std::string_view surname, std::string_view given) {
        return zu::naming::AnalysisFromReply(
            Get(Port(), "/show.asp?youname1=" + std::string(surname) + "&youname2=" + std::string(given) + "&btnAdd=")
                .body,
            sites);
    };
    EXPECT_NE(zu::text::Find(score("曾", "国藩"), "<td>曾</td><td>曾</td><td>zēng</td>"), -1);
    EXPECT_NE(zu::text::Find(score("单", "田芳"), "<td>shàn</td>"), -1);
    // The window sends 欧 and 阳修; the analysis counts the compound surname:
    // 欧(歐)15 阳(陽)17 修10 gives 天格 32, 人格 27, 地格 11.
    const std::string ouyang = score("欧", "阳修");
    EXPECT_NE(zu::text::Find(ouyang, "<tr><td>天格</td><td>32</td>"), -1);
    EXPECT_NE(zu::text::Find(ouyang, "<tr><td>人格</td><td>27</td>"), -1);
    EXPECT_NE(zu::text::Find(ouyang, "<td>阳</td><td>陽</td><td>yáng</td><td>17</td><td>火</td><td>姓氏</td>"), -1);
    // 王泰茗 with 泰 at 10 strokes: 人格 14 and 地格 22, both 凶.
    // 22 of the grids' 50, half the elements, tones 10, 泰 5 and 茗 (on the short
    // list beyond level 1) 4, no source 3.
    const std::string taiming = score("王", "泰茗");
    // 人格 14 is 4 for 王 plus 10 for 泰, and 地格 22 puts 茗 at 12. The parts sum as 22+10+10+5+4+3=54.
    EXPECT_NE(zu::text::Find(taiming, "综合评分：54分"), -1);
    EXPECT_NE(zu::text::Find(taiming, "「茗」（míng）是二级字，不在常用3500字之内，但是常见的人名用字"), -1);
}

// A run as the window makes it: 18 identical list requests for a count of 1000,
// read with the client's own reply reading and name rules.
class ListRun : public ::testing::Test {
protected:
    // citation is empty when the item carries no source.
    struct Listed {
        std::string name;
        std::string citation;  // what the list says after the score: "（《source》：line）"
    };
    static std::vector<Listed> Run(RunMemory& memory, std::uint64_t seed, const std::string& surname,
                                   const std::string& sex, int requests = 18) {
        // A fixed seed and the shared RunMemory make the 18 calls repeatable. Each call sees what
        // the earlier ones served, the way consecutive replies of one run do. Answer is called
        // directly, with no socket involved.
        std::mt19937_64 rng(seed);
        const std::string target = "/mzdq/ajax_result.asp?keyword=" + surname + "&n=2024&y=03&r=15&s=14&xb=" + sex +
                                   "&searchType=report";
        std::vector<Listed> listed;
        for (int i = 0; i < requests; ++i) {
            const std::string body = Answer(target, "http://127.0.0.1:1", rng, memory).body;
            std::vector<std::string> names;
            EXPECT_TRUE(zu::naming::ReadReply(body, zu::naming::ThreeCharacterRules(),
                                              [&](const std::string& n) { names.push_back(n); }));
            std::size_t at = 0;
            for (const std::string& n : names) {
                // Each name read is matched to the next </a> in order. The citation is taken only
                // if a full-width 《 opens before that item's </li>; otherwise it would belong to a
                // later item.
                at = body.find("</a>", at) + 4;
                const std::size_t end = body.find("</li>", at);
                const std::size_t open = body.find("（《", at);
                listed.push_back({n, open < end ? body.substr(open, end - open) : std::string()});
            }
        }
        return listed;
    }
};

TEST_F(ListRun, EighteenRequestsBringNoRepeatsAndManyFirstCharacters) {
    for (const char* sex : {"男", "女"}) {
        SCOPED_TRACE(zu::GbkToUtf8(sex));
        RunMemory memory;
        const auto listed = Run(memory, 42, "张", sex);
        // 18 replies of 53 names each must arrive full, so the pool must last this long for both
        // sexes.
        ASSERT_EQ(listed.size(), 18u * 53u);
        std::set<std::string> whole, cut;
        const auto rules = zu::naming::TwoCharacterRules();
        for (const auto& l : listed) {
            whole.insert(l.name);
            cut.insert(rules.name(l.name));  // what the two-character mode lists
        }
        // At least 99% of the 954 names must be distinct. For example, 954 names need 945 distinct
        // ones, since 945×100 ≥ 954×99.
        EXPECT_GE(whole.size() * 100, listed.size() * 99);
        EXPECT_GE(cut.size(), 250u);
        // Each two-character name has 人格 and 总格 吉 (张 11 and the first
        // character), the grids that weigh most; the first reply's are mostly
        // names that pass the whole good-grid rule as two-character names.
        int good = 0;
        for (const std::string& name : cut) {
            // 11 is the stroke count of 张, and each cut name is scored as a one-character given
            // name.
            const auto g = ComputeGrids({11}, {CharsOf(name.substr(2))[0]->kangxi});
            EXPECT_EQ(NumberFortune(g.person), Fortune::Good) << zu::GbkToUtf8(name);
            EXPECT_EQ(NumberFortune(g.total), Fortune::Good) << zu::GbkToUtf8(name);
        }
        // Only the first reply's 53 names are counted here, and at least 35 of them must pass
        // every grid as two-character names.
        for (std::size_t i = 0; i < 53; ++i) good += GoodGrids({11}, {CharsOf(listed[i].name.substr(2))[0]->kangxi});
        EXPECT_GE(good, 35) << good;
    }
}

TEST_F(ListRun, TheAnalysisCitesThePoemAndLineTheListCited) {
    RunMemory memory;
    const auto listed = Run(memory, 7, "李", "女", 6);
    int poems = 0;
    for (const auto& l : listed) {
        if (l.citation.empty()) continue;
        ++poems;
        // The window asks with one surname character and the rest.
        const auto reply = ScoringEndpoint(ParseQuery("/show.asp?youname1=" + l.name.substr(0, 2) + "&youname2=" +
                                                      l.name.substr(2) + "&btnAdd="),
                                           "http://127.0.0.1:1", memory);
        // Dropping four leading bytes removes （ and 《, and dropping two trailing bytes removes ）,
        // leaving source》：line. The four-byte 》： then divides source from line.
        const std::string citation = l.citation.substr(4, l.citation.size() - 6);  // 《source》：line
        const std::size_t colon = citation.find("》：");
        const std::string expected = "名字取自《" + citation.substr(0, colon) + "》：“" + citation.substr(colon + 4) + "”";
        EXPECT_NE(reply.body.find(expected), std::string::npos) << zu::GbkToUtf8(l.name + " " + l.citation);
    }
    EXPECT_GE(poems, 30);
}

TEST_F(ServiceOverHttp, BadRequestsGetWellFormedRepliesTheClientTreatsAsFailures) {
    // A keyword of one mebibyte of 'A' makes a request far beyond any ordinary request-line size.
    const std::string bigQuery = "/mzdq/ajax_result.asp?keyword=" + std::string(1 << 20, 'A');
    const struct { std::string request; const char* what; } cases[] = {
        {"GET /mzdq/ajax_result.asp?keyword=张 HTTP/1.1\r\n\r\n", "missing keys"},
        {"GET " + ListTarget("\xFF\xFE") + " HTTP/1.1\r\n\r\n", "bytes that are not GBK"},
        {"GET " + ListTarget("\xD5") + " HTTP/1.1\r\n\r\n", "half a character"},
        {"GET " + ListTarget("张", "99") + " HTTP/1.1\r\n\r\n", "an hour that is no hour"},
        {"GET " + ListTarget("张", "ab") + " HTTP/1.1\r\n\r\n", "an hour that is text"},
        {"GET " + ListTarget("zhang") + " HTTP/1.1\r\n\r\n", "an ASCII surname"},
        {"GET " + ListTarget("") + " HTTP/1.1\r\n\r\n", "an empty keyword"},
        {"GET " + ListTarget("张王李") + " HTTP/1.1\r\n\r\n", "three surname characters"},
        {"GET " + ListTarget("张", "08", "m") + " HTTP/1.1\r\n\r\n", "an unknown sex"},
        {"GET /mzdq/ajax_result.asp?keyword=张&n=2019&y=02&r=29&s=08&xb=男&searchType=report HTTP/1.1\r\n\r\n",
         "a day that does not exist"},
        {"GET " + bigQuery + " HTTP/1.1\r\n\r\n", "a query of a megabyte"},
        {"POST /mzdq/ajax_result.asp HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "not a GET"},
        {"\x01\x02\x03 garbage\r\n\r\n", "no request line"},
        {"GET /gongsiqiming/?words=4 HTTP/1.1\r\n\r\n", "company names of four characters"},
        {"GET /show.asp?youname1=张 HTTP/1.1\r\n\r\n", "scoring without a given name"},
        {"GET /nowhere HTTP/1.1\r\n\r\n", "an unknown page"},
    };
    for (const auto& c : cases) {
        // Exchange sends the raw bytes as given, so malformed request lines reach the server
        // without the helper correcting them.
        const auto reply = Exchange(Port(), c.request);
        EXPECT_TRUE(reply.wellFormed) << c.what;
        EXPECT_NE(reply.status, 200) << c.what;
        // The three readers of the client must each treat the refusal as a failure: no names, a
        // failed company read, and an empty analysis.
        EXPECT_TRUE(ClientNames(reply.body, true, nullptr).empty()) << c.what;
        EXPECT_TRUE(zu::naming::ReadCompanyReply(reply.body).failed) << c.what;
        EXPECT_TRUE(zu::naming::AnalysisFromReply(reply.body, {base, base, "p"}).empty()) << c.what;
    }
    // The service is still there.
    EXPECT_EQ(Get(Port(), ListTarget("张")).status, 200);
}

TEST_F(ServiceOverHttp, ManyRequestsAtOnceAllGetAnAnswer) {
    constexpr int kClients = 150;
    // answered counts every well-formed reply, whatever its status. So each of the 150 threads
    // must get either names or a well-formed refusal such as 503, and never a dropped connection.
    std::atomic<int> answered{0}, names{0}, busy{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            // Two threads in three ask for a list and every third asks for company names, so both
            // handlers run at the same time.
            const auto reply = Get(Port(), i % 3 ? ListTarget("王", "12", "女") : "/gongsiqiming/?words=2");
            if (!reply.wellFormed) return;
            ++answered;
            if (reply.status == 503) ++busy;
            if (reply.status == 200) ++names;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered.load(), kClients);  // each gets names or a short refusal
    EXPECT_GT(names.load(), 0);
    // After the burst the service must still answer normally.
    EXPECT_EQ(Get(Port(), ListTarget("张")).status, 200);
}

TEST(BuiltInService, StartsOnceOnALoopbackPort) {
    // Calling this a second time must return the same address, not start a second service.
    const std::string address = zu::StartBuiltInService();
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(zu::StartBuiltInService(), address);
    const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(17)));
    EXPECT_EQ(Get(port, "/gongsiqiming/?words=3").status, 200);
}

}  // namespace
