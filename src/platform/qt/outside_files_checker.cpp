#include "platform/qt/outside_files_checker.h"

#include "platform/audio/mp3_file_check.h"

#include <thread>
#include <utility>

namespace ravnel {

struct OutsideFileChecker::State {
  struct Job {
    std::string path;
    bool done = false;
    bool unwaited = false;  // the batch went on without it: its verdict goes to `late`
    std::optional<std::string> problem;
  };
  Late late;
  std::function<bool()> giveUp;
  std::mutex mutex;  // guards everything below, between the batch's thread and the checker's
  std::condition_variable changed;
  std::deque<std::shared_ptr<Job>> jobs;
  bool behind = false;   // a check has not answered in time: later ones are only queued
  bool closing = false;  // the owner is gone: the checker ends once its queue is empty
};

namespace {

// The checks one by one, for as long as the files take; runs on a thread of its own.
void runChecks(const std::shared_ptr<OutsideFileChecker::State>& state) {
  for (;;) {
    std::shared_ptr<OutsideFileChecker::State::Job> job;
    {
      std::unique_lock hold(state->mutex);
      state->changed.wait(hold, [&] { return !state->jobs.empty() || state->closing; });
      if (state->jobs.empty()) return;
      job = state->jobs.front();
      state->jobs.pop_front();
    }
    if (state->giveUp && state->giveUp()) return;
    // For as long as the file takes: slow is not dead. Only the window's close ends it.
    std::optional<std::string> problem = whyNotAnMp3File(job->path, GuardedFile::kNoLimit, state->giveUp);
    // A check that gave up on a slow file has no verdict: the row stays, and plays if it can.
    const bool verdict = !problem || (*problem != "the file has stopped answering" && *problem != "given up");
    bool tell = false;
    {
      const std::lock_guard hold(state->mutex);
      job->done = true;
      job->problem = std::move(problem);
      tell = job->unwaited && verdict && job->problem;
    }
    state->changed.notify_all();
    if (tell && state->late) state->late(job->path, *job->problem);
  }
}

}  // namespace

OutsideFileChecker::OutsideFileChecker(Late late, std::function<bool()> giveUp) : state_(std::make_shared<State>()) {
  state_->late = std::move(late);
  state_->giveUp = std::move(giveUp);
  std::thread([state = state_] { runChecks(state); }).detach();
}

OutsideFileChecker::~OutsideFileChecker() {
  {
    const std::lock_guard hold(state_->mutex);
    state_->closing = true;
  }
  state_->changed.notify_all();
}

OutsideFileChecker::Verdict OutsideFileChecker::check(const std::string& path, std::chrono::milliseconds patience) {
  auto job = std::make_shared<State::Job>();
  job->path = path;
  std::unique_lock hold(state_->mutex);
  state_->jobs.push_back(job);
  state_->changed.notify_all();
  if (!state_->behind && state_->changed.wait_for(hold, patience, [&] { return job->done; }))
    return Verdict{true, job->problem};
  state_->behind = true;
  job->unwaited = true;
  return Verdict{};
}

}  // namespace ravnel
