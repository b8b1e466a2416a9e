#pragma once
// Shows a string list in a Qt view without copying it: rows are converted only when drawn, so a
// list of 32,767 rows fills in no time.
#include "catalogue/string_list.h"

#include <QAbstractListModel>

namespace ravnel {

class StringListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit StringListModel(const StringList& rows, QObject* parent = nullptr)
      : QAbstractListModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.count(); }
  QVariant data(const QModelIndex& index, int role) const override;

  // Call after the list changed behind the model's back.
  void reload();

 private:
  const StringList& rows_;
};

}  // namespace ravnel
