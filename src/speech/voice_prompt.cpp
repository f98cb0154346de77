/*
 * Gates all speech behind one atomic sound switch and passes texts to a message-line sink that any
 * thread may set or call. Every prompt first stops the engine and sets rate 1.
 */
#include "speech/voice_prompt.h"

#include <atomic>
#include <mutex>

#include "speech/speech_engine.h"
#include "web/text.h"

namespace zu {
namespace {

// Written on the GUI thread, read by every thread that speaks.
std::atomic<bool> g_soundOff{false};

std::mutex g_lineMutex;
MessageSink g_line;

constexpr std::string_view kPause = "·";

// The sink is copied under the lock and called outside it, so a slow sink or one that calls
// SetMessageLine cannot block or deadlock on the mutex.
void Show(const std::string& gbk) {
    MessageSink line;
    {
        std::lock_guard lock(g_lineMutex);
        line = g_line;
    }
    if (line) line(gbk);
}

bool StopAndSetRate() {
    // When sound is off, this returns false and the caller skips speaking; Stop comes before Speak
    // so a new prompt replaces any queued one.
    if (g_soundOff.load()) return false;
    auto& engine = Speech();
    engine.Stop();
    engine.SetRate(1);
    return true;
}

}  // namespace

void VoicePrompt(std::string_view gbk) {
    if (StopAndSetRate() && !gbk.empty()) Speech().Speak(gbk);
    Show(WrittenPrompt(gbk));
}

void VoicePromptName(std::string_view gbkName) {
    if (StopAndSetRate() && !gbkName.empty()) Speech().SpeakName(gbkName);
}

void ShowMessage(std::string_view gbk) { Show(std::string(gbk)); }

std::string WrittenPrompt(std::string_view gbk) {
    std::string written;
    // Steps whole GBK characters so the bytes of a two-byte character are never matched as a
    // pause.
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t n = text::CharLength(gbk, at);
        const std::string_view c = gbk.substr(at, n);
        at += n;
        if (c == kPause) {
            // Position has already moved past the sign, so "A·B·" gives "A，B。".
            written += at < gbk.size() ? "，" : "。";
        } else {
            written += c;
        }
    }
    return written;
}

void SetMessageLine(MessageSink line) {
    std::lock_guard lock(g_lineMutex);
    g_line = std::move(line);
}

bool SoundOff() { return g_soundOff.load(); }
void SetSoundOff(bool off) { g_soundOff.store(off); }

}  // namespace zu
