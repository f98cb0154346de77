// The names the service proposes: filters, order, sound, variety, poetry,
// and a run that runs out of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "service/chart.h"
#include "service/names.h"
#include "service/numerology.h"
#include "web/codecs.h"
#include "web/text.h"

using namespace zu::service;

namespace {

NameRequest Request(const char* surname, Sex sex, int y = 2020, int m = 5, int d = 17, std::optional<int> h = 8) {
    NameRequest r;
    r.surname = SurnameCharsOf(surname);
    r.sex = sex;
    r.pillars = FourPillars(y, m, d, h);
    return r;
}

bool InList(const std::unordered_map<CharCode, std::string>& list, const CharInfo* c) {
    return list.count(CodeOf(c->text)) > 0;
}

}  // namespace

TEST(ProposedNames, PassEveryCheckForManySurnamesAndBothSexes) {
    std::mt19937_64 rng(7);
    const ServiceData& d = Data();
    for (const char* surname : {"张", "王", "李", "欧阳", "杨", "罗", "诸葛", "丁"}) {
        for (Sex sex : {Sex::Boy, Sex::Girl}) {
            SCOPED_TRACE(zu::GbkToUtf8(surname) + (sex == Sex::Boy ? " boy" : " girl"));
            const NameRequest req = Request(surname, sex);
            const std::vector<Element> favoured = FavouredElements(req.pillars);
            const auto names = ProposeNames(req, rng);
            EXPECT_EQ(names.size(), 53u);
            int previous = 101;
            std::map<const CharInfo*, int> uses;
            for (const auto& n : names) {
                ASSERT_EQ(n.text.rfind(surname, 0), 0u);
                const auto given = CharsOf(std::string_view(n.text).substr(std::strlen(surname)));
                ASSERT_EQ(given.size(), 2u);
                // variety: no character in more than four names of one page
                for (const auto* c : given) EXPECT_LE(++uses[c], 4) << zu::GbkToUtf8(c->text);
                for (const auto* c : given) {
                    ASSERT_NE(c, nullptr);  // on the standard list
                    EXPECT_TRUE(d.Readable(*c)) << zu::GbkToUtf8(c->text);  // level 1 or the short list
                    // the sex filter: the list of the sex or the neutral list, never the other only
                    const auto& own = sex == Sex::Boy ? d.boy : d.girl;
                    EXPECT_TRUE(InList(own, c) || InList(d.neutral, c)) << zu::GbkToUtf8(c->text);
                }
                EXPECT_TRUE(SoundsWell(req.surname, given));
                std::vector<int> ss, gs;
                for (const auto* c : req.surname) ss.push_back(c->kangxi);
                for (const auto* c : given) gs.push_back(c->kangxi);
                // Good grids, or fair ones for a name from poetry or for a first
                // character that no good name can carry.
                EXPECT_TRUE(FairGrids(ss, gs)) << zu::GbkToUtf8(n.text);
                if (!GoodGrids(ss, gs) && !n.source) {
                    for (const CharInfo* second : GivenNamePool(sex))
                        EXPECT_FALSE(GoodGrids(ss, {given[0]->kangxi, second->kangxi})) << zu::GbkToUtf8(n.text);
                }
                // the source, when there is one, offers exactly these two characters
                if (n.source) {
                    EXPECT_EQ(n.source->first, CodeOf(given[0]->text));
                    EXPECT_EQ(n.source->second, CodeOf(given[1]->text));
                }
                // best first, by the score of the scoring page
                EXPECT_EQ(n.score, ScoreName(req.surname, given, &favoured, n.source).Total());
                EXPECT_LE(n.score, previous);
                previous = n.score;
            }
        }
    }
}

