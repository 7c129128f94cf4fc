#include "engine/messages.h"

#include <string>

namespace tuvo::messages {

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

}  // namespace tuvo::messages
