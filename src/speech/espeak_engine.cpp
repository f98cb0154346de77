#include "speech/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "speech/speech_engine.h"
#include "web/codecs.h"

namespace zu {
namespace {

constexpr std::string_view kChinese = "chinese";
constexpr std::string_view kChineseInChinese = "\xE4\xB8\xAD\xE6\x96\x87";  // "中文" as UTF-8, as eSpeak names are

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsMandarin(std::string_view language) {
    return language == "cmn" || language == "zh" || language.starts_with("zh-") || language.starts_with("cmn-");
}

// The prompt that start-up hands the chosen voice to learn whether it really
// speaks Mandarin.
constexpr std::string_view kSamplePrompt = "取名完毕！";

// eSpeak's phonemes of a UTF-8 text with the voice that is set, clause by clause.
std::vector<std::string> PhonemesWithCurrentVoice(const std::string& utf8) {
    std::vector<std::string> clauses;
    const void* at = utf8.c_str();
    while (at) {
        const char* phonemes = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
        if (phonemes) clauses.emplace_back(phonemes);
    }
    return clauses;
}

// The one place that talks to eSpeak NG. A worker thread starts it and then
// carries out the commands in order; Stop drops the speech still queued, so a
// new prompt never waits behind an old one.
class Runtime {
public:
    Runtime() : status_(ready_.get_future().share()), worker_([this] { Run(); }) {}

    ~Runtime() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            ++generation_;
        }
        wake_.notify_all();
        worker_.join();
    }

    const EspeakStatus& Status() const { return status_.get(); }

    void Stop() {
        std::lock_guard lock(mutex_);
        std::erase_if(queue_, [](const Command& c) { return c.kind == Command::Speak; });
        queue_.push_back({Command::Stop, 0, {}});
        ++generation_;  // ends a synthesis in progress without an audio device
        wake_.notify_one();
    }

    void SetRate(int rate) { Push({Command::Rate, rate, {}}); }
    void Speak(std::string gbk, readings::TextKind kind) { Push({Command::Speak, 0, std::move(gbk), kind}); }

    // Waits for the phonemes of a text: GBK as the engine speaks it (no
    // voice given), or UTF-8 handed as it is to the voice `identifier`.
    std::vector<std::string> Phonemes(std::string text, readings::TextKind kind, std::string identifier) {
        auto answer = std::make_shared<std::promise<std::vector<std::string>>>();
        auto result = answer->get_future();
        Command command{Command::Phonemes, 0, std::move(text), kind};
        command.voice = std::move(identifier);
        command.answer = std::move(answer);
        Push(std::move(command));
        return result.get();
    }

    // Called by eSpeak while it synthesises with no audio device: the samples
    // are dropped, and a Stop since the synthesis began ends it.
    static int DropSamples(short*, int, espeak_EVENT*) {
        auto* self = current_.load();
        return self && self->generation_.load() != self->synthGeneration_ ? 1 : 0;
    }

private:
    struct Command {
        enum Kind { Stop, Rate, Speak, Phonemes } kind;
        int rate = 0;
        std::string text;
        readings::TextKind textKind = readings::TextKind::Sentence;
        std::string voice;  // Phonemes: the voice, or empty for the engine's own
        std::shared_ptr<std::promise<std::vector<std::string>>> answer;
    };

