/*
 * Builds the sentences shown after a conversion or a check, as UTF-8 strings in Chinese or
 * English. The functions keep no state: each puts its text together from its arguments, and Totals
 * also takes the wording of the invoice kind from its layout row. Header mismatches take the
 * longest path: HeaderDifferences asks DifferingCharacters to point at the characters that differ,
 * which splits both texts into code points, and Visible spells out blanks so that the reader can
 * see them.
 */
#include "engine/messages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/invoice_kind.h"
#include "engine/utf8.h"

namespace tuvo::messages {
namespace {

bool IsEnglish(Language language) { return language == Language::kEnglish; }

}  // namespace

// Takes no language: this text is Chinese whichever language the other messages use.
std::string Summary(int count, std::string_view output_path) {
  std::string text = "转换成功!\n共计转换" + std::to_string(count) + "张单据\n转换结果保存至：";
  text.append(output_path);
  return text;
}

std::string BatchTotal(Language language, int converted, int failed, int documents) {
  // The total is derived from the two counts, so a workbook must be counted in just one of them: 3
  // converted and 1 failed give 4.
  const std::string all = std::to_string(converted + failed);
  if (IsEnglish(language)) {
    return all + " workbook(s): " + std::to_string(converted) + " converted, " +
           std::to_string(failed) + " failed; " + std::to_string(documents) + " document(s) in all";
  }
  return "共" + all + "个表格：" + std::to_string(converted) + "个转换成功，" +
         std::to_string(failed) + "个失败；共计转换" + std::to_string(documents) + "张单据";
}

std::string OutputTakenInBatch(Language language, std::string_view output_path,
                               std::string_view earlier_workbook) {
  if (IsEnglish(language)) {
    return "Not converted: its XML file '" + std::string(output_path) +
           "' was already written from '" + std::string(earlier_workbook) +
           "' in this run. Convert it on its own with -o.";
  }
  return "未转换：它的XML文件“" + std::string(output_path) + "”在本次运行中已由“" +
         std::string(earlier_workbook) + "”写出。请用 -o 单独转换它。";
}

std::string Totals(Language language, const DocumentTotals& totals) {
  // Raises std::out_of_range when totals.kind has no row, so the kind must be set even if nothing
  // was added up.
  const TemplateLayout& layout = LayoutOf(totals.kind);
  const std::string invoices = std::to_string(totals.invoices);
  const std::string lines = std::to_string(totals.lines);
  const std::string amount = totals.amount.Text(2);
  const std::string tax = totals.tax.Text(2);
  const std::string left_out = std::to_string(totals.not_numbers);
  if (IsEnglish(language)) {
    std::string text = invoices + " invoice(s)";
    // Vehicle invoices have no lines and a null pointer here, so the line count is left out for
    // them.
    if (layout.lines != nullptr) {
      text += ", " + lines + " " + std::string(layout.lines->name.english) + " line(s)";
    }
    text += "; " + std::string(layout.amount_total.english) + " " + amount + ", taxes " + tax;
    if (totals.not_numbers > 0) text += " (" + left_out + " value(s) not numbers, left out)";
    return text;
  }
  std::string text = "共" + invoices + "张发票";
  if (layout.lines != nullptr)
    text += "、" + lines + "行" + std::string(layout.lines->name.chinese);
  text += "；" + std::string(layout.amount_total.chinese) + amount + "，税额合计" + tax;
  if (totals.not_numbers > 0) text += "（另有" + left_out + "个金额不是数字，未计入合计）";
  return text;
}

std::string CheckVerdict(Language language, bool convertible, std::int64_t problems,
                         std::int64_t advice) {
  // With thousands separators: "48,000".
  const auto counted = [](std::int64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right so that an inserted comma never shifts a position still to come:
    // "1234567" becomes "1234,567", then "1,234,567". Three digits or fewer stay as they are.
    // Counts must not be negative, as a minus sign would be taken for a digit.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  };
  const std::string p = counted(problems);
  const std::string a = counted(advice);
  if (IsEnglish(language)) {
    // The problem count appears only when the workbook cannot be converted; the advice count
    // appears either way.
    return (convertible ? "can be converted" : "cannot be converted: " + p + " problem(s)") +
           std::string(convertible ? " (" : ", ") + a + " piece(s) of advice" +
           (convertible ? ")" : "");
  }
  return convertible ? "可以转换（" + a + "条建议）" : "不能转换：" + p + "个问题，" + a + "条建议";
}

std::string HeaderDifferences(Language language, const std::vector<HeaderDifference>& differences) {
  std::string list;
  for (const HeaderDifference& difference : differences) {
    // Compares the text as read. The words Visible puts in for blanks would change the number of
    // characters and spoil the comparison by position.
    const std::string pointer =
        DifferingCharacters(language, difference.expected, difference.found);
    if (IsEnglish(language)) {
      if (!list.empty()) list += "; ";
      list += difference.cell + " should be '" + difference.expected + "' but holds '" +
              Visible(language, difference.found) + "'" + pointer;
    } else {
      if (!list.empty()) list += "；";
      list += difference.cell + "应为“" + difference.expected + "”，实际为“" +
              Visible(language, difference.found) + "”" + pointer;
    }
  }
  return list;
}

namespace {

// The code points of UTF-8 `text`, each with its bytes.
std::vector<std::string> CharactersOf(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE8 opens the three bytes E8 B4 A6 of "账". The bytes after
    // it are not checked.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off at the end of the text yields a shorter last piece, and i never passes
    // the end.
    length = std::min(length, text.size() - i);
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The code point of one UTF-8 character.
char32_t CodePointOf(const std::string& character) {
  // Expects one piece from CharactersOf, since the byte count picks the case and an empty string
  // would land in the four-byte one. E8 B4 A6 gives 0x8000 + 0xD00 + 0x26 = 0x8D26.
  const auto* p = reinterpret_cast<const unsigned char*>(character.data());
  switch (character.size()) {
    case 1:
      return p[0];
    case 2:
      return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    case 3:
      return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    default:
      return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
             (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
  }
}

// True when `a` and `b` are the full-width and half-width forms of one character.
bool WidthTwins(char32_t a, char32_t b) {
  if (a > b) std::swap(a, b);
  // Full-width forms lie 0xFEE0 above their ASCII twins: 0xFF08 "（" less 0xFEE0 is 0x28 "(". The
  // space pair 0x20 and 0x3000 does not follow that offset and is tested by itself.
  return (b >= 0xFF01 && b <= 0xFF5E && a == b - 0xFEE0) || (a == 0x20 && b == 0x3000);
}

}  // namespace

std::string DifferingCharacters(Language language, std::string_view expected,
                                std::string_view found) {
  const std::vector<std::string> want = CharactersOf(expected);
  const std::vector<std::string> have = CharactersOf(found);
  std::vector<std::string> unspaced;
  for (const std::string& character : have) {
    if (character != " " && character != "\u3000" && character != "\u00A0" && character != "\t")
      unspaced.push_back(character);
  }
  // Must come before the length test below, which would turn these texts away because extra spaces
  // make the lengths differ.
  if (unspaced.size() != have.size() && unspaced == want) {
    return IsEnglish(language) ? " (extra spaces)" : "（多了空格）";
  }
  // Positions can be compared only between texts of equal length; one missing character would
  // shift all that follow.
  if (want.size() != have.size() || want.empty()) return {};
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != have[i]) at.push_back(i);
  }
  if (at.empty() || at.size() > 2) return {};
  std::string pointer;
  for (const std::size_t i : at) {
    const bool twins = WidthTwins(CodePointOf(want[i]), CodePointOf(have[i]));
    // Used only for twins, where one form is ASCII and the other is 0x3000 or above, so this bound
    // tells which one is expected.
    const bool full = CodePointOf(want[i]) >= 0x3000;
    const std::string shown = Visible(language, have[i]);
    if (IsEnglish(language)) {
      pointer += pointer.empty() ? " (" : "; ";
      pointer += "its '" + shown + "' should be '" + want[i] + "'";
      if (twins) pointer += full ? ", the full-width form" : ", the half-width form";
    } else {
      pointer += pointer.empty() ? "（" : "；";
      pointer += "其中的“" + shown + "”应为“" + want[i] + "”";
      if (twins) pointer += full ? "（全角）" : "（半角）";
    }
  }
  return pointer + (IsEnglish(language) ? ")" : "）");
}

std::string Visible(Language language, std::string_view text) {
  if (text.empty()) return IsEnglish(language) ? "(empty)" : "(空)";
  const bool english = IsEnglish(language);
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      shown += english ? "[space]" : "[空格]";
    } else if (c == '\t') {
      shown += english ? "[tab]" : "[制表符]";
    } else if (c == '\n') {
      shown += english ? "[line break]" : "[换行]";
    } else if (text.substr(i, 3) == "\u3000") {  // full-width space
      shown += english ? "[full-width space]" : "[全角空格]";
      // U+3000 takes three bytes in UTF-8; the loop's own step covers the third.
      i += 2;
    } else if (text.substr(i, 2) == "\u00A0") {  // no-break space
      shown += english ? "[space]" : "[空格]";
      i += 1;
    } else {
      shown += c;
    }
  }
  return shown;
}

// The English text opens with a space because it is joined to a preceding sentence; the Chinese
// needs none.
std::string MoreProblems(Language language, int count) {
  if (IsEnglish(language)) {
    return " The workbook holds " + std::to_string(count) +
           " more problem(s): tuvo-cli check shows them all.";
  }
  return "另外还有" + std::to_string(count) + "个问题，用 tuvo-cli check 查看全部。";
}

std::string CheckStopped(Language language) {
  return IsEnglish(language) ? " The check stopped here: the rest of the workbook cannot be read."
                             : "检查到此为止：工作簿的其余部分无法读取。";
}

std::string OutputKept(Language language, bool in_place) {
  // An in-place write has already emptied the old file, so the reader must be told of the loss.
  if (in_place) {
    return IsEnglish(language)
               ? " The folder takes no new files, so the XML file was written in place and its "
                 "earlier content is lost."
               : "由于该文件夹不允许新建文件，XML文件是直接改写的，其原有内容已清空。";
  }
  return IsEnglish(language) ? " An earlier file of that name was left as it was."
                             : "原有的同名文件保持不变。";
}

}  // namespace tuvo::messages
