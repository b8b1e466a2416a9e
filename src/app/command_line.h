#pragma once
// The player's command line, read from the raw argument bytes before Qt sees any of them, so that
// no file name is taken for one of Qt's own options and every name keeps its exact bytes.
#include <functional>
#include <string>
#include <vector>

namespace ravnel {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::vector<std::string> arguments;  // files and URLs, in the order given, bytes as given
  std::string text;                    // Help, Version: for stdout; Error: for stderr
  int exitStatus() const { return action == Action::Error ? 2 : 0; }
};

// -h/--help and -v/--version anywhere before "--" win over files; "--" ends the options; "-" on
// its own is a name. Any other argument starting with "-" is an unknown option; when a file of
// that name exists (fileExists), the message says how to open it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<bool(const std::string&)>& fileExists);

}  // namespace ravnel
