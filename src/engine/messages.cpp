#include "engine/messages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/utf8.h"

namespace tuvo::messages {
namespace {

struct DetailText {
  std::string_view key;
  std::string_view chinese;
  std::string_view english;
};

constexpr std::string_view kReSave = "请在表格软件中打开它，另存为“Excel工作簿(*.xlsx)”后再转换。";
constexpr std::string_view kReSaveEnglish =
    "Open it in a spreadsheet program, save it as an Excel workbook (.xlsx) and convert that.";

// Every detail text. {file} and the other names are filled from DetailFacts.
constexpr DetailText kDetails[] = {
    // The template.
    {"unknown-title",
     "文件“{file}”的当前工作表“{sheet}”中，A1单元格的内容是“{found}”，不是模板标题。A1应为"
     "{titles}之一，不能有多余的空格。"
     "请确认选择了正确的表格，并在保存前把要转换的工作表设为当前工作表。",
     "In '{file}', cell A1 of the active sheet '{sheet}' holds '{found}', which is not a template "
     "title. A1 must hold {titles}, with no "
     "extra spaces. Check that this is the right workbook and that the sheet to convert was the "
     "active one when it was saved."},
    // ... when another sheet holds a title in its A1.
    {"unknown-title.other-sheet",
     "文件“{file}”的当前工作表“{sheet}”中，A1单元格的内容是“{found}”，不是模板标题。"
     "工作表“{other_sheet}”的A1是“{title}”：请选中该工作表后保存，再转换。",
     "In '{file}', cell A1 of the active sheet '{sheet}' holds '{found}', which is not a template "
     "title. Cell A1 of sheet '{other_sheet}' holds '{title}': select that sheet, save the "
     "workbook and convert it again."},
    {"header-mismatch",
     "文件“{file}”工作表“{sheet}”第{row}行的表头与“{title}”模板不一致：{list}。请按模板改正表头。",
     "In '{file}', sheet '{sheet}', the header in row {row} differs from the {title} template: "
     "{list}. Correct the header to match the template."},
    {"no-invoice-rows",
     "文件“{file}”工作表“{sheet}”只有标题和表头，没有发票数据：“{title}”模板的发票数据应从第{row}"
     "行开始填写。",
     "'{file}', sheet '{sheet}', holds the title and the header but no invoice rows: the data of "
     "the {title} template starts in row {row}."},
    {"field-too-long",
     "{cell}单元格（“{header}”）的内容有{bytes}个字节，超过了该列的上限{limit}个字节（一个汉字占"
     "两个字节，&、<、>、引号转义后占4到6个字节）。请缩短该单元格的内容。",
     "Cell {cell} ({header}) takes {bytes} bytes, more than the column's limit of {limit} (a "
     "Chinese character takes two bytes; &, <, > and quotes take 4 to 6 once escaped). Shorten "
     "the cell's text."},
    {"name-missing",
     "{cell}单元格（“{header}”）为空，但同一行的{other_cell}（“{other_header}”）已填写。每张发票的"
     "第一行必须填写“{header}”；同一张发票的明细行须将“{header}”和“{other_header}”都留空。",
     "Cell {cell} ({header}) is empty while {other_cell} ({other_header}) in the same row is "
     "filled. The first row of every invoice needs a {header}; the further detail rows of an "
     "invoice leave both {header} and {other_header} empty."},
    {"name-missing.first-row",
     "{cell}单元格（“{header}”）为空。第{row}行是第一张发票的第一行，必须填写“{header}”。",
     "Cell {cell} ({header}) is empty. Row {row} is the first row of the first invoice and needs "
     "a {header}."},
    {"name-missing.every-row",
     "{cell}单元格（“{header}”）为空。每一行是一张发票，都必须填写“{header}”。",
     "Cell {cell} ({header}) is empty. Every row is one invoice and needs a {header}."},
    {"cell-value",
     "{cell}单元格（“{header}”）的值是错误值{found}，无法转换。请改正该单元格的公式或内容，保存后再"
     "转换。",
     "Cell {cell} ({header}) holds the error value {found}, which cannot be converted. Correct the "
     "cell's formula or value, save, and convert again."},
    {"cell-value.formula",
     "{cell}单元格（“{header}”）的公式{found}没有保存计算结果，本程序也不能代为计算。请在表格软件中"
     "打开并保存后再转换。",
     "Cell {cell} ({header}) holds the formula {found}, saved without its result, which this "
     "program cannot compute. Open and save the workbook in a spreadsheet program, then convert "
     "again."},
    {"cell-value.unknown",
     "{cell}单元格（“{header}”）的值无法转换为文本（例如没有保存计算结果的公式）。请在表格软件中"
     "打开并保存后再转换。",
     "The value of cell {cell} ({header}) cannot be turned into text (a formula saved without its "
     "result, for example). Open and save the workbook in a spreadsheet program, then convert "
     "again."},
    // The workbook file.
    {"workbook-missing", "找不到文件“{file}”。请确认文件名和所在文件夹，或重新选择表格文件。",
     "The file '{file}' does not exist. Check its name and folder, or choose the workbook again."},
    {"workbook-no-permission",
     "没有读取文件“{file}”的权限。请检查文件权限，或把它复制到自己的文件夹后再转换。",
     "You are not allowed to read '{file}'. Check its permissions, or copy it into a folder of "
     "your own and convert the copy."},
    {"workbook-is-folder", "“{file}”是一个文件夹，不是表格文件。请选择文件夹中的表格文件。",
     "'{file}' is a folder, not a workbook. Choose the workbook file inside it."},
    {"workbook-not-a-file",
     "“{file}”不是普通文件（而是管道、设备或套接字），不能作为表格读取。请选择一个表格文件。",
     "'{file}' is not a regular file (it is a pipe, a device or a socket) and cannot be read as a "
     "workbook. Choose a workbook file."},
    {"workbook-unreadable",
     "无法读取文件“{file}”。请确认文件所在的磁盘可以访问、文件没有被其他程序锁定。",
     "'{file}' could not be read. Check that its disk is reachable and that no other program "
     "locks it."},
    {"not-a-workbook.empty",
     "文件“{file}”是空文件（0字节），不是表格。请选择填好模板的Excel工作簿。",
     "'{file}' is empty (0 bytes), not a workbook. Choose the Excel workbook that holds the filled "
     "template."},
    {"not-a-workbook.text", "文件“{file}”是纯文本或CSV文件，不是Excel工作簿。{resave}",
     "'{file}' is plain text or CSV, not an Excel workbook. {resave}"},
    {"not-a-workbook.html",
     "文件“{file}”是网页（HTML）文件，不是Excel工作簿（有些系统导出的“.xls”文件其实是网页）。"
     "{resave}",
     "'{file}' is a web page (HTML), not an Excel workbook (some systems export web pages named "
     ".xls). {resave}"},
    {"not-a-workbook.pdf", "文件“{file}”是PDF文档，不是表格。请选择填好模板的Excel工作簿。",
     "'{file}' is a PDF document, not a workbook. Choose the Excel workbook that holds the filled "
     "template."},
    {"not-a-workbook.zip",
     "文件“{file}”是压缩包（zip），但其中没有Excel工作簿。如果它是压缩的文件，请先解压，再选择其中"
     "的.xlsx文件；如果它是其他办公软件的文档，{resave}",
     "'{file}' is a zip archive that holds no Excel workbook. If it is an archive, unpack it and "
     "choose the .xlsx file inside; if it is another office program's document: {resave}"},
    {"not-a-workbook",
     "文件“{file}”不是Excel工作簿（.xlsx、.xlsm或.xls）。请选择填好模板的Excel工作簿。",
     "'{file}' is not an Excel workbook (.xlsx, .xlsm or .xls). Choose the Excel workbook that "
     "holds the filled template."},
    {"workbook-encrypted",
     "文件“{file}”设有打开密码，无法读取。请在表格软件中打开它，取消密码后另存，再转换。",
     "'{file}' is protected by a password and cannot be read. Open it in a spreadsheet program, "
     "remove the password, save it and convert it again."},
    {"workbook-too-old", "文件“{file}”是Excel 5.0以前的旧格式（{found}），无法读取。{resave}",
     "'{file}' is in a format older than Excel 5.0 ({found}) and cannot be read. {resave}"},
    {"workbook-unsupported", "文件“{file}”使用了本程序不能读取的格式或功能。{resave}",
     "'{file}' uses a format or feature that this program cannot read. {resave}"},
    {"workbook-damaged",
     "文件“{file}"
     "”已损坏或不完整，无法读取（可能在下载或复制时中断）。请重新获取该文件，或在表格软件"
     "中打开并另存为新文件后再转换。",
     "'{file}' is damaged or incomplete and cannot be read (a download or copy may have been cut "
     "short). Get the file again, or open it in a spreadsheet program, save it as a new file and "
     "convert that."},
    {"workbook-too-large",
     "文件“{file}”超出了本程序为防范损坏或恶意文件而设的读取上限。请确认文件来源；正常的表格请在"
     "表格软件中另存为新文件后再试。",
     "'{file}' goes beyond the limits this program sets against damaged or hostile files. Check "
     "where the file came from; a genuine workbook can be saved as a new file in a spreadsheet "
     "program and tried again."},
    {"not-a-worksheet",
     "文件“{file}”的当前工作表“{sheet}”不是普通工作表（可能是图表或宏表）。请把含发票数据的工作表"
     "设为当前工作表，保存后再转换。",
     "The active sheet '{sheet}' of '{file}' is not a worksheet (a chart or macro sheet, perhaps). "
     "Make the sheet with the invoice data the active one, save, and convert again."},
    {"internal-error",
     "程序内部出错，转换未完成。请重试；如果仍然出错，请把此信息和表格文件交给技术支持。",
     "An internal error stopped the conversion. Try again; if it happens again, give this message "
     "and the workbook to support."},
    // The output file.
    {"output-folder-missing", "无法保存XML文件“{output}”：文件夹“{folder}”不存在。请另选保存位置。",
     "The XML file '{output}' cannot be saved: the folder '{folder}' does not exist. Choose "
     "another place to save it."},
    {"output-no-permission",
     "没有在“{folder}”中保存XML文件“{output}”的权限。请另选一个自己有权限的文件夹。",
     "You are not allowed to save the XML file '{output}' in '{folder}'. Choose a folder of your "
     "own."},
    {"output-disk-full",
     "磁盘空间已满或达到文件大小上限，XML文件“{output}”没有写完。请腾出磁盘空间或另选保存位置后"
     "重试。",
     "The disk is full or a file-size limit was reached before the XML file '{output}' was "
     "complete. Free some space or choose another place, then try again."},
    {"output-is-folder", "“{output}”是一个文件夹。请为XML文件另选一个文件名。",
     "'{output}' is a folder. Choose a file name for the XML file."},
    {"output-is-workbook",
     "XML文件“{output}”与要转换的表格是同一个文件；为保护表格，没有做任何改动。请为XML文件另选一个"
     "文件名。",
     "The XML file '{output}' is the workbook being converted; to protect the workbook nothing was "
     "changed. Choose another name for the XML file."},
    {"output-no-reader", "“{output}”是一个没有读取方的管道，无法写入。请另选保存位置。",
     "'{output}' is a pipe that nobody reads, so nothing can be written to it. Choose another "
     "place to save the XML file."},
    {"output-read-only",
     "XML文件“{output}”是只读文件，没有被改动。请去掉它的只读属性（在文件的“属性”中取消“只读”），"
     "或另选一个文件名。",
     "The XML file '{output}' is read-only and was left as it was. Clear its read-only attribute "
     "(in the file's properties), or choose another name."},
    {"output-in-use",
     "XML文件“{output}”被其他程序打开，无法替换，原文件没有被改动。请关闭正在使用它的开票软件或"
     "编辑器后重试，或另选一个文件名。",
     "The XML file '{output}' is open in another program and cannot be replaced; it was left as "
     "it was. Close the tax software or editor that holds it and try again, or choose another "
     "name."},
    {"output-reserved-name",
     "XML文件“{output}”无法保存：“{found}”是Windows保留的设备名（CON、PRN、AUX、NUL、COM1至COM9、"
     "LPT1至LPT9，带不带扩展名都一样），不能用作文件名或文件夹名。请换一个名称，例如在前面加上"
     "“发票_”。",
     "The XML file '{output}' cannot be saved: '{found}' is a device name that Windows reserves "
     "(CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension), so no file "
     "or folder can have it. Choose another name, for example with 'invoices_' in front."},
    {"output-forbidden-character",
     "XML文件“{output}”无法保存：路径中的字符“{found}”不能用在Windows的文件名或文件夹名中（不能"
     "使用的字符有 \\ / : * ? \" < > | 以及控制字符）。请删去或换掉这个字符。",
     "The XML file '{output}' cannot be saved: the character '{found}' cannot be used in a "
     "Windows file or folder name (nor can \\ / : * ? \" < > | or control characters). Remove or "
     "replace it."},
    {"output-forbidden-character.name-end",
     "XML文件“{output}”无法保存：名称“{found}”以空格或句点结尾，Windows会去掉它们，保存下来的文件"
     "就不是这个名称。请删去名称末尾的空格或句点。",
     "The XML file '{output}' cannot be saved: the name '{found}' ends in a space or '.', which "
     "Windows drops, so the file saved would have another name. Remove the space or '.' at the "
     "end."},
    {"output-failed", "XML文件“{output}”无法写入。请另选保存位置后重试。",
     "The XML file '{output}' could not be written. Choose another place to save it and try "
     "again."},
    // Findings of a check that change what the tax software receives.
    {"header-mismatch.column",
     "{cell}应为“{expected}”，实际为“{found}”{pointer}。请按模板改正这个表头。",
     "{cell} should be '{expected}' but holds '{found}'{pointer}. Correct this header to match "
     "the template."},
    {"header-mismatch.extra",
     "{column}列“{found}”是多出的一列：去掉它以后，其余表头都与“{title}”模板一致。请删除整个{"
     "column}列"
     "（表头连同数据），或把它移到模板的最后一列之后。",
     "Column {column} ('{found}') is an extra column: without it every other header matches the "
     "{title} template. Delete the whole column {column} (header and data), or move it after the "
     "template's last column."},
    {"header-mismatch.missing",
     "缺少“{expected}”一列：它应在{column}列，从{cell}"
     "起的表头都向左移了一列，补上它以后其余表头都与"
     "“{title}”模板一致。请在{column}列前插入一列，填上表头“{expected}”和每行的数据。",
     "The column '{expected}' is missing: it belongs in column {column}, and the headers from "
     "{cell} on have moved one column left; with it put back every other header matches the "
     "{title} template. Insert a column before column {column} with the header '{expected}' and "
     "each row's data."},
    {"header-mismatch.swapped",
     "{cell}和{other_cell}两列的次序颠倒了：{cell}是“{found}”，{other_cell}是“{expected}”，"
     "交换后其余表头都与“{title}”模板一致。请把这两列（表头连同数据）换回模板的次序。",
     "Columns {cell} and {other_cell} are in the wrong order: {cell} holds '{found}' and "
     "{other_cell} '{expected}'; swapped back, every other header matches the {title} template. "
     "Swap the two columns (headers and data) back into the template's order."},
    {"empty-rows.goods",
     "第{row}行到第{last_row}行（共{count}行）是只设置了格式、没有内容的空行，转换后会变成{count}"
     "个空的"
     "商品行，开票软件会拒收或开出错误的发票。请选中这些整行并删除（不要只清除内容）。",
     "Rows {row} to {last_row} ({count} rows) are formatted but empty: they become {count} empty "
     "goods lines, which the tax software rejects or turns into wrong invoices. Select these "
     "whole rows and delete them (clearing their contents is not enough)."},
    {"empty-rows.fees",
     "第{row}行到第{last_row}行（共{count}行）是只设置了格式、没有内容的空行，转换后会变成{count}"
     "个空的"
     "费用行，开票软件会拒收或开出错误的发票。请选中这些整行并删除（不要只清除内容）。",
     "Rows {row} to {last_row} ({count} rows) are formatted but empty: they become {count} empty "
     "fee lines, which the tax software rejects or turns into wrong invoices. Select these whole "
     "rows and delete them (clearing their contents is not enough)."},
    {"empty-rows.invoices",
     "第{row}行到第{last_row}行（共{count}"
     "行）是只设置了格式、没有内容的空行，每一行都被当作一张没有"
     "“{header}”的发票，转换无法进行。请选中这些整行并删除（不要只清除内容）。",
     "Rows {row} to {last_row} ({count} rows) are formatted but empty: each is taken for an "
     "invoice without a {header}, and the conversion cannot go on. Select these whole rows and "
     "delete them (clearing their contents is not enough)."},
    {"repeated-buyer",
     "{cell}（“{header}”）填写了名称，而且{other_cell}的单据号“{found}”与上一张发票（第{row}"
     "行）相同："
     "转换后会多出一张发票，原来的一张发票被分成两张。如果这一行是第{row}行那张发票的明细行，请清空"
     "{cell}和它右边的税号（或证件号）。",
     "{cell} ({header}) holds a name and the document number '{found}' in {other_cell} is the "
     "same as the invoice above (row {row}): the conversion makes an extra invoice and splits that "
     "one in two. If this row is a detail row of the invoice in row {row}, clear {cell} and the "
     "tax or ID number right of it."},
    {"no-goods-line.goods",
     "第{row}行是一张发票，但它的商品列（{cell}起）全是空的：转换后这张发票的第一个商品行是空的。"
     "请把这张发票的第一个商品填在发票所在的这一行。",
     "Row {row} is an invoice, but its goods columns (from {cell}) are all empty: the invoice's "
     "first goods line comes out empty. Put the invoice's first goods on the invoice's own row."},
    {"no-goods-line.fees",
     "第{row}行是一张发票，但它的费用列（{cell}起）全是空的：转换后这张发票的第一个费用行是空的。"
     "请把这张发票的第一项费用填在发票所在的这一行。",
     "Row {row} is an invoice, but its fee columns (from {cell}) are all empty: the invoice's "
     "first fee line comes out empty. Put the invoice's first fee on the invoice's own row."},
    {"duplicate-document-number",
     "{cell}（“{header}”）的单据号“{found}”与第{row}行的发票相同。开票软件按单据号区分发票，重复的"
     "单据号会被拒收或覆盖前一张。请给每张发票一个不同的单据号。",
     "The document number '{found}' in {cell} ({header}) is the same as that of the invoice in "
     "row {row}. The tax software tells invoices apart by this number and rejects or overwrites a "
     "repeated one. Give every invoice a number of its own."},
    // Advice of a check: let through by a conversion, likely rejected later.
    {"credit-code-check",
     "{cell}单元格（“{header}”）的“{found}”有18位，按统一社会信用代码（GB "
     "32100-2015）计算，最后一位"
     "校验位应为“{expected}”。请向对方核对号码：开票软件或税务机关很可能拒收错误的号码。",
     "Cell {cell} ({header}) holds '{found}', 18 characters; as a unified social credit code (GB "
     "32100-2015) its last character should be '{expected}'. Check the number with the buyer: the "
     "tax software or the tax office will likely reject a wrong one."},
    {"credit-code-characters",
     "{cell}单元格（“{header}”）的“{found}”有18位，但含有统一社会信用代码不使用的字符（只使用数字和"
     "除I、O、Z、S、V以外的大写字母）。请核对号码。",
     "Cell {cell} ({header}) holds '{found}', 18 characters, but a unified social credit code "
     "uses only digits and the capitals other than I, O, Z, S and V. Check the number."},
    {"stored-as-number",
     "{cell}单元格（“{header}”）是数字{found}"
     "，应为文本：以数字保存的长号码会变成科学计数法或丢失末几"
     "位，开头的0也会丢失。请把该列设为“文本”格式，再重新输入号码。",
     "Cell {cell} ({header}) is the number {found} and should be text: a long number stored as a "
     "number turns into E+ notation or loses its last digits, and leading zeros are lost. Format "
     "the column as Text and type the number again."},
    {"amount-differs",
     "{cell}单元格（“{header}”）的金额是{found}，而同一行的单价×数量为{expected}，相差超过0.01。"
     "请核对单价、数量和金额。",
     "Cell {cell} ({header}) holds the amount {found}, while unit price × quantity of the same "
     "row gives {expected}: they differ by more than 0.01. Check the price, quantity and amount."},
    {"rate-out-of-range",
     "{cell}单元格（“{header}”）的税率是“{found}”，不在0到1之间。税率应写成小数，例如13%写作0.13。",
     "Cell {cell} ({header}) holds the rate '{found}', which is not between 0 and 1. Write a rate "
     "as a decimal: 13% as 0.13."},
    {"not-a-number",
     "{cell}单元格（“{header}”）的内容“{found}”不是数字。该列只应填写数字（不带单位、货币符号、"
     "千位分隔符或百分号）。",
     "Cell {cell} ({header}) holds '{found}', which is not a number. The column takes plain "
     "numbers (no units, currency signs, thousands separators or percent signs)."},
    {"not-in-gbk",
     "{cell}单元格（“{header}”）中的“{expected}”无法用GBK编码保存，XML文件中会变成“?”。请删去它，"
     "或换成常用字。",
     "Cell {cell} ({header}) holds '{expected}', which GBK (code page 936) cannot hold: the XML "
     "file carries '?' in its place. Remove it or use a common character."},
};

// The first line of each piece of advice; {row} and {column} are filled in.
constexpr std::pair<std::string_view, std::string_view> kAdviceTexts[] = {
    {"credit-code-check", "表格第{row}行第{column}列的纳税人识别号校验位不正确!"},
    {"credit-code-characters", "表格第{row}行第{column}列的纳税人识别号含有不应有的字符!"},
    {"stored-as-number", "表格第{row}行第{column}列的号码以数字格式保存!"},
    {"amount-differs", "表格第{row}行的金额与单价×数量不符!"},
    {"rate-out-of-range", "表格第{row}行第{column}列的税率不在0到1之间!"},
    {"not-a-number", "表格第{row}行第{column}列不是数字!"},
    {"not-in-gbk", "表格第{row}行第{column}列含有无法保存的字符!"},
    {"empty-rows", "表格第{row}行起有空行!"},
    {"repeated-buyer", "表格第{row}行重复了上一张发票的单据号!"},
    {"no-goods-line", "表格第{row}行的发票没有明细!"},
    {"duplicate-document-number", "表格第{row}行的单据号重复!"},
};

// What a finding is, in a few words, and what to do, by its code.
struct FindingText {
  std::string_view code;
  std::string_view what_chinese;
  std::string_view what_english;
  std::string_view remedy_chinese;
  std::string_view remedy_english;
};

constexpr FindingText kFindingTexts[] = {
    {"unknown-title", "A1不是模板标题", "A1 is not a template title", "在A1中只填模板标题本身。",
     "Put the template's title alone in A1."},
    {"header-mismatch", "与模板不一致的表头", "headers that differ from the template",
     "按模板改正表头。", "Correct the header to match the template."},
    {"no-invoice-rows", "没有发票数据", "no invoice rows", "从模板规定的行起填写发票数据。",
     "Fill in the invoice rows from the template's first data row."},
    {"field-too-long", "超过字节上限的值", "values over the byte limit", "缩短单元格的内容。",
     "Shorten the cell's text."},
    {"name-missing", "缺少名称的行", "rows without a name", "填上名称；多余的行请删除整行。",
     "Fill in the name; delete a left-over row as a whole."},
    {"cell-value", "错误值", "error values", "改正单元格的公式或内容。",
     "Correct the cell's formula or value."},
    {"empty-rows", "有只设置了格式的空行", "formatted but empty rows", "选中这些整行并删除。",
     "Select these whole rows and delete them."},
    {"repeated-buyer", "重复上一张发票单据号的行", "rows repeating the invoice above",
     "明细行请清空名称和税号。", "Clear the name and tax number of a detail row."},
    {"no-goods-line", "没有第一行明细的发票", "invoices without their first line",
     "把第一项明细填在发票所在的行。", "Put the first line on the invoice's own row."},
    {"duplicate-document-number", "重复的单据号", "repeated document numbers",
     "给每张发票一个不同的单据号。", "Give every invoice a number of its own."},
    {"credit-code-check", "税号校验位不对", "tax numbers with a wrong check character",
     "向对方核对号码。", "Check the numbers with the buyers."},
    {"credit-code-characters", "含有不应有字符的税号", "tax numbers with wrong characters",
     "核对号码。", "Check the numbers."},
    {"stored-as-number", "以数字保存的号码", "identifiers stored as numbers",
     "把该列设为“文本”格式，再重新输入号码。",
     "Format the column as Text and type the numbers again."},
    {"amount-differs", "不等于单价×数量的金额", "amounts other than price × quantity",
     "核对单价、数量和金额。", "Check the prices, quantities and amounts."},
    {"rate-out-of-range", "不在0到1之间的税率", "rates outside 0 to 1", "税率写成小数，例如0.13。",
     "Write rates as decimals, 0.13 say."},
    {"not-a-number", "不是数字的值", "values that are not numbers", "只填数字。",
     "Type plain numbers."},
    {"not-in-gbk", "含有GBK无法保存字符的值", "values with characters GBK cannot hold",
     "删去这些字符或换成常用字。", "Remove them or use common characters."},
};

void Replace(std::string& text, std::string_view name, std::string_view value) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

bool IsEnglish(Language language) { return language == Language::kEnglish; }

// Every template's title, from the template rows: “A”、“B”或“C” / A, B or C.
std::string TitleList(Language language) {
  const auto layouts = Layouts();
  std::string list;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    if (i > 0) {
      const bool last = i + 1 == layouts.size();
      list += IsEnglish(language) ? (last ? " or " : ", ") : (last ? "或" : "、");
    }
    const std::string title = ToUtf8(layouts[i]->title);
    list += IsEnglish(language) ? title : "“" + title + "”";
  }
  return list;
}

}  // namespace

