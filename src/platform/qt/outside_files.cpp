#include "platform/qt/outside_files.h"
#include "platform/qt/outside_files_checker.h"

#include "platform/disk/regular_file.h"
#include "platform/patience.h"
#include "playlist/cannot_open.h"
#include "text/file_url.h"
#include "text/outside_text.h"
#include "text/paths.h"

#include <filesystem>
#include <memory>

namespace ravnel {

void BatchWatch::now(std::string_view name, const char* kind) {
  step();
  const std::lock_guard hold(mutex_);
  name_.assign(shortened(name, kLongestShownName));
  kind_ = kind;
}

bool BatchWatch::gettingOn() {
  const std::uint64_t steps = steps_.load(std::memory_order_relaxed);
  const bool moved = steps != seen_;
  seen_ = steps;
  return moved;
}

std::string BatchWatch::lateMessage(std::chrono::milliseconds waited) const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
  const std::lock_guard hold(mutex_);
  return cannotOpen(name_,
                    std::string("the ") + kind_ + " has not answered for " + std::to_string(seconds) + " seconds");
}

std::string uriForArgument(const std::string& argument, const std::string& currentFolder) {
  if (argument.empty()) return {};  // names no file; refused where it is checked, not taken as "."
  // Only a name that reads as a URL is looked for on the disk, and only briefly: a second start
  // hands its files over without waiting on them; the running player checks them.
  if (looksLikeUrl(argument) &&
      !existsWithin(argument.starts_with(kPathSeparator) ? argument : joinPath(currentFolder, argument),
                    patience::kArgumentLook))
    return escapedNonAscii(argument);
  const std::filesystem::path path = argument.starts_with(kPathSeparator)
                                         ? std::filesystem::path(argument)
                                         : std::filesystem::path(currentFolder) / argument;
  return fileUrlFromPath(path.lexically_normal().string());
}

std::string problemSummary(const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  if (problems.size() == 1) return problems.front();
  return problems.front() + " (and " + std::to_string(problems.size() - 1) + " more not opened)";
}

OutsideFileOpener::OutsideFileOpener(Done done, Late late, QObject* parent)
    : QObject(parent), done_(std::move(done)), late_(std::move(late)), calls_(kBatchPatience) {}

OutsideFileOpener::~OutsideFileOpener() {
  for (const auto& watch : working_) watch->stop();
}

bool OutsideFileOpener::stopAll() {
  for (const auto& watch : working_) watch->stop();
  return !working_.empty();
}

void OutsideFileOpener::open(QStringList urisOrPaths, std::size_t room, Done done) {
  if (urisOrPaths.isEmpty()) return;
  // Only a bounded piece of the first name is looked at here, for the message should the batch
  // hang: a name of megabytes is converted and refused on the batch's own thread.
  std::string first = urisOrPaths.front().left(3 * kLongestPath + 1).toStdString();
  if (looksLikeUrl(first)) first = pathFromFileUrl(first).path;
  auto watch = std::make_shared<BatchWatch>();
  watch->now(first.empty() ? urisOrPaths.front().left(kLongestShownName).toStdString() : lastComponent(first), "file");
  watch->gettingOn();
  working_.push_back(watch);
  // A file taken unchecked that proves unplayable is named when its check answers.
  const OutsideCalls::Later later = calls_.later();
  auto checker = std::make_shared<OutsideFileChecker>(
      [later, this](const std::string& path, const std::string& problem) {
        later([this, message = cannotOpen(lastComponent(path), problem)] {
          if (late_) late_(message);
        });
      },
      [watch] { return watch->stopped(); });
  calls_.start(
      [this, uris = std::move(urisOrPaths), room, watch, checker, done = std::move(done)]() -> OutsideCalls::TakeIn {
        std::vector<std::string> batch;
        batch.reserve(static_cast<std::size_t>(uris.size()));
        for (const QString& uri : uris) batch.push_back(uri.toStdString());
        auto files =
            std::make_shared<OutsideFiles>(checkOutsideFiles(batch, room, BatchWork{watch.get(), checker.get()}));
        return [this, files, watch, done] {
          std::erase(working_, watch);
          (done ? done : done_)(std::move(*files));
        };
      },
      [this, watch] {
        if (late_) late_(watch->lateMessage(kBatchPatience));
      },
      [watch] { return watch->gettingOn(); });
}

}  // namespace ravnel
