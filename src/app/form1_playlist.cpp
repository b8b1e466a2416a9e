// Building the playlist from the search box, the folder label, and removing rows.
#include "app/form1.h"

#include "platform/qt/search_box.h"
#include "platform/qt/string_list_model.h"
#include "playlist/add_routine.h"
#include "playlist/delete_item.h"
#include "playlist/tracking.h"

#include <QListView>

namespace ravnel {

void Form1::Command2_Click() { addRoutine(); }

void Form1::addRoutine() {
  const AddOutcome outcome = addToPlaylist(SearchMode, lists_, Combo1->state(), c_.Dirfile, playlist_);
  Combo1->showState();
  if (outcome.status == AddStatus::Added) refreshPlaylist();
  if (outcome.status == AddStatus::NotInList) {
    showMessage(kNotInListMessage);
    Combo1->setFocus();
  }
}

void Form1::track() {
  if (const auto text = trackedFolderLabel(lists_, Combo1->state().text)) showFolder(QString::fromStdString(*text));
}

void Form1::DeleteItem() {
  if (ravnel::DeleteItem(playlist_) == DeleteOutcome::NothingSelected) {
    showMessage(kSelectAnItemMessage);
    return;
  }
  refreshPlaylist();
}

void Form1::refreshPlaylist() {
  const int current = playlist_.List9.currentRow();
  List9Model->reload();
  if (current == StringList::kNoRow) {
    List9View->setCurrentIndex(QModelIndex());
  } else {
    List9View->setCurrentIndex(List9Model->index(current));
  }
  playlist_.List9.setCurrentRow(current);
}

}  // namespace ravnel
