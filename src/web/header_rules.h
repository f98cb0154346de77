// The rules of the fetch that need no network: the address parts, the request
// target, the header block the request carries, and what the reply headers
// give back (the redirect, the cookies). Kept apart from the transfer so that
// they can be tested and fuzzed on their own.
#pragma once

#include <string>
#include <string_view>

#include "web/fetch.h"

namespace zu::fetch_rules {

// True when `text` begins with `prefix`, ASCII letters in either case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The path and query as they go into the request line: bytes that would break
// it (controls, the space, DEL) percent-encoded, every other byte as it is.
std::string RequestTarget(std::string_view path);

// The agent: the value of a "User-Agent:" line in the block (either case),
// trimmed, else the default one.
std::string UserAgentFrom(std::string_view block);

// Adds the Referer, Accept, Accept-Language and Content-Type lines the block
// lacks, in this order (the searches match case exactly), and a Cookie line
// whenever there are cookies to send.
void CompleteHeaderBlock(std::string& block, std::string_view address, const std::string* cookies);

// What the fetch reads from the raw reply headers: the last Location value
// (a Content-Location line counts too) and the Set-Cookie items, "a=1; b=2".
struct HeaderReading {
    std::string redirect;
    bool fromLocation = false;
    std::string replyCookies;
};
HeaderReading ReadReplyHeaders(const std::string& raw);

// The reply's cookies first, then each sent one whose name the reply did not
// set; items ending in "=deleted" are dropped and repeats removed. Both
// inputs are space-free.
std::string MergeCookies(const std::string& sent, const std::string& reply);

}  // namespace zu::fetch_rules
