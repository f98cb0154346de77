// libFuzzer target: the built-in naming service's endpoints on arbitrary
// request targets (raw GBK, %-escapes, UTF-8, broken bytes). Every target
// gets a reply; a refused one carries no reply marker.
#include <cstdint>
#include <random>
#include <string_view>

#include "naming/reply_reading.h"
#include "service/endpoints.h"
#include "service/run_memory.h"
#include "web/text.h"

namespace {
void Require(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One run memory for the whole session, as the service keeps one: it
    // stays within its caps whatever the queries.
    static zu::service::RunMemory memory;
    std::mt19937_64 rng(size);
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto reply = zu::service::Answer(target, "http://127.0.0.1:1", rng, memory);
    Require(memory.QueryCount() <= zu::service::RunMemory::Limits{}.queries);
    Require(reply.status >= 200 && reply.status < 600);
    if (reply.status != 200) Require(!zu::text::Contains(reply.body, zu::naming::kReplyMarker));
    return 0;
}
