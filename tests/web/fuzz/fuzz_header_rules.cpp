// libFuzzer target: the fetch's rules that need no network, on arbitrary
// addresses, header blocks and reply headers: the address parts, the request
// target, the completed header block, the Location and Set-Cookie reading and
// the cookie merge.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "web/fetch.h"
#include "web/header_rules.h"
#include "web/text.h"

namespace {
void Require(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zu;
    FuzzedDataProvider in(data, size);
    const std::string address = in.ConsumeRandomLengthString(200);
    std::string block = in.ConsumeRandomLengthString(300);
    const std::string sent = in.ConsumeRandomLengthString(200);
    const std::string raw = in.ConsumeRemainingBytesAsString();

    const AddressParts parts = SplitAddress(address);
    Require(parts.port == -1 || (parts.port >= 1 && parts.port <= 65535));
    Require(!parts.path.empty());
    const std::string target = fetch_rules::RequestTarget(parts.path);
    for (const char c : target) Require(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);

    (void)fetch_rules::UserAgentFrom(block);
    const std::string before = block;
    fetch_rules::CompleteHeaderBlock(block, address, sent.empty() ? nullptr : &sent);
    Require(block.compare(0, before.size(), before) == 0);  // lines are only added
    Require(text::Contains(block, "Referer:") && text::Contains(block, "Accept:"));

    const fetch_rules::HeaderReading reading = fetch_rules::ReadReplyHeaders(raw);
    const std::string merged =
        fetch_rules::MergeCookies(text::RemoveAllSpaces(sent), text::RemoveAllSpaces(reading.replyCookies));
    Require(merged.size() <= sent.size() + reading.replyCookies.size() + 2 * (sent.size() + raw.size()) + 2);
    return 0;
}
