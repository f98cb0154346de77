// How Chinese text is read: the reading of each character as names use it,
// the readings of surnames (which often differ: 单 shàn, 曾 zēng), and the
// compound surnames (欧阳, 司马) that make a surname two characters long.
// No widgets; the window, the speech engine and the built-in naming service
// share this one table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zu::readings {

// One syllable: its letters in ASCII ("zhang"; ü written "v", as in "lv") and
// its tone, 1 to 4, or 5 for the neutral tone.
struct Syllable {
    std::string letters;
    int tone = 5;
    bool operator==(const Syllable&) const = default;
};

// "zhang1": the letters followed by the tone number.
std::string Numbered(const Syllable& s);

// The compound surnames, GBK, two characters each, in the table's order.
const std::vector<std::string>& CompoundSurnames();
bool IsCompoundSurname(std::string_view gbk);

// The bytes of the surname at the start of a GBK full name: 4 when the name
// starts with a compound surname and holds more than it, else 2. A text shorter
// than that gives its own length.
std::size_t SurnameBytes(std::string_view fullName);

// The reading of a surname (one or two GBK characters) from the surname table;
// none when the table does not hold it (the characters' own readings apply).
std::optional<std::vector<Syllable>> SurnameReading(std::string_view surname);

// The reading of one GBK character as names use it; none for a character that
// is not in the character data (Latin letters, punctuation, rare characters).
std::optional<Syllable> CharReading(std::string_view gbkChar);

// The readings of a full name: the surname as a surname, then every given
// character; none where a character has no reading.
std::vector<std::optional<Syllable>> NameReading(std::string_view fullName);

}  // namespace zu::readings
