// The output path that choosing a workbook suggests: the workbook path with
// the text after its last "." replaced by "xml" ("inv.2015.xlsx" -> "inv.2015.xml").
// The "." is searched in the whole path, folder names included; a path with no
// "." or only one at position 0 suggests nothing.
#pragma once

#include <optional>
#include <string>

namespace tuvo {

std::optional<std::string> DeriveOutputPath(const std::string& workbook_path);

}  // namespace tuvo
