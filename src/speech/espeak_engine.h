// eSpeak NG behind the speech engine interface.
//
// eSpeak NG is started once per process on a thread of its own, the first time
// CreateEspeakEngine() or EspeakNgStatus() is called, so that loading its data
// never holds up the caller. That thread also makes every eSpeak call, in the
// order the engine was asked, so the engine may be used from any thread.
//
// Debian's eSpeak NG reads most Chinese characters with its Mandarin voice
// ("cmn") as English letter names. Its Mandarin pinyin voice
// ("cmn-latn-pinyin") reads tone-numbered pinyin as Mandarin, so the engine
// speaks through that voice and hands it the text as pinyin (SpokenPinyin).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/spoken_text.h"

namespace zu {

struct EspeakVoice {
    std::string identifier;  // "sit/cmn-Latn-pinyin"
    std::string name;        // "Chinese (Mandarin, latin as Pinyin)", UTF-8
    std::string language;    // the first language it speaks: "cmn-latn-pinyin"
};

struct EspeakStatus {
    bool started = false;               // eSpeak NG found its data and could start
    std::vector<EspeakVoice> voices;    // every voice it offers
    // The voice it speaks with: the Chinese voice, else its default English one.
    std::optional<EspeakVoice> chosen;
    // The chosen voice is the pinyin voice: texts are handed to it as pinyin.
    bool readsPinyin = false;
    // A prompt, handed over as the engine hands every text, comes out as
    // Mandarin: eSpeak does not switch to another language for any part of it.
    bool speaksMandarin = false;
};

// Waits until eSpeak NG has started (or failed to) and tells what it offers.
const EspeakStatus& EspeakNgStatus();

// The language of eSpeak NG's Mandarin pinyin voice.
inline constexpr std::string_view kPinyinVoiceLanguage = "cmn-latn-pinyin";

// The index of the voice to speak Chinese with: among the voices whose name,
// lower-cased, contains "chinese" or "中文", the Mandarin pinyin voice, else
// the first for Mandarin ("cmn" or "zh"), else the first of them; none when
// no name matches.
std::optional<std::size_t> ChooseChineseVoice(const std::vector<EspeakVoice>& voices);

// eSpeak's words per minute for a rate on the scale -10 to 10: its default at
// 0, each step about 10 % faster or slower, within what eSpeak accepts.
int WordsPerMinute(int rate);

// What the engine hands eSpeak NG for a GBK text: pinyin for the pinyin voice,
// the text itself (UTF-8) for any other.
std::string EspeakText(const EspeakStatus& status, std::string_view gbk, readings::TextKind kind);

// eSpeak's own phonemes (its ASCII phoneme names, one entry per clause) for a
// GBK text as the engine would speak it, with the voice it speaks with. Where
// eSpeak switches to another language for a word, the entry shows it as
// "(en)" before that word. Empty when eSpeak NG has not started.
std::vector<std::string> SpokenPhonemes(std::string_view gbk, readings::TextKind kind);
// The same for a UTF-8 text handed as it is to the voice `identifier`.
std::vector<std::string> VoicePhonemes(std::string_view utf8, std::string_view identifier);
// True when no phoneme entry shows a switch to another language.
bool StaysInOneLanguage(const std::vector<std::string>& phonemes);

}  // namespace zu
