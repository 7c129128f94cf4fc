// Element and attribute names of OpenDocument parts as expat reports them
// with namespace processing: "namespace-uri|local-name".
#pragma once

#include <string_view>

namespace tuvo::ods {

inline constexpr char kSeparator = '|';
inline constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr std::string_view kConfigNs = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";

struct Name {
  std::string_view ns;
  std::string_view local;
  bool Is(std::string_view n, std::string_view l) const { return ns == n && local == l; }
};

inline Name Split(const char* name) {
  const std::string_view all(name);
  const std::size_t sep = all.rfind(kSeparator);
  if (sep == std::string_view::npos) return {{}, all};
  return {all.substr(0, sep), all.substr(sep + 1)};
}

// The value of attribute `local` in namespace `ns` (any namespace when `ns`
// is empty), or nullptr.
inline const char* Attribute(const char** attributes, std::string_view ns, std::string_view local) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const Name n = Split(attributes[i]);
    if (n.local == local && (ns.empty() || n.ns == ns)) return attributes[i + 1];
  }
  return nullptr;
}

}  // namespace tuvo::ods
