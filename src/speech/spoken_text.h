// Text as the Mandarin pinyin voice of eSpeak NG reads it. eSpeak NG's own
// Mandarin voice reads most characters as English letter names; its pinyin
// voice reads tone-numbered pinyin as Mandarin, so the program hands it the
// readings of the characters instead of the characters. No widgets.
#pragma once

#include <string>
#include <string_view>

namespace zu::readings {

enum class TextKind {
    Sentence,  // a prompt: a few words are read by their own readings (重新 chóng xīn)
    Name,      // a person's name: the surname by its surname reading (单 shàn, 欧阳 ōu yáng)
};

// The GBK text as tone-numbered pinyin with a blank between syllables
// ("取名完毕！" gives "qu3 ming2 wan2 bi4."; ü is written "v"):
// - every character by its reading in the character data;
// - "·", "，", "、", "；", "：" and ASCII ",;:" are a short pause (","),
//   "！", "。", "？" and ASCII "!.?" a long one (".");
// - ASCII letters and digits stand as they are, as words of their own;
// - anything else (a character without a reading, a blank, another sign)
//   separates words and is not read.
std::string SpokenPinyin(std::string_view gbk, TextKind kind = TextKind::Sentence);

}  // namespace zu::readings
