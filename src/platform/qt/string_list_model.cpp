#include "platform/qt/string_list_model.h"

namespace ravnel {

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.count()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
  return QString::fromUtf8(rows_.at(index.row()));  // invalid bytes show as replacement characters
}

void StringListModel::reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace ravnel
