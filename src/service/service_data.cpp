/*
 * Builds the naming service's read-only tables from data files linked into the program as byte
 * arrays. Each file is converted from UTF-8 to GBK, split into rows and loaded into one
 * ServiceData by Load. The character table is loaded first because the surnames are built from it.
 * Data constructs that object on its first call and returns the same reference afterwards. CharsOf
 * and SurnameCharsOf return pointers into it, which stay valid for the rest of the process, and
 * MarkedSyllable writes a toneless syllable with its tone mark, also while surnames load.
 */
#include "service/service_data.h"

#include <mutex>

#include "speech/readings.h"
#include "web/codecs.h"
#include "web/text.h"

extern "C" {
// Each file is a byte array with its length beside it; the arrays are read by that length, never
// up to a terminating byte.
extern const unsigned char zu_service_chars[];
extern const unsigned long long zu_service_chars_size;
extern const unsigned char zu_service_poetry[];
extern const unsigned long long zu_service_poetry_size;
extern const unsigned char zu_service_boy[];
extern const unsigned long long zu_service_boy_size;
extern const unsigned char zu_service_girl[];
extern const unsigned long long zu_service_girl_size;
extern const unsigned char zu_service_neutral[];
extern const unsigned long long zu_service_neutral_size;
extern const unsigned char zu_service_never[];
extern const unsigned long long zu_service_never_size;
extern const unsigned char zu_service_company[];
extern const unsigned long long zu_service_company_size;
extern const unsigned char zu_service_numbers[];
extern const unsigned long long zu_service_numbers_size;
extern const unsigned char zu_service_traps[];
extern const unsigned long long zu_service_traps_size;
extern const unsigned char zu_service_beyond[];
extern const unsigned long long zu_service_beyond_size;
}

