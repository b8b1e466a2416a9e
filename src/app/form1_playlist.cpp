// Building the playlist from the search box, the folder label, and removing rows.
#include "app/form1.h"

#include "platform/qt/outside_calls.h"
#include "platform/qt/search_box.h"
#include "platform/qt/string_list_model.h"
#include "playlist/add_routine.h"
#include "playlist/delete_item.h"
#include "playlist/tracking.h"
#include "text/outside_text.h"

#include <QListView>

namespace ravnel {

void Form1::Command2_Click() { addRoutine(); }

void Form1::addRoutine() {
  if (addsFolders(SearchMode)) {
    addFolderRoutine();
    return;
  }
  const AddOutcome outcome = addFile(lists_, Combo1->state(), playlist_);
  Combo1->showState();
  if (outcome.status == AddStatus::Added) refreshPlaylist();
  if (outcome.notAdded > 0) showStatus(QString::fromStdString(notAddedMessage(outcome.notAdded)));
  if (outcome.status == AddStatus::NotInList) {
    showMessage(kNotInListMessage);
    Combo1->setFocus();
  }
}

// The folder is listed on a thread of its own: a share that stopped answering holds that thread,
// not the window. The rows come when the listing does, in the order the folders were asked for.
void Form1::addFolderRoutine() {
  std::vector<std::string> folders = foldersToAdd(lists_, Combo1->state());
  Combo1->showState();
  if (folders.empty()) return;
  const std::string folder = folders.front();
  listings_->start(
      [this, lister = &collaborators_.Dirfile, folders = std::move(folders)]() -> OutsideCalls::TakeIn {
        auto listed = std::make_shared<std::vector<std::optional<FolderFiles>>>(listFolders(folders, *lister));
        return [this, folders, listed] {
          const AddOutcome outcome = appendListedFolders(folders, *listed, playlist_);
          if (outcome.status == AddStatus::Added) refreshPlaylist();
          if (outcome.notAdded > 0) showStatus(QString::fromStdString(notAddedMessage(outcome.notAdded)));
        };
      },
      [this, folder] {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kListingPatience).count();
        showStatus(QString::fromStdString(folderNotAnsweringMessage(folder, static_cast<int>(seconds))));
      });
}

int Form1::listingsPending() const { return listings_->pending(); }

void Form1::track() {
  if (const auto text = trackedFolderLabel(lists_, Combo1->state().text))
    showFolder(QString::fromStdString(readableText(*text)));
}

void Form1::DeleteItem() {
  if (transport_.removeSelectedRow() == DeleteOutcome::NothingSelected) {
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
