/*
 * Records each SpeechEngine call as a SpeechCall in one mutex-guarded list, so calls from the
 * speaking thread and the test thread keep a single order. Calls and SpokenTexts hand out copies
 * made under the lock, and Clear empties the list between test steps.
 */
#include "speech/recording_speech_engine.h"

#include "web/codecs.h"

namespace zu {

std::string Describe(const SpeechCall& call) {
    switch (call.kind) {
        case SpeechCall::Kind::Stop: return "Stop";
        case SpeechCall::Kind::SetRate: return "SetRate(" + std::to_string(call.rate) + ")";
        // The GBK text is turned into UTF-8 so that test output shows readable characters.
        case SpeechCall::Kind::Speak: return "Speak(" + GbkToUtf8(call.text) + ")";
        case SpeechCall::Kind::SpeakName: return "SpeakName(" + GbkToUtf8(call.text) + ")";
    }
    // Reached only for a kind value outside the four enumerators.
    return "?";
}

void RecordingSpeechEngine::Stop() {
    std::lock_guard lock(mutex_);
    calls_.push_back(SpeechCall::Stopped());
}

void RecordingSpeechEngine::SetRate(int rate) {
    std::lock_guard lock(mutex_);
    calls_.push_back(SpeechCall::Rate(rate));
}

void RecordingSpeechEngine::Speak(std::string_view gbk) {
    std::lock_guard lock(mutex_);
    calls_.push_back(SpeechCall::Spoken(std::string(gbk)));
}

void RecordingSpeechEngine::SpeakName(std::string_view gbk) {
    std::lock_guard lock(mutex_);
    calls_.push_back(SpeechCall::SpokenName(std::string(gbk)));
}

std::vector<SpeechCall> RecordingSpeechEngine::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingSpeechEngine::SpokenTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& c : calls_)
        if (c.kind == SpeechCall::Kind::Speak || c.kind == SpeechCall::Kind::SpeakName) texts.push_back(c.text);
    return texts;
}

void RecordingSpeechEngine::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

RecordingSpeechEngine& InstallRecordingSpeechEngine() {
    auto engine = std::make_unique<RecordingSpeechEngine>();
    // The reference is taken before ownership moves into the engine slot. The object itself stays
    // where it is, so the reference holds until another install destroys it.
    auto& ref = *engine;
    InstallSpeechEngine(std::move(engine));
    return ref;
}

}  // namespace zu
