// Fuzz target: a whole conversion run, as the window and the command line
// start it. The input is written to a file and converted through the file
// spreadsheet (which tells .xlsx from .xls by content) into an XML file; the
// run must end with a count or -1, with nothing thrown out of it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/convert_to_xml.h"
#include "engine/ui_port.h"
#include "spreadsheet/file_spreadsheet.h"

namespace {

class SilentUi : public tuvo::UserInterface {
 public:
  void ShowWarning(const tuvo::Warning&) override {}
  void Trace(const std::string&) override {}
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}
};

std::string TempPath(const char* suffix) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/tuvo-conversion-fuzz-" +
         std::to_string(getpid()) + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string workbook = TempPath(".workbook");
  static const std::string output = TempPath(".xml");
  std::FILE* file = std::fopen(workbook.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;
  SilentUi ui;
  const std::int32_t result =
      tuvo::ConvertToXml(workbook, output, ui, tuvo::FileSpreadsheetFactory());
  if (result < -1) std::abort();
  std::remove(workbook.c_str());
  std::remove(output.c_str());
  return 0;
}
