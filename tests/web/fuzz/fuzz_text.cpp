// libFuzzer target: the GBK text rules and the codecs on arbitrary bytes. They
// must never read or write outside their input, and their results must keep
// the rules' own promises (positions inside the text, pieces that are parts
// of it).
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cstdint>
#include <string>

#include "web/codecs.h"
#include "web/text.h"

namespace {
void Require(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zu;
    using zu::text::Case;
    FuzzedDataProvider in(data, size);
    const std::string piece = in.ConsumeRandomLengthString(16);
    const std::string other = in.ConsumeRandomLengthString(16);
    const long from = in.ConsumeIntegralInRange<long>(-4, 600);
    const long count = in.ConsumeIntegralInRange<long>(-4, 600);
    const Case cs = in.ConsumeBool() ? Case::Fold : Case::Exact;
    const std::string t = in.ConsumeRemainingBytesAsString();

    const long at = text::Find(t, piece, from, cs);
    Require(at == -1 || (at >= 1 && static_cast<std::size_t>(at - 1) + piece.size() <= t.size()));
    if (at > 0 && cs == Case::Exact) Require(t.compare(static_cast<std::size_t>(at - 1), piece.size(), piece) == 0);
    const long last = text::FindLast(t, piece, cs);
    Require(last == -1 || (last >= 1 && static_cast<std::size_t>(last - 1) + piece.size() <= t.size()));
    Require(text::Left(t, count).size() <= t.size());
    Require(text::Right(t, count).size() <= t.size());
    Require(text::Mid(t, from, count).size() <= t.size());
    std::size_t pieces = 0;
    for (const auto& p : text::Split(t, piece)) pieces += p.size();
    Require(pieces <= t.size());
    Require(text::Trim(t).size() <= t.size());
    Require(text::RemoveAllSpaces(t).size() <= t.size());
    Require(text::ToLowerAscii(t).size() == t.size());
    (void)text::Replace(t, piece, other, from, count, cs);

    const std::string between = TextBetween(t, piece, other, from, cs == Case::Exact);
    Require(between.size() <= t.size());
    ReplaceOptions options;
    if (count >= 0) options.count = count;
    options.from = from;
    (void)ReplaceSeveral(t, {{piece, other}, {other, piece}, {"#引号", "\""}}, options);
    (void)UnescapePercentU(t);
    (void)UnescapePercentU(t, piece);
    (void)Utf8ToGbk(t);
    const std::string utf8 = GbkToUtf8(t);
    // What came from GBK goes back to the same number of characters or fewer.
    Require(Utf8ToGbk(utf8).size() <= t.size() * 2 + 2);
    (void)ToGbk(ToQString(t));
    return 0;
}
