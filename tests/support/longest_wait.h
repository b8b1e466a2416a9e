#pragma once
// The longest the window's event loop went without taking a timer tick, while this object lives.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace ravnel::testing {

class LongestWait {
 public:
  LongestWait() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, clock_.restart()); });
    timer_.start(5);
  }
  qint64 ms() const { return std::max(longest_, clock_.elapsed()); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

}  // namespace ravnel::testing
