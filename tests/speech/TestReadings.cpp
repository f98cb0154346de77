// Readings of characters, surnames and compound surnames.
#include <gtest/gtest.h>

#include "speech/readings.h"
#include "speech/spoken_text.h"

namespace zu::readings {
namespace {

std::string NumberedName(std::string_view name) {
    std::string out;
    for (const auto& s : NameReading(name)) out += (out.empty() ? "" : " ") + (s ? Numbered(*s) : "?");
    return out;
}

struct NameCase {
    const char* name;
    std::size_t surnameBytes;
    const char* reading;
};

class NameReadings : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameReadings, SurnameFirstThenGivenCharacters) {
    EXPECT_EQ(SurnameBytes(GetParam().name), GetParam().surnameBytes);
    EXPECT_EQ(NumberedName(GetParam().name), GetParam().reading);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameReadings,
    ::testing::Values(NameCase{"张伟", 2, "zhang1 wei3"},
                      // a surname read otherwise than the character's first reading
                      NameCase{"单田芳", 2, "shan4 tian2 fang1"}, NameCase{"曾国藩", 2, "zeng1 guo2 fan1"},
                      NameCase{"欧阳修", 4, "ou1 yang2 xiu1"}, NameCase{"欧阳娜娜", 4, "ou1 yang2 na4 na4"},
                      NameCase{"尉迟恭", 4, "yu4 chi2 gong1"},
                      // ü is written v
                      NameCase{"闾丘明", 4, "lv2 qiu1 ming2"}, NameCase{"吕", 2, "lv3"},
                      // a compound surname alone is a surname, not a surname and a name
                      NameCase{"欧阳", 2, "ou1 yang2"},
                      // no reading for what the character data does not hold
                      NameCase{"王A", 2, "wang2 ?"}));

TEST(CompoundSurnames, TheTableHoldsTwoCharacterSurnamesOnly) {
    const auto& list = CompoundSurnames();
    EXPECT_GE(list.size(), 21u);
    for (const auto& s : list) EXPECT_EQ(s.size(), 4u) << s;
    EXPECT_TRUE(IsCompoundSurname("司马"));
    EXPECT_FALSE(IsCompoundSurname("张三"));
    EXPECT_FALSE(IsCompoundSurname("欧"));
}

struct SpokenCase {
    const char* text;
    TextKind kind;
    const char* pinyin;
};

class SpokenText : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(SpokenText, TurnsIntoTonedPinyinWithPauses) {
    EXPECT_EQ(SpokenPinyin(GetParam().text, GetParam().kind), GetParam().pinyin);
}

constexpr auto S = TextKind::Sentence;
constexpr auto N = TextKind::Name;

INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenText,
    ::testing::Values(
        SpokenCase{"取名完毕！", S, "qu3 ming2 wan2 bi4."},
        // "·" is a pause; 为空 is wéi kōng, whatever 为 reads alone
        SpokenCase{"姓氏·不能为空·请输入·", S, "xing4 shi4, bu4 neng2 wei2 kong1, qing3 shu1 ru4,"},
        // 重新 is chóng xīn; 重要 keeps 重 as zhòng
        SpokenCase{"正在重新取名！请稍候！", S, "zheng4 zai4 chong2 xin1 qu3 ming2. qing3 shao1 hou4."},
        SpokenCase{"重要信息·不能为空·请输入·", S, "zhong4 yao4 xin4 xi1, bu4 neng2 wei2 kong1, qing3 shu1 ru4,"},
        // a name's surname by its surname reading, ü as v
        SpokenCase{"单田芳", N, "shan4 tian2 fang1"}, SpokenCase{"单田芳", S, "dan1 tian2 fang1"},
        SpokenCase{"欧阳娜娜", N, "ou1 yang2 na4 na4"}, SpokenCase{"吕", N, "lv3"},
        SpokenCase{"王·明", N, "wang2, ming2"},
        // no pause first, none twice; Latin letters and digits stay words of their own
        SpokenCase{"！！取名，。好", S, "qu3 ming2. hao3"}, SpokenCase{"Ab张3", S, "Ab zhang1 3"},
        // a sign without a reading is not read
        SpokenCase{"宏达有限公司", S, "hong2 da2 you3 xian4 gong1 si1"}, SpokenCase{"张（三）", N, "zhang1 san1"},
        SpokenCase{"", S, ""}));

}  // namespace
}  // namespace zu::readings
