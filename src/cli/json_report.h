// The JSON of tuvo-cli, written with nlohmann-json: the one-line report of
// `convert --json`, and a stream for reports too long to hold (a check's
// findings, a sheet's cells), whose every value nlohmann-json writes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli {

// JSON values whose objects keep their members in the order written.
using Json = nlohmann::ordered_json;

// {"result": N, "messages": [...], "code": text or null, "detail": text or null,
//  "summary": text or null, "trace": [...], "workbook": text}: "messages" holds the
// warnings' texts, "code" and "detail" those of the last warning.
Json JsonReport(int result, const std::vector<Warning>& warnings,
                const std::optional<std::string>& summary, const std::vector<std::string>& trace,
                const std::string& workbook);

// `value` on one line; text that is not valid UTF-8 has U+FFFD in its place.
std::string JsonText(const Json& value);

// A JSON string literal for UTF-8 `text`; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// Writes one JSON value to `out` piece by piece: objects and arrays are
// opened and closed here, every key and value is written by nlohmann-json.
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out) {}
  void BeginObject();
  void BeginArray();
  void End();  // of the object or array opened last
  void Key(std::string_view key);
  void Value(const Json& value);

 private:
  void BeforeValue();
  std::ostream& out_;
  std::vector<bool> first_;   // per open object or array: nothing written in it yet
  std::vector<bool> object_;  // per open object or array: an object
  bool after_key_ = false;
};

}  // namespace tuvo::cli
