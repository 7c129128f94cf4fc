// What a run says beside its warnings (engine/causes.h), shared by the window
// and the command line: the warning box's caption, the summary and totals of
// a conversion, the pieces of a detail (texts made visible, the characters two
// texts differ in, the end of a detail), a check's verdict and the lines of
// many workbooks converted at once. The window's own words are in
// dialog/dialog_words.h, the command line's in cli/cli_words.h. All texts are
// UTF-8 and are shown byte for byte as written here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document_totals.h"
#include "engine/ui_port.h"

namespace tuvo::messages {

inline constexpr std::string_view kWarningCaption = "警告!";

// "转换成功!\n共计转换%d张单据\n转换结果保存至：%s"
std::string Summary(int count, std::string_view output_path);

// "D4 should be '购方税号' but holds '税号'; ..." for each differing column,
// each with the characters it differs in (DifferingCharacters).
struct HeaderDifference {
  std::string cell;
  std::string expected;
  std::string found;  // as read; made visible here
};
std::string HeaderDifferences(Language language, const std::vector<HeaderDifference>& differences);

// `text` with invisible characters shown in words every font draws: a space
// as "[空格]"/"[space]", a full-width space as "[全角空格]", a tab as
// "[制表符]", a line feed as "[换行]"; an empty text as "(空)"/"(empty)".
std::string Visible(Language language, std::string_view text);

// Where `found` differs from `expected` in one or two characters of texts of
// one length: "（其中的“帐”应为“账”）", saying when the two are the full- and
// half-width forms of one character ("（全角）"). Empty otherwise.
std::string DifferingCharacters(Language language, std::string_view expected,
                                std::string_view found);

// Ends the detail of the problem a conversion stopped on: "另外还有4个问题，
// 用 tuvo-cli check 查看全部。" (`count` more problems).
std::string MoreProblems(Language language, int count);

// Ends the detail of a fault that ended a check: the rest cannot be read.
std::string CheckStopped(Language language);

// Added to the detail of a failure that came after the output file was
// opened over an existing file: that file was kept or, written in place,
// emptied.
std::string OutputKept(Language language, bool in_place);

// --- A check (the window and tuvo-cli check) ---

// The verdict on one workbook after its findings: whether a conversion would
// succeed, with the count of problems and of advice.
// The counts with thousands separators.
std::string CheckVerdict(Language language, bool convertible, std::int64_t problems,
                         std::int64_t advice);

// --- Many workbooks converted in one run (the window and tuvo-cli convert A B ...) ---

// The last line: how many workbooks were converted and failed, and the documents.
std::string BatchTotal(Language language, int converted, int failed, int documents);
// The workbook is not converted: an earlier workbook of the run wrote `output_path`.
std::string OutputTakenInBatch(Language language, std::string_view output_path,
                               std::string_view earlier_workbook);
// The totals of a written document, below the summary of a successful run
// (the window and the command line): "共3张发票、6行商品；金额合计54842.00，
// 税额合计3461.46", and how many amounts were left out for not being numbers.
std::string Totals(Language language, const DocumentTotals& totals);

}  // namespace tuvo::messages
