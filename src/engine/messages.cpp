#include "engine/messages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/utf8.h"

namespace tuvo::messages {
namespace {

bool IsEnglish(Language language) { return language == Language::kEnglish; }

}  // namespace

std::string Summary(int count, std::string_view output_path) {
  std::string text = "转换成功!\n共计转换" + std::to_string(count) + "张单据\n转换结果保存至：";
  text.append(output_path);
  return text;
}

std::string BatchLine(Language language, std::string_view workbook, int count,
                      std::string_view output_path) {
  std::string line(workbook);
  if (count < 0) return line + (IsEnglish(language) ? ": not converted" : "：转换失败");
  if (IsEnglish(language)) {
    return line + ": " + std::to_string(count) + " document(s) converted into " +
           std::string(output_path);
  }
  return line + "：转换成功，共" + std::to_string(count) + "张单据，保存至" +
         std::string(output_path);
}

std::string BatchTotal(Language language, int converted, int failed, int documents) {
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

std::string MoreFindings(int problems, int advice) {
  std::string text;
  if (problems > 0) text = std::to_string(problems) + "个问题";
  if (advice > 0) text += (text.empty() ? "" : "、") + std::to_string(advice) + "条建议";
  return text.empty() ? text : "另外还有" + text;
}

std::string AdviceFound(int advice) {
  return "检查发现" + std::to_string(advice) + "条建议：开票软件可能拒收其中的发票";
}

std::string Totals(Language language, const DocumentTotals& totals) {
  const std::string invoices = std::to_string(totals.invoices);
  const std::string lines = std::to_string(totals.lines);
  const std::string amount = totals.amount.Text(2);
  const std::string tax = totals.tax.Text(2);
  const std::string left_out = std::to_string(totals.not_numbers);
  if (IsEnglish(language)) {
    std::string text = invoices + " invoice(s)";
    if (totals.kind == InvoiceKind::kVatInvoice) text += ", " + lines + " goods line(s)";
    if (totals.kind == InvoiceKind::kFreightInvoice) text += ", " + lines + " fee line(s)";
    text += totals.kind == InvoiceKind::kVehicleInvoice ? "; prices without tax " : "; amounts ";
    text += amount + ", taxes " + tax;
    if (totals.not_numbers > 0) text += " (" + left_out + " value(s) not numbers, left out)";
    return text;
  }
  std::string text = "共" + invoices + "张发票";
  if (totals.kind == InvoiceKind::kVatInvoice) text += "、" + lines + "行商品";
  if (totals.kind == InvoiceKind::kFreightInvoice) text += "、" + lines + "行费用";
  text += totals.kind == InvoiceKind::kVehicleInvoice ? "；不含税价合计" : "；金额合计";
  text += amount + "，税额合计" + tax;
  if (totals.not_numbers > 0) text += "（另有" + left_out + "个金额不是数字，未计入合计）";
  return text;
}

std::string ListNotSaved(std::string_view path, std::string_view cause) {
  return "无法保存“" + std::string(path) + "”：" + std::string(cause) + "。请另选保存位置。";
}

std::string GuideMissing(std::string_view path) {
  return "找不到使用说明“" + std::string(path) + "”。请从安装包或压缩包中重新取出程序文件夹。";
}

std::string TemplateWritten(std::string_view path) {
  return "空白模板已保存至：" + std::string(path);
}

std::string TemplateNotWritten(std::string_view path, std::string_view cause) {
  return "空白模板无法保存到“" + std::string(path) + "”：" + std::string(cause) +
         "。请另选保存位置。";
}

std::string BatchResult(int count, std::string_view output_name) {
  return "转换成功，共" + std::to_string(count) + "张单据，保存为" + std::string(output_name);
}

std::string OutputIsLink(Language language, std::string_view output_path) {
  if (IsEnglish(language)) {
    return "Not converted: its XML file '" + std::string(output_path) +
           "' is a symbolic link, which is not followed. Remove the link, or convert it on its "
           "own with -o.";
  }
  return "未转换：它的XML文件“" + std::string(output_path) +
         "”是一个符号链接，程序不会沿链接写入。请删除该链接，或用 -o 单独转换它。";
}

std::string WorkbookLinkLeavesFolder(Language language, std::string_view link,
                                     std::string_view folder) {
  if (IsEnglish(language)) {
    return "Not converted: '" + std::string(link) + "' is a symbolic link to a file outside '" +
           std::string(folder) + "'. Name it on the command line to convert it.";
  }
  return "未转换：“" + std::string(link) + "”是指向文件夹“" + std::string(folder) +
         "”以外文件的符号链接。如需转换，请在命令行中直接写出它。";
}

std::string Interrupted(Language language) {
  if (IsEnglish(language)) {
    return "tuvo-cli: interrupted: the conversion did not finish; no XML file was written and an "
           "existing one was left as it was.";
  }
  return "tuvo-cli: 已中断：转换没有完成，没有写出XML文件，原有的文件保持原样。";
}

std::string ColumnNote(bool required, int limit, ColumnRole role) {
  std::string note = required ? "必填：每张发票的第一行都要填写。" : "选填。";
  if (limit > 0) {
    note += "最多" + std::to_string(limit) + "个字节（一个汉字占两个字节）。";
  }
  switch (role) {
    case ColumnRole::kTaxNumber:
      note += "按文本填写纳税人识别号（统一社会信用代码为18位），不要输入成数字。";
      break;
    case ColumnRole::kCode:
      note += "按文本填写，开头的0会保留。";
      break;
    case ColumnRole::kUnitPrice:
    case ColumnRole::kQuantity:
    case ColumnRole::kMoney:
      note += "只填数字，不带单位、货币符号或千位分隔符。";
      break;
    case ColumnRole::kAmount:
      note += "只填数字，应等于单价×数量（误差不超过0.01）。";
      break;
    case ColumnRole::kRate:
      note += "填写0到1之间的小数，例如13%写作0.13。";
      break;
    case ColumnRole::kText:
      break;
  }
  return note;
}

std::string_view FindingLabel(Language language, bool advice) {
  if (IsEnglish(language)) return advice ? "advice" : "problem";
  return advice ? "建议" : "问题";
}

std::string CheckVerdict(Language language, bool convertible, std::int64_t problems,
                         std::int64_t advice) {
  // With thousands separators: "48,000".
  const auto counted = [](std::int64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  };
  const std::string p = counted(problems);
  const std::string a = counted(advice);
  if (IsEnglish(language)) {
    return (convertible ? "can be converted" : "cannot be converted: " + p + " problem(s)") +
           std::string(convertible ? " (" : ", ") + a + " piece(s) of advice" +
           (convertible ? ")" : "");
  }
  return convertible ? "可以转换（" + a + "条建议）" : "不能转换：" + p + "个问题，" + a + "条建议";
}

std::string HeaderDifferences(Language language, const std::vector<HeaderDifference>& differences) {
  std::string list;
  for (const HeaderDifference& difference : differences) {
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
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - i);
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The code point of one UTF-8 character.
char32_t CodePointOf(const std::string& character) {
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
  if (unspaced.size() != have.size() && unspaced == want) {
    return IsEnglish(language) ? " (extra spaces)" : "（多了空格）";
  }
  if (want.size() != have.size() || want.empty()) return {};
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != have[i]) at.push_back(i);
  }
  if (at.empty() || at.size() > 2) return {};
  std::string pointer;
  for (const std::size_t i : at) {
    const bool twins = WidthTwins(CodePointOf(want[i]), CodePointOf(have[i]));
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
