#include "speech/readings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "web/codecs.h"
#include "web/text.h"

extern "C" {
extern const unsigned char zu_readings_chars[];
extern const unsigned long long zu_readings_chars_size;
extern const unsigned char zu_readings_surnames[];
extern const unsigned long long zu_readings_surnames_size;
}

namespace zu::readings {
namespace {

std::string_view Embedded(const unsigned char* data, unsigned long long size) {
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Pieces of a UTF-8 text between single-byte separators. The GBK text rules
// would step over a separator that follows a three-byte UTF-8 character.
std::vector<std::string> Pieces(std::string_view utf8, char separator) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= utf8.size();) {
        std::size_t end = utf8.find(separator, at);
        if (end == std::string_view::npos) end = utf8.size();
        out.emplace_back(utf8.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The data lines of a UTF-8 table, split at tabs; comment lines start with '#'.
std::vector<std::vector<std::string>> Rows(std::string_view utf8) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Pieces(utf8, '\n'))
        if (!line.empty() && line[0] != '#') rows.push_back(Pieces(line, '\t'));
    return rows;
}

// The tone-marked vowels of pinyin with their plain letter and tone. Written
// as u8 literals: narrow literals are compiled to GBK, and the table files are
// UTF-8.
struct MarkedVowel {
    std::u8string_view utf8;
    char letter;
    int tone;
};
constexpr MarkedVowel kMarked[] = {
    {u8"ā", 'a', 1}, {u8"á", 'a', 2}, {u8"ǎ", 'a', 3}, {u8"à", 'a', 4}, {u8"ē", 'e', 1},
    {u8"é", 'e', 2}, {u8"ě", 'e', 3}, {u8"è", 'e', 4}, {u8"ī", 'i', 1}, {u8"í", 'i', 2},
    {u8"ǐ", 'i', 3}, {u8"ì", 'i', 4}, {u8"ō", 'o', 1}, {u8"ó", 'o', 2}, {u8"ǒ", 'o', 3},
    {u8"ò", 'o', 4}, {u8"ū", 'u', 1}, {u8"ú", 'u', 2}, {u8"ǔ", 'u', 3}, {u8"ù", 'u', 4},
    {u8"ǖ", 'v', 1}, {u8"ǘ", 'v', 2}, {u8"ǚ", 'v', 3}, {u8"ǜ", 'v', 4}, {u8"ü", 'v', 5},
    {u8"ń", 'n', 2}, {u8"ň", 'n', 3}, {u8"ǹ", 'n', 4},
};

// One tone-marked UTF-8 syllable ("lǘ") as letters and tone ("lv", 2); a
// syllable without a mark has the neutral tone.
Syllable FromMarked(std::string_view utf8) {
    Syllable s;
    for (std::size_t i = 0; i < utf8.size();) {
        bool matched = false;
        for (const auto& v : kMarked) {
            const std::string_view bytes(reinterpret_cast<const char*>(v.utf8.data()), v.utf8.size());
            if (utf8.substr(i, bytes.size()) == bytes) {
                s.letters += v.letter;
                if (v.tone != 5) s.tone = v.tone;
                i += bytes.size();
                matched = true;
                break;
            }
        }
        if (!matched) s.letters += utf8[i++];
    }
    return s;
}

using Code = std::uint16_t;
Code CodeOf(std::string_view gbk) {
    return static_cast<Code>(static_cast<unsigned char>(gbk[0]) << 8 | static_cast<unsigned char>(gbk[1]));
}

struct Tables {
    std::unordered_map<Code, Syllable> chars;
    std::unordered_map<std::string, std::vector<Syllable>> surnames;  // GBK key
    std::vector<std::string> compounds;
};

Tables Load() {
    Tables t;
    // chars.tsv: character, reading, syllable without tone, tone, ...
    for (const auto& r : Rows(Embedded(zu_readings_chars, zu_readings_chars_size))) {
        if (r.size() < 4) continue;
        const std::string gbk = Utf8ToGbk(r[0]);
        if (gbk.size() != 2) continue;
        t.chars.emplace(CodeOf(gbk), Syllable{r[2], std::atoi(r[3].c_str())});
    }
    for (const auto& r : Rows(Embedded(zu_readings_surnames, zu_readings_surnames_size))) {
        if (r.size() < 2) continue;
        const std::string gbk = Utf8ToGbk(r[0]);
        std::vector<Syllable> reading;
        for (const std::string& s : Pieces(r[1], ' '))
            if (!s.empty()) reading.push_back(FromMarked(s));
        if (gbk.size() != 2 * reading.size() || (gbk.size() != 2 && gbk.size() != 4)) continue;
        if (gbk.size() == 4) t.compounds.push_back(gbk);
        t.surnames.emplace(gbk, std::move(reading));
    }
    return t;
}

const Tables& Data() {
    // Never destroyed: the speech engine's thread may still be reading it while
    // the process exits and runs its static destructors.
    static const Tables& tables = *new Tables(Load());
    return tables;
}

}  // namespace

std::string Numbered(const Syllable& s) { return s.letters + std::to_string(s.tone); }

const std::vector<std::string>& CompoundSurnames() { return Data().compounds; }

bool IsCompoundSurname(std::string_view gbk) {
    return gbk.size() == 4 && Data().surnames.contains(std::string(gbk));
}

std::size_t SurnameBytes(std::string_view fullName) {
    if (fullName.size() > 4 && IsCompoundSurname(fullName.substr(0, 4))) return 4;
    return std::min<std::size_t>(fullName.size(), 2);
}

std::optional<std::vector<Syllable>> SurnameReading(std::string_view surname) {
    const auto& s = Data().surnames;
    const auto it = s.find(std::string(surname));
    if (it == s.end()) return std::nullopt;
    return it->second;
}

std::optional<Syllable> CharReading(std::string_view gbkChar) {
    if (gbkChar.size() != 2) return std::nullopt;
    const auto& c = Data().chars;
    const auto it = c.find(CodeOf(gbkChar));
    if (it == c.end()) return std::nullopt;
    return it->second;
}

std::vector<std::optional<Syllable>> NameReading(std::string_view fullName) {
    std::vector<std::optional<Syllable>> out;
    std::size_t at = SurnameBytes(fullName);
    if (const auto surname = SurnameReading(fullName.substr(0, at))) {
        out.assign(surname->begin(), surname->end());
    } else {
        at = 0;  // read the surname's characters by their own readings
    }
    while (at < fullName.size()) {
        const std::size_t n = text::CharLength(fullName, at);
        out.push_back(n == 2 ? CharReading(fullName.substr(at, 2)) : std::nullopt);
        at += n;
    }
    return out;
}

}  // namespace zu::readings
