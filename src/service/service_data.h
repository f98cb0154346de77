// The character data, name lists, numerology texts and poetry lines of the
// built-in naming service, loaded once from the data compiled into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zu::service {

// The five elements in the order of their generating cycle: each generates the
// next, and overcomes the one two steps on (木 generates 火 and overcomes 土).
enum class Element : std::uint8_t { Wood, Fire, Earth, Metal, Water };
inline constexpr int kElementCount = 5;
std::string_view ElementName(Element e);  // "木", "火", "土", "金", "水" (GBK)

// A GBK double-byte character as one number: lead byte * 256 + trail byte.
using CharCode = std::uint16_t;
inline CharCode CodeOf(std::string_view gbk, std::size_t at = 0) {
    return static_cast<CharCode>(static_cast<unsigned char>(gbk[at]) << 8 |
                                 static_cast<unsigned char>(gbk[at + 1]));
}

struct CharInfo {
    std::string text;         // the character, GBK (2 bytes)
    char32_t codePoint = 0;   // for the "%u" escapes of the list reply
    std::string reading;      // as names read it, with tone mark, GBK ("zhāng")
    std::string syllable;     // without tone, ASCII ("zhang", ü as "v")
    int tone = 5;             // 1-4, 5 for the neutral tone
    int kangxi = 0;           // strokes as name numerology counts them
    std::optional<Element> element;  // by meaning and radical; none where none is stated
    std::string traditional;  // the form counted, GBK ("?" when GBK lacks it)
    int level = 1;            // on the 2013 list: 1 the 3,500 most common, then 2 and 3
};

struct NumberText {
    std::string fortune;  // "吉", "半吉" or "凶"
    std::string text;
};

struct PoetryLine {
    std::string source;  // "诗经·周南·关雎"
    std::string line;    // "关关雎鸠，在河之洲"
};

// Two name characters a line of poetry offers as a given name, in the line's
// order: a word of the line (the two stand side by side where the line's
// rhythm puts a word), or two characters in order in one short clause.
struct PoetryPair {
    CharCode first = 0, second = 0;
    std::uint32_t line = 0;  // index into ServiceData::poetry
    bool word = false;       // side by side, a word of the line
};

struct ServiceData {
    std::unordered_map<CharCode, CharInfo> chars;  // the general standard list
    std::unordered_map<CharCode, std::string> boy, girl, neutral, company;  // meaning by char
    std::unordered_set<CharCode> never;
    std::vector<NumberText> numbers;  // index 1 to 81
    std::vector<std::vector<std::string>> soundTraps;  // syllable sequences
    std::vector<PoetryLine> poetry;
    std::vector<PoetryPair> poetryPairs;  // in the order of the lines, words before the rest
    // Name characters beyond level 1 that given names may still use.
    std::unordered_set<CharCode> beyondLevel1;
    // Surnames read otherwise than their characters, or compound: the
    // characters with the readings they take in the surname (GBK key).
    std::unordered_map<std::string, std::vector<CharInfo>> surnames;

    const CharInfo* Find(CharCode code) const {
        const auto it = chars.find(code);
        return it == chars.end() ? nullptr : &it->second;
    }
    // The meaning of a name character from the lists, empty when not listed.
    std::string MeaningOf(CharCode code) const;
    // Whether a character of the lists may be a given-name character: on level 1
    // of the list or on the short list beyond it, and never on the never list.
    bool Readable(const CharInfo& c) const;
};

// The data, loaded on first use (thread-safe); later calls are free.
const ServiceData& Data();

// The characters of a GBK text, two bytes each; nullptr for one that is not
// on the standard list.
std::vector<const CharInfo*> CharsOf(std::string_view gbk);

// The characters of a surname (one or two GBK characters) read as the surname
// table of the shared readings reads them (单 shàn, 曾 zēng, 尉迟 yù chí); a
// surname the table does not hold keeps its characters' own readings.
std::vector<const CharInfo*> SurnameCharsOf(std::string_view gbk);

// A syllable written with its tone mark, GBK: ("lv", 3) gives "lǚ".
std::string MarkedSyllable(std::string_view letters, int tone);

}  // namespace zu::service
