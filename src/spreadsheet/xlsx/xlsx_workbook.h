// The .xlsx/.xlsm reader behind the spreadsheet port. Finds the workbook
// through the package relationships, reads the workbook, styles and shared
// strings when it opens, and streams the active sheet row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/used_range.h"
#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

// Opens the Office Open XML workbook at `path` (a zip archive); descriptions
// name the file by `path`. kReference reads every part through libzip and
// expat only; the fast path (fast_path.h) gives the same results.
std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::string& path,
                                           const zip::PackageLimits& limits = zip::PackageLimits{},
                                           ReadPath read_path = ReadPath::kFast);

// Reads the workbook of a package already opened (by whoever told it apart
// from other zip packages).
std::unique_ptr<Workbook> OpenXlsxWorkbook(std::shared_ptr<zip::ZipPackage> package);

// Opens a workbook held in memory; the bytes must outlive the workbook and
// every sheet taken from it. `file_name` names it in descriptions.
std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(
    const void* data, std::size_t size, const std::string& file_name,
    const zip::PackageLimits& limits = zip::PackageLimits{}, ReadPath read_path = ReadPath::kFast);

// The used range of a sheet this reader made, rows and columns from 1 (all 0
// for an empty sheet); for tests and tools that need its columns, which the
// port does not give. nullopt for a sheet of any other reader.
using UsedRange = ::tuvo::UsedRange;
std::optional<UsedRange> UsedRangeOf(Worksheet& sheet);

}  // namespace tuvo::xlsx
