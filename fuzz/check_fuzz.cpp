// Fuzz target: a check of a workbook (tuvo-cli check), over any file the
// readers take by content (.xlsx, .xls, .ods, XML Spreadsheet 2003). The
// check must end and hold to its contract: a workbook it says would convert
// has no problem among its findings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/convert_to_xml.h"
#include "spreadsheet/file_spreadsheet.h"

namespace {

class CountingUi : public tuvo::UserInterface {
 public:
  void ShowWarning(const tuvo::Warning&) override { ++problems; }
  void ShowAdvice(const tuvo::Warning&) override { ++advice; }
  tuvo::Language language() const override { return tuvo::Language::kChinese; }
  void Trace(const std::string&) override {}
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}
  long problems = 0;
  long advice = 0;
};

std::string ScratchFile() { return "/tmp/tuvo-check-fuzz-" + std::to_string(::getpid()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CountingUi ui;
  const std::int32_t documents = tuvo::CheckWorkbook(path, ui, tuvo::FileSpreadsheetFactory());
  if (documents < -1 || (documents >= 0 && ui.problems > 0)) std::abort();
  std::remove(path.c_str());
  return 0;
}
