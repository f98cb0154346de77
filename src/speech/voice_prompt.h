// Everything the program says goes through VoicePrompt, and the window's
// message line shows it, so that a parent without sound sees it as well.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zu {

// Speaks GBK text unless sound is off: stops what is being said, sets rate 1,
// speaks asynchronously. An empty text only stops the speech in progress.
// Whatever the sound switch, the message line then shows the text in its
// written form (an empty text clears it).
void VoicePrompt(std::string_view gbk);

// A picked name, spoken as names are read (the surname by its surname
// reading) unless sound is off. The message line is left to the caller, which
// knows what the pick did.
void VoicePromptName(std::string_view gbkName);

// Shows a GBK text on the message line without speaking it.
void ShowMessage(std::string_view gbk);

// How a spoken prompt is written: its "·" pauses become "，", and the one
// that ends it "。" ("姓氏·不能为空·请输入·" is written 姓氏，不能为空，请输入。).
std::string WrittenPrompt(std::string_view gbk);

// Where the message line is: it receives every text to show (GBK; empty
// clears the line), on the thread that spoke. No line until one is set; an
// empty function removes it.
using MessageSink = std::function<void(const std::string& gbk)>;
void SetMessageLine(MessageSink line);

bool SoundOff();
void SetSoundOff(bool off);

}  // namespace zu
