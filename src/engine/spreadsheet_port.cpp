/*
 * Turns one cell into escaped GBK bytes, passing its UTF-16 text through output_text_.
 */
#include "engine/spreadsheet_port.h"

#include "engine/escaped_gbk.h"

namespace tuvo {

void Worksheet::ReadCellOutputText(std::int32_t row, std::int32_t column, std::string& bytes) {
  ReadCellText(row, column, output_text_);
  bytes.clear();
  AppendEscapedGbk(output_text_, bytes);
}

}  // namespace tuvo
