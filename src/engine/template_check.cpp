#include "engine/template_check.h"

#include <string>

#include "engine/messages.h"

namespace tuvo {

int CheckTemplateHeader(InvoiceKind kind, const Masterplate& masterplate, UserInterface& ui) {
  if (!IsKnownKind(kind)) return -1;
  const TemplateLayout& layout = LayoutOf(kind);
  for (int column = 1; column <= layout.columns; ++column) {
    if (masterplate[column] != layout.header_texts[column]) {
      ui.ShowWarning(std::string(messages::kTemplateMismatch));
      return -1;
    }
  }
  return 1;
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
