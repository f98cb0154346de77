/*
 * Builds the scoring query and cuts the analysis out of a scoring reply. The analysis is then
 * rewritten for local display: the service's attribution is removed, its credit cell is swapped
 * for the product's, and ScriptFreeHtml strips what could run. ScriptFreeHtml walks the text once,
 * copying text outside tags by character length. It parses each tag's attributes and rebuilds the
 * tag from the attributes it keeps.
 */
#include "naming/scoring_texts.h"

#include <algorithm>
#include <cctype>

#include "naming/page_texts.h"
#include "naming/reply_reading.h"
#include "speech/readings.h"
#include "web/codecs.h"
#include "web/text.h"

namespace zu::naming {

std::optional<std::pair<std::string, std::string>> SplitFullName(std::string_view fullName) {
    // A compound surname is recognised when SurnameBytes reports 4 bytes. Then only a given name
    // of 2 or 4 bytes is accepted: 8 bytes splits 4 + 4, while 10 bytes gives none.
    if (const std::size_t surname = readings::SurnameBytes(fullName); surname == 4) {
        const std::size_t given = fullName.size() - surname;
        if (given == 2 || given == 4) return std::pair{std::string(fullName.substr(0, 4)), std::string(fullName.substr(4))};
        return std::nullopt;
    }
    if (fullName.size() == 6) return std::pair{text::Left(fullName, 2), text::Right(fullName, 4)};
    if (fullName.size() == 4) return std::pair{text::Left(fullName, 2), text::Right(fullName, 2)};
    return std::nullopt;
}

std::string ScoringQuery(std::string_view base, std::string_view surname, std::string_view given) {
    std::string q(base);
    // Surname and given name go in unescaped, as raw bytes.
    q.append("/show.asp?youname1=").append(surname).append("&youname2=").append(given).append("&btnAdd=");
    return q;
}

std::string ServiceAttribution(std::string_view b) {
    std::string t = "根据卜易居<a href=\"";
    t.append(b).append("/\" style=\"color:#000;\">名字测试打分</a>(").append(b).append(")，");
    return t;
}

std::string ServiceCreditCell(std::string_view w) {
    std::string_view bare = w;
    if (bare.substr(0, 7) == "http://") bare.remove_prefix(7);
    std::string t = "  <td colspan=2 style=\"font-size:11px;\">(<a href=\"";
    t.append(w).append("/qiming/").append("\" style=\"color:#000;\">起名网免费取名</a>:");
    t.append(bare).append("/qiming/").append(")");
    return t;
}

std::string ProductCreditCell(std::string_view p) {
    std::string t = "  <td colspan=2 style=\"font-size:11px;\">(<a  style=\"color:#000;\">Zu宝宝取名软件出品</a>:";
    t.append(p).append(")");
    return t;
}

std::string AnalysisFromReply(std::string_view reply, const RebrandSites& sites) {
    const std::string analysis = TextBetween(reply, kAnalysisStartMarker, kAnalysisEndMarker);
    const std::string attribution = ServiceAttribution(sites.scoringBase);
    const std::string serviceCell = ServiceCreditCell(sites.serviceSite);
    const std::string productCell = ProductCreditCell(sites.productSite);
    ReplaceOptions once;
    once.count = 1;
    once.from = 1;
    // Rebranding comes before ScriptFreeHtml, so the credit cells are matched as the service sent
    // them, and the product cell then passes through the same filter.
    return ScriptFreeHtml(ReplaceSeveral(analysis, {{attribution, ""}, {serviceCell, productCell}}, once));
}

namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Elements that load or run something of their own; their tags are dropped
// (what stands between them stays as text).
bool IsEmbedding(std::string_view name) {
    for (std::string_view e : {"iframe", "frame", "frameset", "object", "embed", "applet", "base", "meta", "link"})
        if (name == e) return true;
    return false;
}

// An attribute value as the engine would read it for its scheme: numeric
// character references decoded, blanks and control bytes removed, letters
// lowered.
std::string SchemeView(std::string_view value) {
    std::string out;
    // Only the first 32 output bytes are built, which is enough for the scheme prefixes RunsScript
    // tests. Bytes up to 0x20 are skipped, so "java\tscript:" reads as "javascript:".
    for (std::size_t i = 0; i < value.size() && out.size() < 32; ++i) {
        char c = value[i];
        // A numeric reference such as "&#106;" or "&#x6A" becomes its character, and the ";" is
        // optional. Codes are capped at 0x10FFFF so long digit runs cannot overflow. Any code of
        // 0x80 or above becomes a byte that matches no scheme letter. A "&#" without digits stays
        // as it is.
        if (c == '&' && i + 2 < value.size() && value[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex) ++j;
            long code = 0;
            const std::size_t digits = j;
            for (; j < value.size(); ++j) {
                const int d = HexValue(value[j]);
                if (d < 0 || (!hex && d > 9)) break;
                code = std::min<long>(code * (hex ? 16 : 10) + d, 0x10FFFF);
            }
            if (j > digits) {
                if (j < value.size() && value[j] == ';') ++j;
                i = j - 1;
                c = code < 0x80 ? static_cast<char>(code) : '\x80';
            }
        }
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool RunsScript(std::string_view value) {
    const std::string v = SchemeView(value);
    // The test runs on the decoded, lowered, blank-free view, so "JaVa Script:" and
    // "&#106;avascript:" both match.
    return v.starts_with("javascript:") || v.starts_with("vbscript:") || v.starts_with("data:");
}

// Where the element's end tag "</name" ends (just past its ">"), or npos.
std::size_t EndOfElement(std::string_view html, std::size_t from, std::string_view name) {
    // The search runs on a lowered copy of the rest, so "</SCRIPT" is found. Its offset is added
    // to `from` to look for the ">" in the original text.
    const std::string lower = text::ToLowerAscii(html.substr(from));
    const auto close = lower.find("</" + std::string(name));
    if (close == std::string::npos) return std::string_view::npos;
    const auto gt = html.find('>', from + close);
    return gt == std::string_view::npos ? std::string_view::npos : gt + 1;
}

}  // namespace

std::string ScriptFreeHtml(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            const std::size_t n = text::CharLength(html, i);
            out.append(html.substr(i, n));
            i += n;
            continue;
        }
        std::size_t j = i + 1;
        const bool closing = j < html.size() && html[j] == '/';
        if (closing) ++j;
        const std::size_t nameStart = j;
        while (j < html.size() && IsNameChar(html[j])) ++j;
        const std::string name = text::ToLowerAscii(html.substr(nameStart, j - nameStart));
        // A "<" not followed by a letter-led name, as in "< 5" or "<!--", is kept as text.
        // Scanning resumes at the next byte, so comments pass through unchanged.
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) {
            out += '<';  // not a tag: "<" as text
            ++i;
            continue;
        }
        const bool script = name == "script";
        // The tag's attributes, each kept, dropped or defused.
        std::string tag = std::string(closing ? "</" : "<") + std::string(html.substr(nameStart, j - nameStart));
        bool ended = false;
        while (j < html.size()) {
            if (IsBlank(html[j])) {
                tag += html[j++];
                continue;
            }
            if (html[j] == '>') {
                tag += html[j++];
                ended = true;
                break;
            }
            if (html[j] == '/') {
                tag += html[j++];
                continue;
            }
            const std::size_t attrStart = j;
            while (j < html.size() && !IsBlank(html[j]) && html[j] != '=' && html[j] != '>' && html[j] != '/')
                j += text::CharLength(html, j);
            const std::string attrName = text::ToLowerAscii(html.substr(attrStart, j - attrStart));
            std::size_t k = j;
            while (k < html.size() && IsBlank(html[k])) ++k;
            std::string_view value;
            std::size_t valueStart = std::string_view::npos, valueEnd = j;
            if (k < html.size() && html[k] == '=') {
                ++k;
                while (k < html.size() && IsBlank(html[k])) ++k;
                // A value may be double-quoted, single-quoted or bare. An unclosed quote runs to
                // the end of the text. valueEnd lies past the closing quote so that kept text
                // includes it, while `value` excludes the quotes.
                if (k < html.size() && (html[k] == '"' || html[k] == '\'')) {
                    const char quote = html[k];
                    const auto close = html.find(quote, k + 1);
                    valueStart = k + 1;
                    valueEnd = close == std::string_view::npos ? html.size() : close + 1;
                    value = html.substr(valueStart, (close == std::string_view::npos ? html.size() : close) - valueStart);
                } else {
                    valueStart = k;
                    while (k < html.size() && !IsBlank(html[k]) && html[k] != '>') k += text::CharLength(html, k);
                    valueEnd = k;
                    value = html.substr(valueStart, k - valueStart);
                }
            }
            // A dropped attribute adds nothing, but the blank before it stays, so "<a onclick=x>"
            // becomes "<a >".
            if (attrName.starts_with("on") || attrName == "srcdoc" || attrName == "formaction") {
                // an event handler, or a document of its own: dropped
            } else if (valueStart != std::string_view::npos && RunsScript(value)) {
                // The attribute keeps its original spelling and gets "#": href="javascript:x"
                // becomes href="#".
                tag += std::string(html.substr(attrStart, j - attrStart)) + "=\"#\"";
            } else {
                tag += html.substr(attrStart, valueEnd - attrStart);
            }
            j = std::max(valueEnd, j);
        }
        if (script) {
            // The whole element goes, its content with it; an unclosed one
            // takes the rest of the text.
            i = closing ? (ended ? j : html.size()) : EndOfElement(html, j, name);
            if (i == std::string_view::npos) i = html.size();
            continue;
        }
        // Embedding tags are dropped whether opening or closing, and the names were lowered first,
        // so "IFRAME" matches too. An unended tag takes the rest of the text.
        if (!IsEmbedding(name)) out += tag;
        i = ended ? j : html.size();
    }
    return out;
}

std::string AnalysisPage(std::string_view analysis) {
    std::string page(analysis);
    page.append("\r\n").append(PageTail());
    return page;
}

std::string PickedNameFromStatus(std::string_view status) { return TextBetween(status, "//", "/##"); }

std::string CompanyScoringName(std::string_view picked) {
    ReplaceOptions once;
    once.count = 1;
    once.from = 1;
    // Only the first suffix is removed, so a name holding it twice keeps the second.
    return ReplaceSeveral(picked, {{kCompanySuffix, ""}}, once);
}

}  // namespace zu::naming
