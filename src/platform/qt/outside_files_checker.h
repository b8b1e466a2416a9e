#pragma once
// The MP3 checks of one batch of files from outside, made in order on a thread of their own, so
// that the batch waits for each only so long. A file whose check has not answered by then (a disk
// spinning up, a share far away) is taken unchecked, and so is every file after it in the batch;
// their verdicts come when the disk answers, and each file that then proves unplayable is told
// to `late`. A slow check is never a verdict: nothing is refused for being slow.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ravnel {

class OutsideFileChecker {
 public:
  // Runs on the checker's thread, for a file taken unchecked that proved unplayable: its path and
  // why ("not an MP3 file").
  using Late = std::function<void(const std::string& path, const std::string& problem)>;
  // giveUp, polled while a check waits on the disk, ends the checks left (the window closing).
  OutsideFileChecker(Late late, std::function<bool()> giveUp);
  ~OutsideFileChecker();  // waits for nothing: the checks still to come go on, or end at giveUp

  struct Verdict {
    bool answered = false;               // false: taken unchecked, its verdict goes to `late`
    std::optional<std::string> problem;  // when answered: why the file is not a playable MP3 file
  };
  // The check of path, waited for at most `patience`; once one has not answered, every later
  // check is only queued.
  Verdict check(const std::string& path, std::chrono::milliseconds patience);

  struct State;  // what the caller and the checker's thread share (outside_files_checker.cpp)

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ravnel