TEST(ProposedNames, SomeComeFromOneLineOfPoetryAndMostBringAFavouredElement) {
    std::mt19937_64 rng(11);
    const NameRequest req = Request("张", Sex::Girl);  // a strong metal day master: fire and water favoured
    const std::vector<Element> wanted = FavouredElements(req.pillars);
    ASSERT_EQ(wanted, (std::vector<Element>{Element::Fire, Element::Water}));
    const auto names = ProposeNames(req, rng);
    int poetic = 0, words = 0, favoured = 0;
    for (const auto& n : names) {
        const auto given = CharsOf(std::string_view(n.text).substr(2));
        if (n.source) {
            ++poetic;
            const std::string& line = Data().poetry[n.source->line].line;
            const std::string word = given[0]->text + given[1]->text;
            if (n.source->word) {
                ++words;
                EXPECT_NE(line.find(word), std::string::npos) << zu::GbkToUtf8(line);
            } else {
                // in order within one clause
                const std::size_t a = line.find(given[0]->text), b = line.find(given[1]->text, a + 2);
                ASSERT_NE(b, std::string::npos) << zu::GbkToUtf8(line);
                EXPECT_EQ(line.substr(a, b - a).find("，"), std::string::npos) << zu::GbkToUtf8(line);
            }
        }
        if (std::any_of(given.begin(), given.end(), [&](const CharInfo* c) {
                return c->element && std::find(wanted.begin(), wanted.end(), *c->element) != wanted.end();
            }))
            ++favoured;
    }
    EXPECT_GE(poetic, 8);
    EXPECT_GE(3 * words, 2 * poetic);  // words of a line first
    EXPECT_GT(favoured * 2, static_cast<int>(names.size()));
}

TEST(ProposedNames, EveryRequestIsAFreshChoice) {
    std::mt19937_64 rng(std::random_device{}());
    const NameRequest req = Request("陈", Sex::Boy, 1990, 12, 25, std::nullopt);
    std::set<std::string> first, second;
    for (const auto& n : ProposeNames(req, rng)) first.insert(n.text);
    for (const auto& n : ProposeNames(req, rng)) second.insert(n.text);
    std::size_t common = 0;
    for (const auto& t : first) common += second.count(t);
    EXPECT_LT(common, first.size() / 2);
}

TEST(ProposedNames, ARunThatHasHadEveryNameGetsFewerNamesNeverARepeat) {
    // A query whose good names run out: every reply brings only names the run
    // has not had, and the last ones are short. 陈 (16 strokes) for a girl
    // allows the fewest first characters of the common surnames.
    std::mt19937_64 rng(5);
    const NameRequest req = Request("陈", Sex::Girl, 2022, 1, 9, 10);
    RunSoFar run;
    std::size_t replies = 0, shortReplies = 0;
    while (replies < 2000) {
        const auto names = ProposeNames(req, rng, run);
        ++replies;
        for (const auto& n : names) {
            ASSERT_TRUE(run.served.insert(n.text).second) << zu::GbkToUtf8(n.text);
            ++run.firstUses[CodeOf(n.text, 2)];
            ++run.secondUses[CodeOf(n.text, 4)];
        }
        if (names.size() < 53) ++shortReplies;
        if (names.empty()) break;
    }
    EXPECT_LT(replies, 2000u);
    EXPECT_GE(shortReplies, 1u);
    EXPECT_GT(run.served.size(), 2000u);
}

TEST(Poetry, NamesAreWordsOfALineOrInOrderInAClauseAndNeverFromABitterLine) {
    const struct {
        const char* given;
        const char* source;  // empty: no line gives this name
        const char* line;
        bool word;
    } cases[] = {
        {"敬明", "诗经·駉之什·泮水", "穆穆鲁侯，敬明其德", true},
        {"琴瑟", "诗经·周南·关雎", "窈窕淑女，琴瑟友之", true},
        {"凯风", "诗经·邶风·凯风", "凯风自南，吹彼棘心", true},
        {"翔飞", "楚辞·远游", "雌蜺便娟以增挠兮，鸾鸟轩翥而翔飞", true},
        {"清婉", "诗经·郑风·野有蔓草", "有美一人，清扬婉兮", false},  // 清扬婉: in order
        // Lines of bitter meaning give no name.
        // Never from 与余言而不信兮 ("he promised and broke faith"), but from
        // 言而有信 ("words that keep faith").
        {"言信", "论语·学而篇", "与朋友交，言而有信", false},
        {"予信", "", "", false},  // 谓予不信
        {"如飞", "", "", false},  // 如彼飞虫
        // Characters of one line that are no word of it, across a clause or
        // far apart in a long line.
        {"明德", "诗经·文王之什·皇矣", "帝迁明德，串夷载路", true},
        {"月芳", "", "", false},  // 人间四月芳菲尽: side by side across the rhythm's words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zu::GbkToUtf8(c.given));
        const PoetryPair* p = SourceOf(CharsOf(c.given));
        if (!*c.source) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Data().poetry[p->line].source, c.source);
        EXPECT_EQ(Data().poetry[p->line].line, c.line);
        EXPECT_EQ(p->word, c.word);
    }
    // No line kept holds a negation, a character never used in names or a word
    // or line of the reviewed bitter lists, and none is from a bitter poem.
    const std::string curated = ZU_SERVICE_CURATED "/";
    std::vector<std::string> bitter;
    for (const char* list : {"bitter_words.txt", "bitter_lines.txt"}) {
        std::ifstream in(curated + list);
        ASSERT_TRUE(in) << list;
        for (std::string row; std::getline(in, row);)
            if (!row.empty() && row[0] != '#') bitter.push_back(zu::Utf8ToGbk(row.substr(0, row.find(' '))));
    }
    ASSERT_GT(bitter.size(), 80u);
    for (const char* n : {"不", "无", "莫", "非", "未", "勿", "匪"}) bitter.push_back(n);
    for (const PoetryLine& line : Data().poetry) {
        for (const std::string& word : bitter)
            EXPECT_EQ(zu::text::Find(line.line, word), -1) << zu::GbkToUtf8(line.source + " " + line.line);
        for (std::size_t i = 0; i + 1 < line.line.size(); i += static_cast<unsigned char>(line.line[i]) < 0x80 ? 1 : 2)
            if (static_cast<unsigned char>(line.line[i]) >= 0x80)
                EXPECT_FALSE(Data().never.count(CodeOf(line.line, i))) << zu::GbkToUtf8(line.line);
    }
    for (const PoetryLine& line : Data().poetry)
        for (const char* poem : {"诗经·卫风·氓", "楚辞·九章·怀沙", "宋词·柳永·雨霖铃"}) EXPECT_NE(line.source, poem);
}

