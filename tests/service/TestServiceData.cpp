// The character data as name numerology reads it: Kangxi strokes of the
// traditional form with radicals counted in full, readings as names and
// surnames read them, elements by meaning and radical, and the curated lists.
#include <gtest/gtest.h>

#include <string>

#include "service/names.h"
#include "service/score.h"
#include "service/service_data.h"
#include "web/codecs.h"

using namespace zu::service;

namespace {

const CharInfo& Char(const char* gbk) {
    const CharInfo* c = Data().Find(CodeOf(gbk));
    if (!c) throw std::runtime_error(std::string("missing ") + zu::GbkToUtf8(gbk));
    return *c;
}

}  // namespace

TEST(KangxiStrokes, CommonSurnameAndNameCharacters) {
    // Values as name numerology counts them: the traditional form (张 as 張),
    // the radical in its full form (氵 水 4, 艹 艸 6, 阝 阜 8 / 邑 7, 辶 辵 7,
    // 王 as a radical 玉 5, 月 as 肉 6), numerals by their value.
    const struct { const char* ch; int strokes; } cases[] = {
        {"张", 11}, {"王", 4},  {"陈", 16}, {"刘", 15}, {"涵", 12}, {"华", 14}, {"李", 7},  {"赵", 14},
        {"杨", 13}, {"黄", 12}, {"周", 8},  {"吴", 7},  {"徐", 10}, {"孙", 10}, {"马", 10}, {"朱", 6},
        {"胡", 11}, {"郭", 15}, {"何", 7},  {"高", 10}, {"林", 8},  {"罗", 20}, {"郑", 19}, {"梁", 11},
        {"谢", 17}, {"宋", 7},  {"唐", 10}, {"许", 11}, {"韩", 17}, {"冯", 12}, {"邓", 19}, {"曹", 11},
        {"彭", 12}, {"曾", 12}, {"萧", 18}, {"田", 5},  {"董", 15}, {"潘", 16}, {"袁", 10}, {"蔡", 17},
        {"蒋", 17}, {"余", 7},  {"于", 3},  {"杜", 7},  {"叶", 15}, {"程", 12}, {"苏", 22}, {"魏", 18},
        {"吕", 7},  {"丁", 2},  {"任", 6},  {"沈", 8},  {"姚", 9},  {"卢", 16}, {"姜", 9},  {"崔", 11},
        {"钟", 17}, {"谭", 19}, {"陆", 16}, {"汪", 8},  {"范", 11}, {"金", 8},  {"石", 5},  {"廖", 14},
        {"贾", 13}, {"夏", 10}, {"韦", 9},  {"付", 5},  {"方", 4},  {"白", 5},  {"邹", 17}, {"孟", 8},
        {"熊", 14}, {"秦", 10}, {"邱", 12}, {"江", 7},  {"尹", 4},  {"薛", 19}, {"闫", 11}, {"段", 9},
        {"雷", 13}, {"侯", 9},  {"龙", 16}, {"史", 5},  {"陶", 16}, {"黎", 15}, {"贺", 12}, {"顾", 21},
        {"毛", 4},  {"郝", 14}, {"龚", 22}, {"邵", 12}, {"万", 15}, {"钱", 16}, {"严", 20}, {"覃", 12},
        {"武", 8},  {"戴", 18}, {"莫", 13}, {"孔", 4},  {"向", 6},  {"汤", 13},
        // name characters: radicals in full form, and numerals by value
        {"琳", 13}, {"花", 10}, {"进", 15}, {"服", 8},  {"肚", 9},  {"海", 11}, {"扬", 13}, {"怡", 9},
        {"一", 1},  {"二", 2},  {"三", 3},  {"四", 4},  {"五", 5},  {"六", 6},  {"七", 7},  {"八", 8},
        {"九", 9},  {"十", 10},
        // counted one short before: the written strokes of the traditional form
        {"兴", 16}, {"斌", 12}, {"泰", 10}, {"毓", 14}, {"露", 21}, {"璐", 18}, {"紫", 12}, {"绣", 19},
        {"柴", 10}, {"滕", 15}, {"致", 10}, {"政", 9},  {"渊", 13},
        // the old counts kept where modern forms are shorter: 廴 3, 成 7, 者 9, 艹 in a component 4
        {"建", 9},  {"健", 11}, {"成", 7},  {"诚", 14}, {"都", 16}, {"诺", 16}, {"之", 4},  {"鼎", 13},
    };
    for (const auto& c : cases) EXPECT_EQ(Char(c.ch).kangxi, c.strokes) << zu::GbkToUtf8(c.ch);
}

TEST(KangxiStrokes, CorrectedCountsChangeTheScore) {
    // 王泰茗: 王 4, 泰 10, 茗 12 gives 人格 14 (凶), 地格 22 (凶) and 总格 26 (凶);
    // with 泰 at 9 the grids came out 13, 21 and 25, all good.
    const ScoreParts parts = ScoreName(CharsOf("王"), CharsOf("泰茗"), nullptr, nullptr);
    EXPECT_EQ(parts.person, 4);
    EXPECT_EQ(parts.earth, 2);
    EXPECT_EQ(parts.total, 2);
}

