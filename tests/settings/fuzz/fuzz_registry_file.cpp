// libFuzzer target: the registry file parser on arbitrary bytes. A text it
// accepts must be written back in a form that reads back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/registry_file.h"

namespace {
void Require(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zu::registry;
    Data parsed;
    if (!Parse(std::string_view(reinterpret_cast<const char*>(data), size), parsed)) return 0;
    const std::string written = Serialize(parsed);
    Data again;
    Require(Parse(written, again));
    Require(Serialize(again) == written);
    return 0;
}
