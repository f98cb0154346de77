// VoicePrompt over the engine interface, and the eSpeak NG engine itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "speech/espeak_engine.h"
#include "speech/recording_speech_engine.h"
#include "speech/speech_engine.h"
#include "speech/voice_prompt.h"

namespace zu {
namespace {

using ::testing::ElementsAreArray;

// One scenario. The label names the generated test, soundOff is set before the prompts, the
// prompts go to VoicePrompt in order, and expected is the whole call sequence the recording engine
// must hold afterwards.
struct PromptCase {
    const char* label;
    bool soundOff;
    std::vector<std::string> prompts;
    std::vector<SpeechCall> expected;
};

class VoicePromptCalls : public ::testing::TestWithParam<PromptCase> {};

// Compares the complete recorded sequence, not just the spoken texts. Sound is switched back on at
// the end because EXPECT_THAT does not return early, so later tests always start with sound on.
TEST_P(VoicePromptCalls, StopRateOneThenSpeakUnlessSoundIsOff) {
    auto& engine = InstallRecordingSpeechEngine();
    SetSoundOff(GetParam().soundOff);
    for (const auto& p : GetParam().prompts) VoicePrompt(p);
    EXPECT_THAT(engine.Calls(), ElementsAreArray(GetParam().expected));
    SetSoundOff(false);
}

// With sound on, each prompt begins with these two calls, even an empty one.
const auto kStop = SpeechCall::Stopped();
const auto kRate1 = SpeechCall::Rate(1);

// An empty prompt still stops and resets the rate but speaks nothing. Every prompt starts with a
// stop, so the second cuts off the first. With sound off, not even the stop is recorded. The last
// argument names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    Prompts, VoicePromptCalls,
    ::testing::Values(
        PromptCase{"spoken", false, {"取名完毕！"}, {kStop, kRate1, SpeechCall::Spoken("取名完毕！")}},
        PromptCase{"emptyOnlyStops", false, {""}, {kStop, kRate1}},
        PromptCase{"eachCutsTheOneBefore", false, {"一", "二"},
                   {kStop, kRate1, SpeechCall::Spoken("一"), kStop, kRate1, SpeechCall::Spoken("二")}},
        PromptCase{"soundOffTouchesNothing", true, {"一", ""}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Four threads each voice 200 prompts, 800 in all. Each prompt leaves three calls, so 2400 are
// expected. Every spoken text must arrive unbroken, though the test does not check the order of
// the stop/rate/speak triples across threads.
TEST(VoicePrompt, PromptsFromSeveralThreadsAreAllRecordedWhole) {
    auto& engine = InstallRecordingSpeechEngine();
    SetSoundOff(false);
    constexpr int kThreads = 4, kPrompts = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kPrompts; ++i) VoicePrompt("公司");
        });
    for (auto& t : threads) t.join();
    const auto calls = engine.Calls();
    ASSERT_EQ(calls.size(), std::size_t{kThreads * kPrompts * 3});
    EXPECT_EQ(engine.SpokenTexts(), std::vector<std::string>(kThreads * kPrompts, "公司"));
}

// The message line gets the written form of each prompt in both rounds, with sound on and with
// sound off.
TEST(VoicePrompt, MessageLineShowsEveryPromptWrittenWhateverTheSound) {
    auto& engine = InstallRecordingSpeechEngine();
    std::vector<std::string> shown;
    SetMessageLine([&shown](const std::string& gbk) { shown.push_back(gbk); });
    for (const bool off : {false, true}) {
        SetSoundOff(off);
        VoicePrompt("姓氏·不能为空·请输入·");
        VoicePrompt("");
        // The name goes to the engine as a name but is not shown on the line, which is why it is
        // absent from the expected list below.
        VoicePromptName("欧阳娜娜");  // a name is shown by the one who speaks it
        ShowMessage("已复制「欧阳娜娜」");
    }
    // With the callback cleared, the final prompt is still spoken but not shown, so the list holds
    // only the two rounds.
    SetMessageLine({});
    SetSoundOff(false);
    VoicePrompt("取名完毕！");
    // Each round shows three entries: the prompt with its pauses rewritten, the empty prompt as an
    // empty line, and the ShowMessage text unchanged.
    const std::vector<std::string> once = {"姓氏，不能为空，请输入。", "", "已复制「欧阳娜娜」"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(shown, twice);
    // Sound off: only the first round was spoken, the name as a name.
    EXPECT_THAT(engine.Calls(), ElementsAreArray({kStop, kRate1, SpeechCall::Spoken("姓氏·不能为空·请输入·"), kStop,
                                                  kRate1, kStop, kRate1, SpeechCall::SpokenName("欧阳娜娜"), kStop,
                                                  kRate1, SpeechCall::Spoken("取名完毕！")}));
}

// Each "·" becomes "，" except the final one, which becomes "。". A prompt without "·", such as one
// ending in "！", passes through unchanged.
TEST(WrittenPrompt, PausesBecomeCommasAndTheLastAFullStop) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"很抱歉·取名遇到小问题·你是否需要重新取名·", "很抱歉，取名遇到小问题，你是否需要重新取名。"},
        {"重新取名失败·请检查是否网络是否连接·", "重新取名失败，请检查是否网络是否连接。"},
        {"请选择您要取名模式·", "请选择您要取名模式。"},
        {"正在开始起名！请稍候！", "正在开始起名！请稍候！"},
        {"", ""},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(WrittenPrompt(spoken), written) << spoken;
}

