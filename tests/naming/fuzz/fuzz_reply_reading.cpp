// libFuzzer target: reading what a naming service answers. A list reply, a
// company reply and a scoring reply of arbitrary bytes are read as the program
// reads them; names come out as pieces of the reply, never from outside it.
#include <cstdint>
#include <string>
#include <string_view>

#include "naming/page_texts.h"
#include "naming/reply_reading.h"
#include "naming/scoring_texts.h"
#include "web/text.h"

namespace {
void Require(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zu::naming;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    for (const bool three : {false, true}) {
        NameRules rules;
        rules.needsTwoParts = !three;
        rules.name = [three](const std::string& decoded) { return three ? decoded : zu::text::Left(decoded, 4); };
        std::string links;
        (void)ReadReply(reply, rules, [&](const std::string& name) { links += NameLink(name); });
        (void)ResultChecks(links);
    }
    const CompanyReply company = ReadCompanyReply(reply);
    for (const auto& name : company.names) Require(name.size() <= reply.size() + kCompanySuffix.size());
    const std::string analysis =
        AnalysisFromReply(reply, {"http://127.0.0.1:1", "http://127.0.0.1:1", "www.zuzivi.example"});
    (void)AnalysisPage(analysis);
    (void)PickedNameFromStatus(reply);
    (void)CompanyScoringName(reply);
    (void)SplitFullName(reply);
    return 0;
}
