#include "platform/qt/search_box.h"

#include "platform/qt/theme_colours.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

namespace ravnel {

SearchBox::SearchBox(QWidget* parent)
    : QWidget(parent), model_(state_.rows, this), edit_(new QLineEdit(this)), list_(new QListView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_);
  layout->addWidget(list_, 1);
  edit_->setObjectName("Combo1Edit");
  list_->setObjectName("Combo1List");
  list_->setModel(&model_);
  list_->setUniformItemSizes(true);  // no per-row measuring of a long list
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  keepSelectionReadable(list_);
  setFocusProxy(edit_);
  edit_->installEventFilter(this);

  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    state_.text = text.toStdString();
    follow();
    emit changed();
  });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row(), false); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    pick(index.row(), false);
    emit doubleClicked();
  });
}

void SearchBox::reloadRows() {
  model_.reload();
  showCurrentRow();
}

void SearchBox::showState() {
  const QString text = QString::fromUtf8(state_.text);
  if (edit_->text() != text) edit_->setText(text);
  showCurrentRow();
}

void SearchBox::clear() {
  state_.rows.clear();
  state_.text.clear();
  model_.reload();
  edit_->clear();
}

void SearchBox::follow() {
  state_.follow();
  showCurrentRow();
}

void SearchBox::pick(int row, bool scroll) {
  state_.select(row);
  const QString text = QString::fromUtf8(state_.text);
  if (edit_->text() != text) edit_->setText(text);
  showCurrentRow(scroll);
}

void SearchBox::showCurrentRow(bool scroll) {
  const int row = state_.rows.currentRow();
  if (row == StringList::kNoRow) {
    list_->clearSelection();
    list_->setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex index = model_.index(row);
  list_->setCurrentIndex(index);
  if (scroll) list_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    emit keyDown(key);
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !state_.rows.empty()) {
      const int current = state_.rows.currentRow();
      const int next = current == StringList::kNoRow
                           ? 0
                           : std::clamp(current + (key == Qt::Key_Down ? 1 : -1), 0, state_.rows.count() - 1);
      pick(next);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;  // handled through keyDown
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ravnel