std::string FieldTooLong(int row, int column, int limit) {
  return "表格第" + std::to_string(row) + "行第" + std::to_string(column) +
         "列长度超出(最大字节数：" + std::to_string(limit) + ")!";
}

std::string BuyerNameMissing(int row) {
  return "请检查表格第" + std::to_string(row) + "行购方名称是否填写!";
}

std::string Summary(int count, std::string_view output_path) {
  std::string text = "转换成功!\n共计转换" + std::to_string(count) + "张单据\n转换结果保存至：";
  text.append(output_path);
  return text;
}

std::string Detail(Language language, std::string_view key, const DetailFacts& facts) {
  for (const DetailText& entry : kDetails) {
    if (entry.key != key) continue;
    std::string text(IsEnglish(language) ? entry.english : entry.chinese);
    if (facts.header.empty()) {  // a cell outside the template's columns
      Replace(text, "（“{header}”）", "");
      Replace(text, " ({header})", "");
    }
    Replace(text, "{resave}", IsEnglish(language) ? kReSaveEnglish : kReSave);
    Replace(text, "{titles}", TitleList(language));
    if (!facts.last_row.empty() && facts.last_row == facts.row) {  // a range of one row
      Replace(text, "第{row}行到第{last_row}行（共{count}行）是", "第{row}行是");
      Replace(text, "Rows {row} to {last_row} ({count} rows) are", "Row {row} is");
      Replace(text, "they become {count} empty goods lines", "it becomes an empty goods line");
      Replace(text, "they become {count} empty fee lines", "it becomes an empty fee line");
      Replace(text, "each is taken for", "it is taken for");
      Replace(text, "Select these whole rows", "Select the whole row");
      Replace(text, "请选中这些整行并删除", "请选中这一整行并删除");
      Replace(text, "每一行都被当作", "它被当作");
    }
    const std::pair<std::string_view, const std::string*> names[] = {
        {"{file}", &facts.file},
        {"{sheet}", &facts.sheet},
        {"{other_cell}", &facts.other_cell},
        {"{other_header}", &facts.other_header},
        {"{cell}", &facts.cell},
        {"{header}", &facts.header},
        {"{found}", &facts.found},
        {"{title}", &facts.title},
        {"{output}", &facts.output},
        {"{folder}", &facts.folder},
        {"{list}", &facts.list},
        {"{row}", &facts.row},
        {"{bytes}", &facts.bytes},
        {"{limit}", &facts.limit},
        {"{expected}", &facts.expected},
        {"{last_row}", &facts.last_row},
        {"{count}", &facts.count},
        {"{column}", &facts.column},
        {"{pointer}", &facts.pointer},
        {"{other_sheet}", &facts.other_sheet},
    };
    // One pass over the pattern: a value is never read as a pattern itself
    // (a cell text holding "{output}" stays as it is).
    std::string filled;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t open = text.find('{', at);
      filled.append(text, at, open == std::string::npos ? std::string::npos : open - at);
      if (open == std::string::npos) break;
      at = open + 1;
      const std::string_view rest = std::string_view(text).substr(open);
      bool known = false;
      for (const auto& [name, value] : names) {
        if (rest.substr(0, name.size()) != name) continue;
        filled += *value;
        at = open + name.size();
        known = true;
        break;
      }
      if (!known) filled += '{';
    }
    return filled;
  }
  return {};
}

std::string_view CodeOf(std::string_view key) { return key.substr(0, key.find('.')); }

std::string AdviceText(std::string_view key, int row, int column) {
  for (const auto& [name, pattern] : kAdviceTexts) {
    if (name != CodeOf(key)) continue;
    std::string text(pattern);
    Replace(text, "{row}", std::to_string(row));
    Replace(text, "{column}", std::to_string(column));
    return text;
  }
  return {};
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

std::string_view FindingWhat(Language language, std::string_view code) {
  for (const FindingText& entry : kFindingTexts) {
    if (entry.code == code) return IsEnglish(language) ? entry.what_english : entry.what_chinese;
  }
  return {};
}

std::string_view FindingRemedy(Language language, std::string_view code) {
  for (const FindingText& entry : kFindingTexts) {
    if (entry.code == code)
      return IsEnglish(language) ? entry.remedy_english : entry.remedy_chinese;
  }
  return {};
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
