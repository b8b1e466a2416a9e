#pragma once
// Hands a closure from any thread to the thread a QObject lives in, through that thread's event
// loop: the one way the walk, the decoder and the mount watcher reach the window.
#include <QObject>

#include <functional>

namespace ravnel {

// Runs closure later (never inside this call) on context's thread, in the order posted; dropped
// if context is destroyed first.
void postToThreadOf(QObject* context, std::function<void()> closure);

}  // namespace ravnel
