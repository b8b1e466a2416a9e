#pragma once
// One notification with room for any number of subscribers. Each subscriber holds a Subscription;
// it hears every notify() until it drops it (or lets it go out of scope), whichever of the two
// lives longer. Window thread only.
#include <functional>
#include <memory>
#include <vector>

namespace ravnel {

class Subscription {
 public:
  Subscription() = default;
  void reset() { callback_.reset(); }
  bool active() const { return callback_ != nullptr; }

 private:
  friend class ListenerList;
  explicit Subscription(std::shared_ptr<std::function<void()>> callback) : callback_(std::move(callback)) {}
  std::shared_ptr<std::function<void()>> callback_;
};

class ListenerList {
 public:
  [[nodiscard]] Subscription add(std::function<void()> callback) {
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    callbacks_.push_back(shared);
    return Subscription(std::move(shared));
  }

  // Calls every subscriber in the order they came. One that subscribes during the call is heard
  // from the next call on; one that is dropped during the call is not called after that.
  void notify() {
    std::erase_if(callbacks_, [](const auto& weak) { return weak.expired(); });
    const std::vector<std::weak_ptr<std::function<void()>>> now = callbacks_;
    for (const auto& weak : now)
      if (const auto callback = weak.lock(); callback && *callback) (*callback)();
  }

  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& weak : callbacks_) n += !weak.expired();
    return n;
  }

 private:
  std::vector<std::weak_ptr<std::function<void()>>> callbacks_;
};

}  // namespace ravnel
