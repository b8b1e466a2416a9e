#include "platform/qt/outside_calls.h"

#include "platform/qt/post_to_thread.h"

#include <QTimer>

#include <algorithm>
#include <thread>

namespace ravnel {

OutsideCalls::OutsideCalls(std::chrono::milliseconds patience, QObject* parent)
    : QObject(parent), patience_(patience) {}

OutsideCalls::~OutsideCalls() {
  const std::lock_guard hold(link_->lock);
  link_->alive = false;
}

void OutsideCalls::start(Call call, std::function<void()> late, Moving moving) {
  const std::uint64_t id = nextId_++;
  queue_.push_back(Turn{id, false, {}, std::move(late), std::move(moving)});
  QTimer::singleShot(patience_, this, [this, id] { overdue(id); });
  std::thread([link = link_, self = this, id, call = std::move(call)] {
    TakeIn takeIn = call();
    const std::lock_guard hold(link->lock);
    if (link->alive)
      postToThreadOf(self, [self, id, takeIn = std::move(takeIn)]() mutable { self->answered(id, std::move(takeIn)); });
  }).detach();
}

void OutsideCalls::answered(std::uint64_t id, TakeIn takeIn) {
  const auto late = std::find(overdue_.begin(), overdue_.end(), id);
  if (late != overdue_.end()) {
    overdue_.erase(late);
    if (takeIn) takeIn();
    return;
  }
  const auto turn = std::find_if(queue_.begin(), queue_.end(), [id](const Turn& t) { return t.id == id; });
  if (turn == queue_.end()) return;
  turn->answered = true;
  turn->takeIn = std::move(takeIn);
  takeInWhatIsDue();
}

OutsideCalls::Later OutsideCalls::later() const {
  return [link = link_, self = const_cast<OutsideCalls*>(this)](TakeIn takeIn) {
    const std::lock_guard hold(link->lock);
    if (link->alive) postToThreadOf(self, std::move(takeIn));
  };
}

int OutsideCalls::waitingForTheirTurn() const {
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [](const Turn& t) { return t.answered; }));
}

void OutsideCalls::overdue(std::uint64_t id) {
  const auto turn = std::find_if(queue_.begin(), queue_.end(), [id](const Turn& t) { return t.id == id; });
  if (turn == queue_.end() || turn->answered) return;
  if (turn->moving && turn->moving()) {  // slow, not stuck: it keeps its turn
    QTimer::singleShot(patience_, this, [this, id] { overdue(id); });
    return;
  }
  std::function<void()> late = std::move(turn->late);
  queue_.erase(turn);
  overdue_.push_back(id);
  if (late) late();
  takeInWhatIsDue();
}

void OutsideCalls::takeInWhatIsDue() {
  while (!queue_.empty() && queue_.front().answered) {
    TakeIn takeIn = std::move(queue_.front().takeIn);
    queue_.pop_front();
    if (takeIn) takeIn();
  }
}

}  // namespace ravnel
