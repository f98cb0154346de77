// The naming service's endpoints: the request target in, the reply out. Used
// by the HTTP server; callable without one.
#pragma once

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "service/chart.h"
#include "service/numerology.h"
#include "service/run_memory.h"

namespace zu::service {

struct EndpointReply {
    int status = 200;
    std::string body;  // GBK
};

// The query of a request target as key/value pairs. Values arrive as raw GBK
// bytes; %-escapes are decoded, and a value that is UTF-8 rather than GBK is
// converted to GBK.
std::map<std::string, std::string> ParseQuery(std::string_view target);
std::string DecodeQueryValue(std::string_view raw);

// Answers one GET. `selfBase` is this service's own address
// ("http://127.0.0.1:N"), which the scoring page names as its site; `memory`
// holds the runs of the last minutes, `now` is the time of the request. A
// request the service cannot answer gets a small page without any reply
// marker, so a client reads it as a failure.
EndpointReply Answer(std::string_view target, std::string_view selfBase, std::mt19937_64& rng, RunMemory& memory,
                     RunMemory::Clock::time_point now = RunMemory::Clock::now());

// The three endpoints, for tests and benchmarks.
EndpointReply ListEndpoint(const std::map<std::string, std::string>& query, std::mt19937_64& rng, RunMemory& memory,
                           RunMemory::Clock::time_point now = RunMemory::Clock::now());
EndpointReply CompanyEndpoint(const std::map<std::string, std::string>& query, std::mt19937_64& rng);
EndpointReply ScoringEndpoint(const std::map<std::string, std::string>& query, std::string_view selfBase,
                              const RunMemory& memory);

// What the analysis of a name knows beyond the name.
struct AnalysisContext {
    // The birth time the name was chosen for, or that the request told.
    std::optional<Pillars> birth;
    // The line a list gave the name from (nullptr: none); unset for a name no
    // list gave, whose line is looked up.
    std::optional<const PoetryPair*> source;
};

// The analysis of a name, as the scoring page shows it (GBK HTML): the
// characters with readings, strokes, elements and meanings, which of them are
// beyond the 3,500 most common characters, the grids and three talents, the
// line of poetry the name comes from, the score by its parts with a picture
// of them, and with a birth time the chart: the four pillars and the
// conventions they follow, the elements with the hidden stems, the strength of
// the day master and the favoured elements with the reason.
std::string NameAnalysis(std::string_view surname, std::string_view given, std::string_view selfBase,
                         const AnalysisContext& context = {});

// The picture of a score (an inline SVG drawn from rectangles and text, GBK):
// a bar for each part against what it can give and, with a chart, the weight
// of each element with the favoured ones marked.
std::string ScorePicture(const ScoreParts& parts, const Chart* chart);

}  // namespace zu::service
