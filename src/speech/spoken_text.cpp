#include "speech/spoken_text.h"

#include "speech/readings.h"
#include "web/text.h"

namespace zu::readings {
namespace {

// Words of the spoken prompts whose reading is not their characters' first
// reading. GBK, as every narrow literal of the program.
struct Word {
    std::string_view gbk;
    std::string_view pinyin;
};
constexpr Word kWords[] = {
    {"重新", "chong2 xin1"},  // 重 is zhòng on its own
    {"为空", "wei2 kong1"},   // 为 is wèi on its own
};

constexpr std::string_view kShortPauses[] = {"·", "，", "、", "；", "：", ",", ";", ":"};
constexpr std::string_view kLongPauses[] = {"！", "。", "？", "!", ".", "?"};

bool IsAsciiWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <std::size_t N>
bool OneOf(std::string_view c, const std::string_view (&set)[N]) {
    for (std::string_view s : set)
        if (c == s) return true;
    return false;
}

// Builds the spoken text: words separated by blanks, a pause sign right
// after the word before it, no pause at the start and none twice in a row
// (a long pause wins).
class Spoken {
public:
    void Word(std::string_view word) {
        if (!out_.empty()) out_ += ' ';
        out_.append(word);
        pause_ = 0;
    }
    void Pause(char sign) {
        if (out_.empty()) return;
        if (pause_ == 0) {
            out_ += sign;
            pause_ = sign;
        } else if (pause_ == ',' && sign == '.') {
            out_.back() = '.';
            pause_ = '.';
        }
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
    char pause_ = 0;
};

}  // namespace

std::string SpokenPinyin(std::string_view gbk, TextKind kind) {
    Spoken spoken;
    std::size_t at = 0;
    if (kind == TextKind::Name) {
        const std::size_t surname = SurnameBytes(gbk);
        if (const auto reading = SurnameReading(gbk.substr(0, surname))) {
            for (const Syllable& s : *reading) spoken.Word(Numbered(s));
            at = surname;
        }
    }
    while (at < gbk.size()) {
        if (kind == TextKind::Sentence) {
            bool matched = false;
            for (const auto& w : kWords) {
                if (gbk.substr(at, w.gbk.size()) == w.gbk) {
                    spoken.Word(w.pinyin);
                    at += w.gbk.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        if (IsAsciiWordChar(gbk[at])) {
            std::size_t end = at;
            while (end < gbk.size() && IsAsciiWordChar(gbk[end])) ++end;
            spoken.Word(gbk.substr(at, end - at));
            at = end;
            continue;
        }
        const std::size_t n = text::CharLength(gbk, at);
        const std::string_view c = gbk.substr(at, n);
        at += n;
        if (OneOf(c, kShortPauses)) {
            spoken.Pause(',');
        } else if (OneOf(c, kLongPauses)) {
            spoken.Pause('.');
        } else if (const auto reading = CharReading(c)) {
            spoken.Word(Numbered(*reading));
        }
    }
    return spoken.Take();
}

}  // namespace zu::readings