TEST(Sound, RejectsToneRunsSurnameEchoesRepeatsAndTraps) {
    const struct { const char *surname, *given; bool fine; } cases[] = {
        {"张", "伟明", true},   // 1 3 2
        {"王", "雅静", true},   // 2 3 4
        {"刘", "芳菲", true},   // 2 1 1
        {"江", "山青", false},  // three first tones
        {"李", "欣欣", false},  // the same character twice
        {"李", "欣馨", false},  // one sound twice
        {"张", "章明", false},  // a given syllable that is the surname's
        {"杨", "伟", false},    // yang wei
        {"范", "彤", false},    // fan tong
        {"吴", "勇", false},    // wu yong
        {"朱", "逸群", false},  // zhu yi qun
        {"曾", "芳菲", false},  // zēng as a surname: three first tones
        {"曾", "雅静", true},   // 1 3 4
        {"单", "芳菲", true},   // shàn: 4 1 1
        {"仇", "秋菊", false},  // qiú, and 秋 qiū is the same syllable
        {"朴", "芳华", true},   // piáo
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundsWell(SurnameCharsOf(c.surname), CharsOf(c.given)), c.fine)
            << zu::GbkToUtf8(std::string(c.surname) + c.given);
}

TEST(Sound, NamesForASurnameReadOtherwiseFollowItsReading) {
    // Read céng, 曾 let through names of three level tones; read zēng it may not.
    std::mt19937_64 rng(5);
    for (Sex sex : {Sex::Boy, Sex::Girl})
        for (const auto& n : ProposeNames(Request("曾", sex), rng)) {
            const auto given = CharsOf(std::string_view(n.text).substr(2));
            EXPECT_FALSE(given[0]->tone == 1 && given[1]->tone == 1) << zu::GbkToUtf8(n.text);
        }
}

TEST(CompanyNames, DifferentCharactersFromTheListWithGoodTotals) {
    std::mt19937_64 rng(3);
    for (int length : {2, 3}) {
        const auto names = ProposeCompanyNames(length, rng);
        EXPECT_EQ(names.size(), 51u);
        std::set<std::string> seen;
        for (const auto& n : names) {
            ASSERT_EQ(n.size(), static_cast<std::size_t>(length * 2));
            EXPECT_TRUE(seen.insert(n).second);
            int total = 0;
            for (const auto* c : CharsOf(n)) {
                ASSERT_NE(c, nullptr);
                EXPECT_TRUE(Data().company.count(CodeOf(c->text)));
                total += c->kangxi;
            }
            EXPECT_EQ(NumberFortune(total), Fortune::Good) << zu::GbkToUtf8(n);
            EXPECT_NE(n.substr(0, 2), n.substr(2, 2));
        }
    }
}