namespace zu::service {
namespace {

// Views the bytes in place without copying them; the arrays have static storage, so the view stays
// valid for the whole process.
std::string_view Embedded(const unsigned char* data, unsigned long long size) {
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// The data files are UTF-8; the service works in GBK, so each file is
// converted once, whole. Every text in them is one that GBK holds (the
// generator checks), so lines and fields keep their places.
std::vector<std::vector<std::string>> Rows(std::string_view utf8, char separator) {
    const std::string gbk = Utf8ToGbk(utf8);
    std::vector<std::vector<std::string>> rows;
    // Empty lines and lines starting with '#' are dropped; LoadChars skips the same lines when it
    // collects code points, which keeps its two lists aligned row for row.
    for (const std::string& line : text::Split(gbk, "\n")) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        if (separator == '\t') {
            fields = text::Split(line, "\t");
        } else {
            // "字 含义": the first character, then the rest after the blank.
            const std::size_t blank = line.find(' ');
            fields.push_back(line.substr(0, blank));
            if (blank != std::string::npos) fields.push_back(line.substr(blank + 1));
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Decodes three- and four-byte sequences; for anything else the first byte itself is returned.
// Example: bytes E4 B8 AD give (0x4 << 12) | (0x38 << 6) | 0x2D = 0x4E2D. The caller passes only
// non-empty lines.
char32_t FirstCodePoint(std::string_view utf8) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (utf8.size() >= 3 && (b(0) & 0xF0) == 0xE0)
        return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | char32_t(b(2) & 0x3F);
    if (utf8.size() >= 4 && (b(0) & 0xF8) == 0xF0)
        return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
               (char32_t(b(2) & 0x3F) << 6) | char32_t(b(3) & 0x3F);
    return b(0);
}

// Compares the text against each of the kElementCount names in enum order; any other text gives no
// element.
std::optional<Element> ElementFromName(std::string_view name) {
    for (int i = 0; i < kElementCount; ++i)
        if (ElementName(static_cast<Element>(i)) == name) return static_cast<Element>(i);
    return std::nullopt;  // "-": no element is stated for the character
}

void LoadChars(ServiceData& d) {
    const std::string_view utf8 = Embedded(zu_service_chars, zu_service_chars_size);
    // The code points come from the UTF-8 lines, in the same order as the rows.
    std::vector<char32_t> points;
    // Walks the raw UTF-8 line by line, skipping empty and '#' lines exactly as Rows does, so
    // points[i] belongs to rows[i].
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t end = utf8.find('\n', at);
        if (end == std::string_view::npos) end = utf8.size();
        if (end > at && utf8[at] != '#') points.push_back(FirstCodePoint(utf8.substr(at, end - at)));
        at = end + 1;
    }
    const auto rows = Rows(utf8, '\t');
    for (std::size_t i = 0; i < rows.size() && i < points.size(); ++i) {
        const auto& r = rows[i];
        // Skips rows with fewer than eight fields or whose first field is not one two-byte GBK
        // character; std::stoi throws on a non-numeric tone, stroke or level field.
        if (r.size() < 8 || r[0].size() != 2) continue;
        CharInfo c;
        c.text = r[0];
        c.codePoint = points[i];
        c.reading = r[1];
        c.syllable = r[2];
        c.tone = std::stoi(r[3]);
        c.kangxi = std::stoi(r[4]);
        c.element = ElementFromName(r[5]);
        c.traditional = r[6];
        c.level = std::stoi(r[7]);
        // emplace keeps the first row for a code, so a later row for the same character is
        // dropped.
        d.chars.emplace(CodeOf(c.text), std::move(c));
    }
}

// Keeps only rows whose first field is one two-byte character; the meaning is empty when the line
// has no blank, and a duplicate keeps the first meaning.
void LoadList(std::unordered_map<CharCode, std::string>& list, std::string_view utf8) {
    for (auto& r : Rows(utf8, ' '))
        if (r[0].size() == 2) list.emplace(CodeOf(r[0]), r.size() > 1 ? r[1] : std::string());
}

// Every surname of the shared surname table that the character data can spell,
// with the surname's readings in place of the characters' own.
void LoadSurnames(ServiceData& d) {
    // A surname is kept only when the table gives exactly one reading per character (two GBK bytes
    // each) and every character is in d.chars; otherwise SurnameCharsOf falls back to the
    // characters' own readings.
    const auto add = [&](const std::string& gbk) {
        const auto reading = readings::SurnameReading(gbk);
        if (!reading || reading->size() * 2 != gbk.size()) return;
        std::vector<CharInfo> chars;
        for (std::size_t i = 0; i < reading->size(); ++i) {
            const CharInfo* plain = d.Find(CodeOf(gbk, 2 * i));
            if (!plain) return;
            CharInfo c = *plain;
            c.syllable = (*reading)[i].letters;
            c.tone = (*reading)[i].tone;
            // The marked reading is rebuilt from the surname's own letters and tone, so reading,
            // syllable and tone agree with each other.
            c.reading = MarkedSyllable(c.syllable, c.tone);
            chars.push_back(std::move(c));
        }
        d.surnames.emplace(gbk, std::move(chars));
    };
    // Every single character is tried, but only those for which SurnameReading returns a value are
    // stored.
    for (const auto& [code, info] : d.chars) add(info.text);
    for (const std::string& compound : readings::CompoundSurnames()) add(compound);
}

// Each line with the pairs it offers: its words, then pairs in order in a
// short clause; the pairs of all lines in one list, in the lines' order.
void LoadPoetry(ServiceData& d) {
    for (auto& r : Rows(Embedded(zu_service_poetry, zu_service_poetry_size), '\t')) {
        if (r.size() < 3) continue;
        // This is the index of the entry pushed next, so each pair's line points at the line it
        // came from.
        const auto line = static_cast<std::uint32_t>(d.poetry.size());
        d.poetry.push_back({r[0], r[1]});
        // Only the third and fourth fields are read: pairs from the third are marked as words,
        // those from the fourth as clause pairs. Each pair must be four bytes, two GBK characters
        // read at offsets 0 and 2; other lengths are skipped.
        for (std::size_t column = 2; column < r.size() && column < 4; ++column)
            for (const std::string& pair : text::Split(r[column], " "))
                if (pair.size() == 4) d.poetryPairs.push_back({CodeOf(pair, 0), CodeOf(pair, 2), line, column == 2});
    }
}

ServiceData Load() {
    ServiceData d;
    // LoadChars must run before LoadSurnames, which looks every surname character up in d.chars.
    LoadChars(d);
    LoadSurnames(d);
    LoadList(d.boy, Embedded(zu_service_boy, zu_service_boy_size));
    LoadList(d.girl, Embedded(zu_service_girl, zu_service_girl_size));
    LoadList(d.neutral, Embedded(zu_service_neutral, zu_service_neutral_size));
    LoadList(d.company, Embedded(zu_service_company, zu_service_company_size));
    // Only the codes of the never list are kept; its second fields are read and then discarded,
    // and the same holds for the beyond list below.
    std::unordered_map<CharCode, std::string> never;
    LoadList(never, Embedded(zu_service_never, zu_service_never_size));
    for (const auto& [code, reason] : never) d.never.insert(code);

    // 82 entries let numbers 1 to 81 index directly, leaving entry 0 empty; a row with fewer than
    // three fields or a number outside 1..81 is ignored.
    d.numbers.resize(82);
    for (auto& r : Rows(Embedded(zu_service_numbers, zu_service_numbers_size), '\t')) {
        const int n = r.size() >= 3 ? std::atoi(r[0].c_str()) : 0;
        if (n >= 1 && n <= 81) d.numbers[n] = {r[1], r[2]};
    }
    for (auto& r : Rows(Embedded(zu_service_traps, zu_service_traps_size), '\t'))
        d.soundTraps.push_back(text::Split(r[0], " "));
    LoadPoetry(d);
    std::unordered_map<CharCode, std::string> beyond;
    LoadList(beyond, Embedded(zu_service_beyond, zu_service_beyond_size));
    for (const auto& [code, sense] : beyond) d.beyondLevel1.insert(code);
    return d;
}

}  // namespace

// Indexes the table by the enum's value, so the order of the names must follow the order of
// Element.
std::string_view ElementName(Element e) {
    static constexpr std::string_view kNames[] = {"木", "火", "土", "金", "水"};
    return kNames[static_cast<int>(e)];
}

std::string ServiceData::MeaningOf(CharCode code) const {
    // Searches boy, then girl, then neutral, and the first hit wins; company is not searched.
    for (const auto* list : {&boy, &girl, &neutral}) {
        const auto it = list->find(code);
        if (it != list->end()) return it->second;
    }
    return {};
}

bool ServiceData::Readable(const CharInfo& c) const {
    const CharCode code = CodeOf(c.text);
    // Example: a level 2 character is readable only when it is in beyondLevel1, and a level 1
    // character is readable unless it is in never.
    return !never.count(code) && (c.level == 1 || beyondLevel1.count(code));
}

const ServiceData& Data() {
    // Never destroyed: the service's threads may still be answering while the
    // process exits and runs its static destructors.
    static const ServiceData& data = *new ServiceData(Load());
    return data;
}

std::vector<const CharInfo*> SurnameCharsOf(std::string_view gbk) {
    // Looks the surname up by its whole GBK text; a surname not found goes to CharsOf, whose
    // result holds nullptr for unlisted characters.
    const auto it = Data().surnames.find(std::string(gbk));
    if (it == Data().surnames.end()) return CharsOf(gbk);
    std::vector<const CharInfo*> out;
    // These pointers into Data's table stay valid because that object is never changed or
    // destroyed after loading.
    for (const CharInfo& c : it->second) out.push_back(&c);
    return out;
}

std::string MarkedSyllable(std::string_view letters, int tone) {
    // The mark goes on a or e, on the o of ou, else on the last vowel.
    static constexpr std::string_view kVowels = "aeiouv";
    // Traces: "liu" with tone 2 has no a, e or "ou", so the last vowel, u, takes the mark, giving
    // "liú". "gou" with tone 3 marks the o of "ou", giving "gǒu".
    std::size_t at = letters.find('a');
    if (at == std::string_view::npos) at = letters.find('e');
    if (at == std::string_view::npos && letters.find("ou") != std::string_view::npos) at = letters.find("ou");
    if (at == std::string_view::npos) at = letters.find_last_of(kVowels);
    static constexpr std::string_view kMarked[6][5] = {
        {"a", "ā", "á", "ǎ", "à"}, {"e", "ē", "é", "ě", "è"}, {"i", "ī", "í", "ǐ", "ì"},
        {"o", "ō", "ó", "ǒ", "ò"}, {"u", "ū", "ú", "ǔ", "ù"}, {"ü", "ǖ", "ǘ", "ǚ", "ǜ"}};
    std::string out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Letters outside kVowels are copied as they are. 'v' always comes out as ü, marked or
        // not, and a tone of 5 or outside 1..4 leaves the syllable unmarked.
        const std::size_t vowel = kVowels.find(letters[i]);
        if (vowel == std::string_view::npos) {
            out += letters[i];
        } else if (i == at && tone >= 1 && tone <= 4) {
            out += kMarked[vowel][tone];
        } else {
            out += letters[i] == 'v' ? kMarked[5][0] : std::string_view(&letters[i], 1);
        }
    }
    return out;
}

std::vector<const CharInfo*> CharsOf(std::string_view gbk) {
    std::vector<const CharInfo*> out;
    // Reads two bytes at a time; a trailing odd byte is ignored, and an empty text gives an empty
    // vector.
    for (std::size_t i = 0; i + 1 < gbk.size(); i += 2) out.push_back(Data().Find(CodeOf(gbk, i)));
    return out;
}

}  // namespace zu::service
