// The one-line JSON report of `tuvo-cli convert --json`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tuvo::cli {

// {"result": N, "messages": [...], "summary": text or null, "trace": [...]}
std::string JsonReport(int result, const std::vector<std::string>& messages,
                       const std::optional<std::string>& summary, const std::vector<std::string>& trace);

// A JSON string literal for UTF-8 `text`; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace tuvo::cli
