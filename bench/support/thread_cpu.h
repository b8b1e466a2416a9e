#pragma once
// CPU time of each thread of this process, from /proc, to tell the window's thread, the engine's
// decoder and SDL's audio thread apart.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace ravnel::bench {

struct ThreadCpu {
  std::string name;
  double seconds = 0.0;  // user + system
};

// By thread id.
inline std::map<int, ThreadCpu> threadCpu() {
  std::map<int, ThreadCpu> threads;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return threads;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream statFile(dir + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15: utime, stime
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    std::ifstream commFile(dir + "/comm");
    std::string name;
    std::getline(commFile, name);
    threads[std::atoi(entry->d_name)] = ThreadCpu{name, (utime + stime) / tick};
  }
  ::closedir(tasks);
  return threads;
}

// CPU used since `before` by: this thread, threads SDL named (its audio thread), and the rest.
struct CpuSplit {
  double self = 0.0, sdl = 0.0, others = 0.0;
};

inline CpuSplit cpuSince(const std::map<int, ThreadCpu>& before) {
  CpuSplit split;
  const int self = static_cast<int>(::gettid());
  for (const auto& [tid, thread] : threadCpu()) {
    const auto earlier = before.find(tid);
    const double used = thread.seconds - (earlier != before.end() ? earlier->second.seconds : 0.0);
    if (tid == self)
      split.self += used;
    else if (thread.name.rfind("SDL", 0) == 0)
      split.sdl += used;
    else
      split.others += used;
  }
  return split;
}

}  // namespace ravnel::bench
