// What a whole conversion of a workbook comes to, for comparing the twins of
// one workbook saved by different writers or in different formats: the exit
// code, what the command line printed (the workbook's path replaced by
// WORKBOOK, the output's by OUTPUT) and the document's bytes.
#pragma once

#include <sstream>
#include <string>

#include "cli/cli.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {

inline std::string ConversionOutcome(const std::string& workbook) {
  const ScratchDir out;
  const std::string output = out.File("out.xml");
  std::ostringstream stdout_text;
  std::ostringstream stderr_text;
  const int exit = cli::Run({"convert", workbook, "-o", output}, stdout_text, stderr_text,
                            FileSpreadsheetFactory());
  std::string printed = stdout_text.str() + stderr_text.str();
  for (const std::string* path : {&workbook, &output}) {
    const std::string name = path == &workbook ? "WORKBOOK" : "OUTPUT";
    for (std::size_t at = printed.find(*path); at != std::string::npos;
         at = printed.find(*path, at + name.size())) {
      printed.replace(at, path->size(), name);
    }
  }
  return "exit " + std::to_string(exit) + "\n" + printed + "document:\n" +
         ReadWholeFile(output).value_or("(none)");
}

}  // namespace tuvo::testing
