/*
 * Keeps the process's engine in a slot that starts silent; installing destroys the previous
 * engine, which ends references taken from Speech().
 */
#include "speech/speech_engine.h"

namespace zu {
namespace {

class SilentEngine final : public SpeechEngine {
public:
    void Stop() override {}
    void SetRate(int) override {}
    void Speak(std::string_view) override {}
    void SpeakName(std::string_view) override {}
};

std::unique_ptr<SpeechEngine>& Slot() {
    static std::unique_ptr<SpeechEngine> engine = std::make_unique<SilentEngine>();
    return engine;
}

}  // namespace

SpeechEngine& Speech() { return *Slot(); }

void InstallSpeechEngine(std::unique_ptr<SpeechEngine> engine) {
    // A null engine installs a silent one, so Speech() always has an object.
    Slot() = engine ? std::move(engine) : std::make_unique<SilentEngine>();
}

}  // namespace zu
