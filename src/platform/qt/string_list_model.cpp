/*
 * Turns rows into text when a view asks for them.
 */
#include "platform/qt/string_list_model.h"

namespace ravnel {

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  // The list may have shrunk before reload() runs, so an old index can lie past its end.
  if (!index.isValid() || index.row() >= rows_.count()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
  const std::string_view row = rows_.at(index.row());
  return QString::fromUtf8(row.data(),
                           static_cast<qsizetype>(row.size()));  // invalid bytes show as replacement characters
}

void StringListModel::reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace ravnel
