#include "platform/qt/string_list_model.h"

#include "text/letter_case.h"
#include "text/outside_text.h"

namespace ravnel {

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.count()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
  const std::string_view row = rows_.at(index.row());
  if (isValidUtf8(row)) return QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()));
  // A name that is not UTF-8 (a Latin-1 "Caf\xE9.mp3") reads as what its bytes most likely are, not
  // as replacement marks; the row itself keeps its bytes.
  return QString::fromStdString(readableText(row));
}

void StringListModel::reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace ravnel
