#include "engine/template_check.h"

#include <string>
#include <vector>

#include "engine/cell_name.h"
#include "engine/messages.h"
#include "engine/utf8.h"

namespace tuvo {

int CheckTemplateHeader(InvoiceKind kind, const Masterplate& masterplate, UserInterface& ui,
                        const HeaderPlace& place, bool each_column) {
  if (!IsKnownKind(kind)) return -1;
  const TemplateLayout& layout = LayoutOf(kind);
  std::vector<messages::HeaderDifference> differences;
  for (int column = 1; column <= layout.columns; ++column) {
    if (masterplate[column] != layout.header_texts[column]) {
      differences.push_back({CellName(layout.header_row, column),
                             ToUtf8(layout.header_texts[column]), ToUtf8(masterplate[column])});
    }
  }
  if (differences.empty()) return 1;
  const Language language = ui.language();
  messages::DetailFacts facts;
  facts.file = place.file;
  facts.sheet = place.sheet;
  facts.row = std::to_string(layout.header_row);
  facts.title = ToUtf8(layout.title);
  if (each_column) {
    for (const messages::HeaderDifference& difference : differences) {
      facts.list = messages::HeaderDifferences(language, {difference});
      ui.ShowWarning({std::string(messages::kTemplateMismatch), "header-mismatch",
                      messages::Detail(language, "header-mismatch", facts), difference.cell,
                      difference.expected});
    }
    return -1;
  }
  facts.list = messages::HeaderDifferences(language, differences);
  ui.ShowWarning({std::string(messages::kTemplateMismatch), "header-mismatch",
                  messages::Detail(language, "header-mismatch", facts)});
  return -1;
}

int FieldLimit(InvoiceKind kind, int column) {
  const TemplateLayout& layout = LayoutOf(kind);
  if (column < 1 || column > layout.columns) return 0;
  return layout.limits[column];
}

bool CheckFieldLength(InvoiceKind kind, std::string_view text, int column) {
  const int limit = FieldLimit(kind, column);
  return limit == 0 || text.size() <= static_cast<std::size_t>(limit);
}

}  // namespace tuvo
