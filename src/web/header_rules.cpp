#include "web/header_rules.h"

#include <algorithm>
#include <vector>

#include "web/codecs.h"
#include "web/text.h"

namespace zu {
namespace fetch_rules {
namespace {

using text::Case;

constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; R4TNV; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";

// Length of a leading "http://" or "https://", in either case; 0 without one.
std::size_t SchemeLength(std::string_view address) {
    if (StartsWithNoCase(address, "https://")) return 8;
    if (StartsWithNoCase(address, "http://")) return 7;
    return 0;
}

// The port text after the host's last ":": its leading digits. No digits
// means the scheme's default port; a value above 65535 cannot be used.
int PortValue(std::string_view digits, int defaultPort) {
    long value = 0;
    std::size_t i = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        value = value * 10 + (digits[i] - '0');
        if (value > 65535) return -1;
    }
    return (i == 0 || value == 0) ? defaultPort : static_cast<int>(value);
}

std::string CookieName(std::string_view item) {
    const auto eq = item.find('=');
    return text::Trim(eq == std::string_view::npos ? item : item.substr(0, eq));
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           text::ToLowerAscii(text.substr(0, prefix.size())) == text::ToLowerAscii(prefix);
}

// Bytes that would break the request line (controls, the space, DEL) are
// percent-encoded; every other byte, GBK included, is sent as it is.
std::string RequestTarget(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    target.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) {
            target += '%';
            target += kHex[b >> 4];
            target += kHex[b & 0xF];
        } else {
            target += c;
        }
    }
    return target;
}

// The agent: the value of a "User-Agent:" line in the block (either case),
// trimmed, else the default one.
std::string UserAgentFrom(std::string_view block) {
    const long at = text::Find(block, "User-Agent:", 1, Case::Fold);
    if (at < 0) return std::string(kDefaultAgent);
    const long start = at + 11;
    const long end = text::Find(block, "\r\n", start);
    const long length = end > 0 ? end - start : static_cast<long>(block.size());
    return text::Trim(text::Mid(block, start, length));
}

// Adds the lines the block lacks, in this order; the searches match case
// exactly. The cookie line is added whenever there are cookies to send.
void CompleteHeaderBlock(std::string& block, std::string_view address, const std::string* cookies) {
    if (!text::Contains(block, "Referer:")) {
        block += block.empty() ? "Referer: " : "\r\nReferer: ";
        block += address;
    }
    if (!text::Contains(block, "Accept:")) block += "\r\nAccept: */*";
    if (!text::Contains(block, "Accept-Language:")) block += "\r\nAccept-Language: zh-cn";
    if (!text::Contains(block, "Content-Type:"))
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (cookies && !cookies->empty()) block += "\r\nCookie: " + *cookies;
}

HeaderReading ReadReplyHeaders(const std::string& raw) {
    HeaderReading r;
    for (const std::string& line : text::Split(raw, "\r\n")) {
        if (text::Contains(line, "Location:")) {
            const auto colon = line.find(':');
            r.redirect = text::Trim(std::string_view(line).substr(colon + 1));
            r.fromLocation = true;
        }
        if (text::Contains(line, "Set-Cookie")) {
            const long at = text::Find(line, "Set-Cookie:", 1, Case::Fold);
            if (at < 0) continue;
            const long start = at + 11;
            const long semicolon = text::Find(line, ";", start);
            const long length = semicolon > 0 ? semicolon - start : static_cast<long>(line.size());
            const std::string item = text::Trim(text::Mid(line, start, length));
            // An empty item would only put a stray "; " into the cookie text.
            if (!item.empty()) r.replyCookies += item + "; ";
        }
    }
    if (r.replyCookies.size() >= 2) r.replyCookies.resize(r.replyCookies.size() - 2);
    return r;
}

// The reply's cookies first, then each sent one whose name the reply did not
// set; items ending in "=deleted" are dropped and repeats removed. Both
// inputs are made space-free first, as the caller's variables are left.
std::string MergeCookies(const std::string& sent, const std::string& reply) {
    std::vector<std::string> merged;
    auto hasName = [&](const std::string& name) {
        return std::any_of(merged.begin(), merged.end(),
                           [&](const std::string& m) { return CookieName(m) == name; });
    };
    for (std::string& item : text::Split(reply, ";"))
        if (!item.empty()) merged.push_back(std::move(item));
    for (std::string& item : text::Split(sent, ";"))
        if (!item.empty() && !hasName(CookieName(item))) merged.push_back(std::move(item));

    std::vector<std::string> kept;
    for (std::string& item : merged) {
        if (item.ends_with("=deleted")) continue;
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
    }
    std::string joined;
    for (const std::string& item : kept) {
        if (!joined.empty()) joined += "; ";
        joined += item;
    }
    return joined;
}

}  // namespace fetch_rules

using text::Case;

AddressParts SplitAddress(std::string_view address) {
    AddressParts parts;
    std::string lower = text::ToLowerAscii(address);
    if (!lower.ends_with('/')) lower += '/';
    parts.secure = lower.starts_with("https://");
    std::string prefix = parts.secure ? "https://" : "http://";
    if (!parts.secure && !text::Contains(lower, prefix)) lower = prefix + lower;

    const std::string hostPart = TextBetween(lower, prefix, "/");
    const long colon = text::Find(hostPart, ":");
    parts.host = colon > 0 ? text::Left(hostPart, colon - 1) : hostPart;
    const int defaultPort = parts.secure ? 443 : 80;
    const long lastColon = text::FindLast(hostPart, ":");
    parts.port = lastColon > 0 ? fetch_rules::PortValue(std::string_view(hostPart).substr(lastColon), defaultPort)
                               : defaultPort;

    // The path starts at the first "/" after the host, looked for behind the
    // scheme so that a host such as "t" is not found inside "http".
    const long from = static_cast<long>(fetch_rules::SchemeLength(address)) + 1;
    const long at = text::Find(address, parts.host, from, Case::Fold);
    const long slash = at > 0 ? text::Find(address, "/", at) : -1;
    parts.path = slash > 0 ? std::string(address.substr(static_cast<std::size_t>(slash - 1))) : "/";
    return parts;
}

}  // namespace zu