    void Push(Command command) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
        wake_.notify_one();
    }

    EspeakStatus Start() {
        EspeakStatus status;
        espeak_ng_InitializePath(nullptr);  // the system's data, or $ESPEAK_DATA_PATH
        espeak_ng_ERROR_CONTEXT context = nullptr;
        if (espeak_ng_Initialize(&context) != ENS_OK) {
            espeak_ng_ClearErrorContext(&context);
            return status;
        }
        playback_ = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr) == ENS_OK;
        if (!playback_) {
            // No audio output: speak into nothing rather than not at all, so
            // that the rest of the program behaves the same.
            if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return status;
            espeak_SetSynthCallback(&Runtime::DropSamples);
        }
        status.started = true;
        if (const espeak_VOICE** voices = espeak_ListVoices(nullptr)) {
            for (; *voices; ++voices) {
                const auto* v = *voices;
                status.voices.push_back({v->identifier ? v->identifier : "", v->name ? v->name : "",
                                         v->languages && v->languages[0] ? v->languages + 1 : ""});
            }
        }
        if (const auto index = ChooseChineseVoice(status.voices)) {
            const auto& voice = status.voices[*index];
            if (espeak_SetVoiceByName(voice.identifier.c_str()) == EE_OK ||
                espeak_SetVoiceByName(voice.name.c_str()) == EE_OK)
                status.chosen = voice;
        }
        if (!status.chosen && espeak_SetVoiceByName("en") == EE_OK) {  // eSpeak's own default voice
            const auto en = std::find_if(status.voices.begin(), status.voices.end(),
                                         [](const EspeakVoice& v) { return v.language == "en"; });
            if (en != status.voices.end()) status.chosen = *en;
        }
        status.readsPinyin = status.chosen && LowerAscii(status.chosen->language) == kPinyinVoiceLanguage;
        if (status.chosen) {
            const auto sample = PhonemesWithCurrentVoice(EspeakText(status, kSamplePrompt, readings::TextKind::Sentence));
            status.speaksMandarin = !sample.empty() && StaysInOneLanguage(sample);
        }
        return status;
    }

    void Run() {
        current_.store(this);
        auto status = Start();
        const bool started = status.started;
        chosen_ = status.chosen;
        readsPinyin_ = status.readsPinyin;
        ready_.set_value(std::move(status));
        for (;;) {
            Command command;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
                if (quit_) break;
                command = std::move(queue_.front());
                queue_.pop_front();
                synthGeneration_ = generation_.load();
            }
            if (started) {
                Carry(command);
            } else if (command.answer) {
                command.answer->set_value({});
            }
        }
        if (started) {
            espeak_Cancel();
            espeak_Terminate();
        }
        current_.store(nullptr);
    }

    void Carry(const Command& command) {
        switch (command.kind) {
            case Command::Stop:
                if (playback_) espeak_Cancel();
                break;
            case Command::Rate:
                espeak_SetParameter(espeakRATE, WordsPerMinute(command.rate), 0);
                break;
            case Command::Speak: {
                const std::string text = Handed(command.text, command.textKind);
                espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
                break;
            }
            case Command::Phonemes: {
                if (command.voice.empty()) {
                    command.answer->set_value(PhonemesWithCurrentVoice(Handed(command.text, command.textKind)));
                    break;
                }
                std::vector<std::string> phonemes;
                if (espeak_SetVoiceByName(command.voice.c_str()) == EE_OK)
                    phonemes = PhonemesWithCurrentVoice(command.text);
                if (chosen_) espeak_SetVoiceByName(chosen_->identifier.c_str());
                command.answer->set_value(std::move(phonemes));
                break;
            }
        }
    }

    // The text as the chosen voice is given it (worker thread only).
    std::string Handed(std::string_view gbk, readings::TextKind kind) const {
        return readsPinyin_ ? readings::SpokenPinyin(gbk, kind) : GbkToUtf8(gbk);
    }

    static inline std::atomic<Runtime*> current_{nullptr};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> queue_;
    bool quit_ = false;
    std::atomic<unsigned> generation_{0};
    unsigned synthGeneration_ = 0;  // the generation when the current command began
    bool playback_ = false;         // worker thread only
    std::optional<EspeakVoice> chosen_;  // worker thread only
    bool readsPinyin_ = false;           // worker thread only
    std::promise<EspeakStatus> ready_;
    std::shared_future<EspeakStatus> status_;
    std::thread worker_;  // last: starts once everything above exists
};

Runtime& TheRuntime() {
    static Runtime runtime;
    return runtime;
}

class EspeakEngine final : public SpeechEngine {
public:
    EspeakEngine() { TheRuntime(); }
    void Stop() override { TheRuntime().Stop(); }
    void SetRate(int rate) override { TheRuntime().SetRate(rate); }
    void Speak(std::string_view gbk) override { TheRuntime().Speak(std::string(gbk), readings::TextKind::Sentence); }
    void SpeakName(std::string_view gbk) override { TheRuntime().Speak(std::string(gbk), readings::TextKind::Name); }
};

}  // namespace

const EspeakStatus& EspeakNgStatus() { return TheRuntime().Status(); }

std::optional<std::size_t> ChooseChineseVoice(const std::vector<EspeakVoice>& voices) {
    std::optional<std::size_t> first, mandarin;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const auto name = LowerAscii(voices[i].name);
        if (name.find(kChinese) == std::string::npos && name.find(kChineseInChinese) == std::string::npos)
            continue;
        const auto language = LowerAscii(voices[i].language);
        if (language == kPinyinVoiceLanguage) return i;
        if (!mandarin && IsMandarin(language)) mandarin = i;
        if (!first) first = i;
    }
    return mandarin ? mandarin : first;
}

std::string EspeakText(const EspeakStatus& status, std::string_view gbk, readings::TextKind kind) {
    return status.readsPinyin ? readings::SpokenPinyin(gbk, kind) : GbkToUtf8(gbk);
}

std::vector<std::string> SpokenPhonemes(std::string_view gbk, readings::TextKind kind) {
    return TheRuntime().Phonemes(std::string(gbk), kind, {});
}

std::vector<std::string> VoicePhonemes(std::string_view utf8, std::string_view identifier) {
    if (identifier.empty()) return {};
    return TheRuntime().Phonemes(std::string(utf8), readings::TextKind::Sentence, std::string(identifier));
}

bool StaysInOneLanguage(const std::vector<std::string>& phonemes) {
    // eSpeak marks a switch as the language's name in parentheses: "(en)".
    for (const std::string& clause : phonemes) {
        for (std::size_t open = clause.find('('); open != std::string::npos; open = clause.find('(', open + 1)) {
            std::size_t end = open + 1;
            while (end < clause.size() && ((clause[end] >= 'a' && clause[end] <= 'z') || clause[end] == '-')) ++end;
            if (end > open + 1 && end < clause.size() && clause[end] == ')') return false;
        }
    }
    return true;
}

int WordsPerMinute(int rate) {
    rate = std::clamp(rate, -10, 10);
    const double wpm = espeakRATE_NORMAL * std::pow(1.1, rate);
    return std::clamp(static_cast<int>(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

std::unique_ptr<SpeechEngine> CreateEspeakEngine() { return std::make_unique<EspeakEngine>(); }

}  // namespace zu
