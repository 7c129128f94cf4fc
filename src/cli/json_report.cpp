/*
 * Builds the report of one conversion as a whole, and writes longer JSON piece by piece, with keys
 * and values passing through JsonText. JsonStream places commas and brackets itself, from two
 * stacks that grow and shrink together. The caller keeps the order: a Key before each value in an
 * object, and one End for each Begin.
 */
#include "cli/json_report.h"

namespace tuvo::cli {

std::string JsonText(const Json& value) {
  // Without the replace handler, dump throws on text that is not valid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonString(const std::string& text) { return JsonText(text); }

Json JsonReport(int result, const std::vector<Warning>& warnings,
                const std::optional<std::string>& summary, const std::vector<std::string>& trace,
                const std::string& workbook) {
  Json report = Json::object();
  report["result"] = result;
  Json texts = Json::array();
  for (const Warning& warning : warnings) texts.push_back(warning.text);
  report["messages"] = std::move(texts);
  report["code"] = warnings.empty() ? Json() : Json(warnings.back().code);
  report["detail"] = warnings.empty() ? Json() : Json(warnings.back().detail);
  report["summary"] = summary ? Json(*summary) : Json();
  report["trace"] = trace;
  report["workbook"] = workbook;
  return report;
}

void JsonStream::BeforeValue() {
  // Key has already placed the comma: in {"a":1,"b":2} it comes from Key("b"), not from the 2.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ << ',';
    first_.back() = false;
  }
}

void JsonStream::BeginObject() {
  BeforeValue();
  out_ << '{';
  first_.push_back(true);
  object_.push_back(true);
}

void JsonStream::BeginArray() {
  BeforeValue();
  out_ << '[';
  first_.push_back(true);
  object_.push_back(false);
}

void JsonStream::End() {
  // Something must still be open here, since back() on an empty vector is undefined.
  out_ << (object_.back() ? '}' : ']');
  first_.pop_back();
  object_.pop_back();
}

void JsonStream::Key(std::string_view key) {
  BeforeValue();
  out_ << JsonText(std::string(key)) << ':';
  after_key_ = true;
}

void JsonStream::Value(const Json& value) {
  BeforeValue();
  out_ << JsonText(value);
}

}  // namespace tuvo::cli
