/*
 * Holds the entries of a finished batch and derives the result table's texts and total from them.
 * The sign of an entry's `documents` tells success from failure. The spreadsheet factory is kept
 * so that a row's workbook can be checked again when its problem list is asked for.
 */
#include "dialog/batch_result.h"

#include <utility>

#include "dialog/dialog_words.h"
#include "engine/messages.h"

namespace tuvo::dialog {
namespace {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

BatchResult::BatchResult(std::vector<BatchEntry> entries, SpreadsheetFactory spreadsheet)
    : entries_(std::move(entries)), spreadsheet_(std::move(spreadsheet)) {}

std::string BatchResult::Total() const {
  int converted = 0;
  int documents = 0;
  for (const BatchEntry& e : entries_) {
    // A failed entry's -1 must not enter the sum: entries of 3, -1 and 4 documents give 2
    // converted, 1 failed and 7 documents.
    if (e.documents < 0) continue;
    ++converted;
    documents += e.documents;
  }
  return messages::BatchTotal(Language::kChinese, converted, rows() - converted, documents);
}

std::string BatchResult::ColumnTitle(int column) {
  return std::string(column == kWorkbook ? words::kBatchWorkbookColumn : words::kBatchResultColumn);
}

std::string BatchResult::Text(int row, int column) const {
  const BatchEntry& e = entry(row);
  // The output lies beside its workbook: the names say it all.
  if (column == kWorkbook) return NameOf(e.workbook);
  std::string text =
      e.documents >= 0 ? words::BatchResult(e.documents, NameOf(e.output)) : e.warning;
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

ProblemList BatchResult::ListOf(int row) const {
  return ProblemList(CheckFindings(entry(row).workbook, spreadsheet_), spreadsheet_);
}

}  // namespace tuvo::dialog
