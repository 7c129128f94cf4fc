// Every text the system shows, in one place, shared by the dialog and the
// command line. All texts are UTF-8 and are shown byte for byte as written here.
#pragma once

#include <string>
#include <string_view>

namespace tuvo::messages {

inline constexpr std::string_view kWarningCaption = "警告!";
inline constexpr std::string_view kSummaryCaption = "提醒";

// The title cell names no known template.
inline constexpr std::string_view kUnknownTitle =
    "表头内容出错或使用的Excel文件版本高于本机的Microsoft Office Excel版本!";
// The header row differs from the template's column names.
inline constexpr std::string_view kTemplateMismatch = "请检查表格模板是否出错!";
// The workbook or the output file could not be read or written.
inline constexpr std::string_view kFault =
    "文件读写失败!可能为以下原因：\n1.未安装Microsoft Office Excel\n2.无法创建XML文件";

// "表格第%d行第%d列长度超出(最大字节数：%d)!"
std::string FieldTooLong(int row, int column, int limit);
// "请检查表格第%d行购方名称是否填写!"
std::string BuyerNameMissing(int row);
// "转换成功!\n共计转换%d张单据\n转换结果保存至：%s"
std::string Summary(int count, std::string_view output_path);

// The window and the About box.
inline constexpr std::string_view kDialogTitle = "发票文件转换工具";
inline constexpr std::string_view kOkButton = "确定";
inline constexpr std::string_view kExitButton = "退出";
inline constexpr std::string_view kChooseWorkbookButton = "EXCEL文件选取";
inline constexpr std::string_view kChooseOutputButton = "XML文件保存";
inline constexpr std::string_view kFileFilter = "All Files(*.*)";
inline constexpr std::string_view kAboutMenuEntry = "关于 Tuvo(&A)...";
inline constexpr std::string_view kAboutCaption = "关于 Tuvo";
inline constexpr std::string_view kAboutVersionLine = "Tuvo，1.0 版";
inline constexpr std::string_view kAboutNotice = "版权所有 (C) Tuvo 项目";
inline constexpr std::string_view kVersion = "1.0.0.1";

}  // namespace tuvo::messages
