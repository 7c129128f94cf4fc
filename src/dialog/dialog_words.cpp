/*
 * Builds the dialog's Chinese sentences by joining counts, paths and causes into fixed text, with
 * no state shared between the functions.
 */
#include "dialog/dialog_words.h"

#include <string>

namespace tuvo::dialog::words {

std::string MoreFindings(int problems, int advice) {
  std::string text;
  // A count of 0 drops its part and the separator: 4 and 2 give "另外还有4个问题、2条建议", 0 and 2 give
  // "另外还有2条建议", and 0 and 0 give an empty string, without the opening words.
  if (problems > 0) text = std::to_string(problems) + "个问题";
  if (advice > 0) text += (text.empty() ? "" : "、") + std::to_string(advice) + "条建议";
  return text.empty() ? text : "另外还有" + text;
}

std::string AdviceFound(int advice) {
  return "检查发现" + std::to_string(advice) + "条建议：开票软件可能拒收其中的发票";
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

}  // namespace tuvo::dialog::words
