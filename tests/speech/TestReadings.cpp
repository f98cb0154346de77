// Readings of characters, surnames and compound surnames.
#include <gtest/gtest.h>

#include "speech/readings.h"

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

}  // namespace
}  // namespace zu::readings