TEST(CharacterData, ReadingsAsNamesReadThemAndTraditionalForms) {
    const struct {
        const char* ch;
        const char* syllable;
        int tone;
        const char* traditional;
    } cases[] = {
        {"张", "zhang", 1, "張"},
        {"罗", "luo", 2, "羅"},   // the customary luó, not luō
        {"绿", "lv", 4, "綠"},    // ü written v
        {"兴", "xing", 1, "興"},  // 兴旺 in a name, not xìng
        {"晟", "sheng", 4, "晟"}, // not chéng
        {"长", "chang", 2, "長"}, // 长久, not zhǎng
        {"乐", "le", 4, "樂"},    // 快乐 in a name; the surname is yuè
        {"叶", "ye", 4, "葉"},    // written 葉 in names
        {"余", "yu", 2, "余"},    // the surname keeps its form
        {"范", "fan", 4, "范"},   // the surname 范 is not 範
    };
    for (const auto& c : cases) {
        const CharInfo& info = Char(c.ch);
        SCOPED_TRACE(zu::GbkToUtf8(c.ch));
        EXPECT_EQ(info.syllable, c.syllable);
        EXPECT_EQ(info.tone, c.tone);
        EXPECT_EQ(info.traditional, c.traditional);
    }
    EXPECT_EQ(Char("张").codePoint, U'\u5F20');
    EXPECT_EQ(Char("张").reading, "zhāng");
    EXPECT_EQ(Char("兴").reading, "xīng");
}

TEST(CharacterData, ElementsByMeaningAndRadical) {
    using E = Element;
    const struct {
        const char* ch;
        std::optional<Element> element;
    } cases[] = {
        // by meaning where the radical does not carry it (the sound decided before)
        {"光", E::Fire}, {"月", E::Water}, {"阳", E::Fire}, {"智", E::Water}, {"仁", E::Wood},
        {"秋", E::Metal}, {"春", E::Wood}, {"泰", E::Earth}, {"琴", E::Wood},
        // by the radical that carries the meaning
        {"涵", E::Water}, {"林", E::Wood}, {"明", E::Fire}, {"钰", E::Metal}, {"峰", E::Earth}, {"琳", E::Metal},
        // outside the reviewed table: the radical where it is an element's, else none
        {"沈", E::Water}, {"杨", E::Wood}, {"张", std::nullopt}, {"王", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Char(c.ch).element, c.element) << zu::GbkToUtf8(c.ch);
    // Every character a name can be given has a reviewed element.
    const ServiceData& d = Data();
    for (const auto* list : {&d.boy, &d.girl, &d.neutral, &d.company})
        for (const auto& [code, meaning] : *list) EXPECT_TRUE(d.Find(code)->element.has_value()) << code;
}

TEST(SurnameReadings, TheSurnameTableDecidesHowASurnameIsRead) {
    // Surnames read otherwise than their characters, and compound surnames.
    const struct { const char* surname; const char* readings; } cases[] = {
        {"单", "shàn"}, {"解", "xiè"}, {"区", "ōu"},  {"仇", "qiú"},  {"朴", "piáo"}, {"查", "zhā"},
        {"曾", "zēng"}, {"乐", "yuè"}, {"缪", "miào"}, {"覃", "qín"}, {"盖", "gě"},  {"卜", "bǔ"},
        {"长孙", "zhǎng sūn"}, {"尉迟", "yù chí"}, {"万俟", "mò qí"}, {"澹台", "tán tái"},
        {"张", "zhāng"}, {"兴", "xīng"},  // not in the table: the character's own reading
    };
    for (const auto& c : cases) {
        std::string got;
        for (const CharInfo* ch : SurnameCharsOf(c.surname)) got += (got.empty() ? "" : " ") + ch->reading;
        EXPECT_EQ(got, c.readings) << zu::GbkToUtf8(c.surname);
    }
    // Strokes and forms stay those of the characters.
    EXPECT_EQ(SurnameCharsOf("曾")[0]->kangxi, 12);
    EXPECT_EQ(SurnameCharsOf("曾")[0]->tone, 1);
    EXPECT_EQ(MarkedSyllable("lv", 3), "lǚ");
    EXPECT_EQ(MarkedSyllable("gou", 1), "gōu");
    EXPECT_EQ(MarkedSyllable("liu", 2), "liú");
    EXPECT_EQ(MarkedSyllable("lve", 4), "lüè");
}

TEST(CharacterData, HoldsTheStandardListOnly) {
    const ServiceData& d = Data();
    // The general standard list has 8,105 characters; a few hundred are outside GBK.
    EXPECT_GT(d.chars.size(), 7500u);
    EXPECT_LE(d.chars.size(), 8105u);
    for (const char* rare : {"張", "劉", "葉"})  // traditional forms are not on the list
        EXPECT_EQ(d.Find(CodeOf(rare)), nullptr) << zu::GbkToUtf8(rare);
    ASSERT_EQ(d.numbers.size(), 82u);
    for (int n = 1; n <= 81; ++n) EXPECT_FALSE(d.numbers[n].text.empty()) << n;
    EXPECT_FALSE(d.poetry.empty());
}

TEST(CuratedLists, NameListsAvoidTheNeverList) {
    const ServiceData& d = Data();
    for (const char* bad : {"死", "妖", "病", "亡", "鬼", "尸", "毒", "屎", "尿", "肛", "刀", "锅"})
        EXPECT_TRUE(d.never.count(CodeOf(bad))) << zu::GbkToUtf8(bad);
    for (const auto* list : {&d.boy, &d.girl, &d.neutral, &d.company}) {
        EXPECT_GT(list->size(), 100u);
        for (const auto& [code, meaning] : *list) {
            EXPECT_FALSE(d.never.count(code));
            EXPECT_NE(d.Find(code), nullptr);
        }
    }
}
