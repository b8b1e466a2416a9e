#pragma once
// Calls that may block on the outside world (a folder on a share that stopped answering, a file
// that may be a FIFO) made each on a thread of its own, never on the owner's. Their results are
// taken in on the owner's thread in the order the calls were made. A call that has not answered
// within `patience` is reported late and gives up its turn: later results stop waiting for it and
// its own is taken in whenever it comes. One that never returns is left behind with its thread.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ravnel {

class OutsideCalls : public QObject {
  Q_OBJECT
 public:
  using TakeIn = std::function<void()>;  // runs on the owner's thread
  using Call = std::function<TakeIn()>;  // runs on a thread of its own

  explicit OutsideCalls(std::chrono::milliseconds patience, QObject* parent = nullptr);
  ~OutsideCalls() override;  // waits for no call; results still to come are dropped

  // Asked on the owner's thread each time a call's patience has passed: true while the call is
  // still getting on (a long list worked through), so that it keeps its turn for another patience.
  using Moving = std::function<bool()>;
  // Hands a result to the owner's thread outside the turns, while the owner lives; from any thread.
  using Later = std::function<void(TakeIn)>;

  // late runs on the owner's thread once call has not answered within the patience, and (when
  // given) moving no longer says it is getting on.
  void start(Call call, std::function<void()> late = {}, Moving moving = {});
  Later later() const;
  // Calls whose result has not been taken in yet.
  int pending() const { return static_cast<int>(queue_.size() + overdue_.size()); }
  // Of those, the ones that answered and wait for an earlier call's turn.
  int waitingForTheirTurn() const;

 private:
  struct Turn {
    std::uint64_t id = 0;
    bool answered = false;
    TakeIn takeIn;
    std::function<void()> late;
    Moving moving;
  };
  // Between the callers' threads and this object's end: a caller posts its result only while
  // `alive`, under `lock`; the destructor (owner's thread) clears it under the same lock.
  struct Link {
    std::mutex lock;
    bool alive = true;
  };

  void answered(std::uint64_t id, TakeIn takeIn);
  void overdue(std::uint64_t id);
  void takeInWhatIsDue();

  std::chrono::milliseconds patience_;
  std::shared_ptr<Link> link_ = std::make_shared<Link>();
  std::uint64_t nextId_ = 1;
  std::deque<Turn> queue_;              // in the order started, waiting for their turn
  std::vector<std::uint64_t> overdue_;  // gave up their turn; taken in when they answer
};

}  // namespace ravnel
