#include "cli/json_report.h"

#include <cstdio>

#include "engine/utf8.h"

namespace tuvo::cli {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (p[i] < 0x80) return 1;
  return DecodeUtf8Sequence(p + i, p + s.size()).length;
}

std::string JsonArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += JsonString(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      default:
        break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceLength(text, i);
    if (len == 0) {
      out += "\\ufffd";
      ++i;
    } else {
      out.append(text, i, len);
      i += len;
    }
  }
  return out + "\"";
}

std::string JsonReport(int result, const std::vector<Warning>& warnings,
                       const std::optional<std::string>& summary,
                       const std::vector<std::string>& trace) {
  std::vector<std::string> texts;
  for (const Warning& warning : warnings) texts.push_back(warning.text);
  const auto last_or_null = [&](std::string Warning::*field) {
    return warnings.empty() ? std::string("null") : JsonString(warnings.back().*field);
  };
  return "{\"result\": " + std::to_string(result) + ", \"messages\": " + JsonArray(texts) +
         ", \"code\": " + last_or_null(&Warning::code) +
         ", \"detail\": " + last_or_null(&Warning::detail) +
         ", \"summary\": " + (summary ? JsonString(*summary) : std::string("null")) +
         ", \"trace\": " + JsonArray(trace) + "}";
}

}  // namespace tuvo::cli