// Passes only if none of these calls crashes. Installing nullptr must leave Speech() returning an
// engine that accepts everything.
TEST(SpeechEngineSlot, InstallingNothingLeavesASilentEngine) {
    InstallSpeechEngine(nullptr);
    Speech().Stop();
    Speech().SetRate(1);
    Speech().Speak("无声");
    Speech().SpeakName("无声");
}

// The identifier is "x/" plus the language, e.g. "x/cmn". The choice under test never looks at it.
EspeakVoice Voice(std::string name, std::string language) { return {"x/" + language, std::move(name), language}; }

struct ChoiceCase {
    const char* label;
    std::vector<EspeakVoice> voices;
    // The index in voices of the voice to pick, or nullopt if none fits.
    std::optional<std::size_t> expected;
};

class ChineseVoiceChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChineseVoiceChoice, PicksTheVoiceToSpeakChineseWith) {
    EXPECT_EQ(ChooseChineseVoice(GetParam().voices), GetParam().expected);
}

// The pinyin voice wins even when listed after the English-reading one. Without it, a
// Mandarin-named voice is picked over Cantonese, and the name check ignores case. Otherwise any
// voice named as Chinese is taken, including the nameInChinese case. A voice named only "Mandarin"
// is not chosen even with language "cmn", so the choice goes by name.
INSTANTIATE_TEST_SUITE_P(
    Voices, ChineseVoiceChoice,
    ::testing::Values(
        // The voices of eSpeak NG 1.51 in the order it lists them.
        // The pinyin voice, although listed after the one that reads Latin as English.
        ChoiceCase{"espeakNg",
                   {Voice("English (Great Britain)", "en"), Voice("Chinese (Mandarin, latin as English)", "cmn"),
                    Voice("Chinese (Mandarin, latin as Pinyin)", "cmn-latn-pinyin"), Voice("Hakka Chinese", "hak"),
                    Voice("Chinese (Cantonese)", "yue")},
                   2},
        ChoiceCase{"noPinyinVoice",
                   {Voice("English (Great Britain)", "en"), Voice("Chinese (Cantonese)", "yue"),
                    Voice("Chinese (Mandarin, latin as English)", "cmn")},
                   2},
        ChoiceCase{"mandarinListedAfterCantonese",
                   {Voice("Chinese (Cantonese)", "yue"), Voice("CHINESE (Mandarin)", "cmn")}, 1},
        ChoiceCase{"onlyNonMandarinChinese", {Voice("English", "en"), Voice("Chinese (Cantonese)", "yue")}, 1},
        ChoiceCase{"nameInChinese", {Voice("English", "en"), Voice("\xE4\xB8\xAD\xE6\x96\x87 Voice", "zz")}, 1},
        ChoiceCase{"languageAloneIsNoMatch", {Voice("Mandarin", "cmn")}, std::nullopt},
        ChoiceCase{"none", {Voice("English", "en")}, std::nullopt},
        ChoiceCase{"empty", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The cases fit 175 × 1.1^rate rounded, limited to 80..450. For rate 2: 175 × 1.21 = 211.75 → 212.
// For rate -5: 175 / 1.61 ≈ 108.7 → 109. For rate 10: about 453.9, capped at 450.
TEST(SpeakingRate, StepsOfAboutTenPercentAroundTheDefault) {
    const std::pair<int, int> cases[] = {{0, 175}, {1, 193}, {2, 212}, {-1, 159}, {-5, 109},
                                         {-10, 80}, {10, 450}, {-30, 80}, {30, 450}};
    for (auto [rate, wpm] : cases) EXPECT_EQ(WordsPerMinute(rate), wpm) << "rate " << rate;
}

// These need eSpeak NG and its data (espeak-ng-data), which the project installs.
TEST(EspeakNg, StartsWithTheMandarinPinyinVoice) {
    const auto& status = EspeakNgStatus();
    ASSERT_TRUE(status.started);
    ASSERT_TRUE(status.chosen.has_value());
    EXPECT_EQ(status.chosen->language, "cmn-latn-pinyin");
    EXPECT_EQ(status.chosen->identifier, "sit/cmn-Latn-pinyin");
    EXPECT_TRUE(status.readsPinyin);
    EXPECT_TRUE(status.speaksMandarin);
    // The same numbered-tone pinyin, with a full stop for "！", as the spoken-text readings
    // produce.
    EXPECT_EQ(EspeakText(status, "取名完毕！", readings::TextKind::Sentence), "qu3 ming2 wan2 bi4.");
}

// Stop right after a long text checks that Stop does not wait for speech to finish. There are no
// other expectations: the test fails only if a call blocks, throws or crashes.
TEST(EspeakNg, EngineTakesEveryCallWithoutBlockingOrFailing) {
    auto engine = CreateEspeakEngine();
    engine->SetRate(1);
    engine->Speak("您的语音支持库已安装！这是一段较长的文字，用来检查停止是否立即生效。");
    engine->Stop();
    engine->SetRate(-10);
    engine->Speak("设置成功");
    engine->Stop();
    engine->SpeakName("欧阳娜娜");
    engine->Speak("");
    EXPECT_TRUE(EspeakNgStatus().started);
}

TEST(EspeakNg, WithoutItsDataTheEngineIsSilent) {
    // The threadsafe style re-runs the test binary for the child, so the environment variable and
    // eSpeak's start inside it never touch the parent process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit 2 if no temporary folder can be made, 1 if eSpeak still started or listed or chose a
    // voice, 0 only if it stayed fully silent.
    EXPECT_EXIT(
        {
            // eSpeak NG looks for $ESPEAK_DATA_PATH/espeak-ng-data: here an empty folder.
            std::string folder = (std::filesystem::temp_directory_path() / "zu-espeak-XXXXXX").string();
            if (!mkdtemp(folder.data())) std::exit(2);
            std::filesystem::create_directory(folder + "/espeak-ng-data");
            setenv("ESPEAK_DATA_PATH", folder.c_str(), 1);
            auto engine = CreateEspeakEngine();
            engine->SetRate(1);
            engine->Speak("设置成功");
            engine->Stop();
            const auto& status = EspeakNgStatus();
            std::filesystem::remove_all(folder);
            std::exit(!status.started && status.voices.empty() && !status.chosen ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zu
