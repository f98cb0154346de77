// What eSpeak NG makes of everything the program says: every spoken prompt,
// and every name of a 1000-name list from the built-in naming service, goes
// through eSpeak's own phoneme translation as the engine hands it over, and
// none of it may switch to another language (which eSpeak marks "(en)").
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "naming/name_rules.h"
#include "naming/reply_reading.h"
#include "service/builtin_service.h"
#include "speech/espeak_engine.h"
#include "web/codecs.h"
#include "web/fetch.h"
#include "web/text.h"

namespace zu {
namespace {

using readings::TextKind;

// Every text the program speaks. The run buttons' captions at the moment a
// run starts or a batch fails are the stored ones and "重新取名", "开始取名".
std::vector<std::string> SpokenPrompts() {
    std::vector<std::string> prompts = {
        "姓氏·不能为空·请输入·", "重要信息·不能为空·请输入·", "取名完毕！",
        "很抱歉·取名遇到小问题·你是否需要重新取名·", "失败·请检查是否网络是否连接·", "请选择您要取名模式·",
        "姓名评分失败！请联系客服！", "设置成功", "恢复默认成功"};
    for (const char* caption : {"开始起名", "重新取名", "开始取名", "亲子起名"})
        prompts.push_back(std::string("正在") + caption + "！请稍候！");
    prompts.push_back("重新取名失败·请检查是否网络是否连接·");
    return prompts;
}

std::string Joined(const std::vector<std::string>& clauses) {
    std::string all;
    for (const auto& c : clauses) all += "[" + c + "]";
    return all;
}

// The clauses came out, and in one language.
::testing::AssertionResult Mandarin(std::string_view gbk, TextKind kind) {
    const auto phonemes = SpokenPhonemes(gbk, kind);
    if (phonemes.empty()) return ::testing::AssertionFailure() << GbkToUtf8(gbk) << ": no phonemes";
    if (!StaysInOneLanguage(phonemes))
        return ::testing::AssertionFailure() << GbkToUtf8(gbk) << " -> " << Joined(phonemes);
    return ::testing::AssertionSuccess();
}

TEST(MandarinSpeech, TheCheckSeesASwitchWhereThereIsOne) {
    ASSERT_TRUE(EspeakNgStatus().started);
    // The characters themselves, to the Mandarin voice that reads Latin as
    // English: eSpeak reads them as English letter names.
    EXPECT_FALSE(StaysInOneLanguage(VoicePhonemes(GbkToUtf8("取名完毕！"), "cmn")));
    EXPECT_FALSE(StaysInOneLanguage(VoicePhonemes("hello", "cmn-latn-pinyin")));
    EXPECT_TRUE(StaysInOneLanguage(VoicePhonemes("qu3 ming2 wan2 bi4", "cmn-latn-pinyin")));
}

TEST(MandarinSpeech, NoPromptSwitchesLanguage) {
    ASSERT_TRUE(EspeakNgStatus().readsPinyin);
    const auto prompts = SpokenPrompts();
    int passed = 0;
    for (const std::string& prompt : prompts) {
        EXPECT_TRUE(Mandarin(prompt, TextKind::Sentence));
        passed += Mandarin(prompt, TextKind::Sentence) ? 1 : 0;
    }
    std::printf("prompts in Mandarin: %d of %zu\n", passed, prompts.size());
}

TEST(MandarinSpeech, NoNameOfAThousandNameListSwitchesLanguage) {
    ASSERT_TRUE(EspeakNgStatus().readsPinyin);
    const std::string service = StartBuiltInService();
    ASSERT_FALSE(service.empty());
    // A count of 1000 makes 18 batches; the three-character names of a girl
    // and a boy, and of a compound surname.
    const naming::ListQueryValues queries[] = {{"张", "2024", "03", "15", "14", "女"},
                                               {"李", "2023", "11", "02", "07", "男"},
                                               {"欧阳", "2024", "06", "20", "不清楚", "女"}};
    std::set<std::string> names, characters;
    std::size_t listed = 0;
    for (const auto& query : queries) {
        for (int batch = 0; batch < naming::BatchCount(1000); ++batch) {
            ASSERT_TRUE(naming::ReadReply(WebFetchBytes(naming::ListQuery(service, query)), naming::ThreeCharacterRules(),
                                          [&](const std::string& name) {
                                              ++listed;
                                              names.insert(name);
                                          }));
        }
    }
    ASSERT_GE(names.size(), 1000u);
    int passed = 0;
    for (const std::string& name : names) {
        const bool mandarin = Mandarin(name, TextKind::Name);
        EXPECT_TRUE(Mandarin(name, TextKind::Name));
        passed += mandarin ? 1 : 0;
        for (std::size_t at = 0; at < name.size(); at += text::CharLength(name, at))
            characters.insert(name.substr(at, text::CharLength(name, at)));
    }
    std::printf("names in Mandarin: %d of %zu distinct names (%zu listed, %zu distinct characters)\n", passed,
                names.size(), listed, characters.size());
}

}  // namespace
}  // namespace zu
