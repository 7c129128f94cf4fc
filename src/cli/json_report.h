// The one-line JSON report of `tuvo-cli convert --json`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli {

// {"result": N, "messages": [...], "code": text or null, "detail": text or null,
//  "summary": text or null, "trace": [...]}: "messages" holds the warnings'
// texts, "code" and "detail" those of the last warning.
std::string JsonReport(int result, const std::vector<Warning>& warnings,
                       const std::optional<std::string>& summary,
                       const std::vector<std::string>& trace);

// A JSON string literal for UTF-8 `text`; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace tuvo::cli
