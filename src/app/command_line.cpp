#include "app/command_line.h"

namespace ravnel {
namespace {

const char* const kHelp =
    "Usage: ravnel-player [OPTION]... [FILE|URL]...\n"
    "Find the MP3 files on a drive by name and play them from a playlist.\n"
    "\n"
    "Each FILE (an MP3 file, an M3U or M3U8 playlist of them, or a folder, for every MP3 file in\n"
    "it and below) or file: URL is added to the playlist of the player already running, or of a\n"
    "new one, and the first of them plays.\n"
    "Started without files while a player runs, it brings that player's window to the front.\n"
    "\n"
    "  -h, --help       show this help and exit\n"
    "  -v, --version    show the version and exit\n"
    "  --               take every later argument as a file, even one starting with '-'\n"
    "\n"
    "Keys and files: see ravnel-player(1).\n";

const char* const kLicence =
    "Copyright (C) 2026 The Ravnel Player developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<bool(const std::string&)>& fileExists) {
  CommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "-h" || argument == "--help")) {
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Help;
    } else if (options && (argument == "-v" || argument == "--version")) {
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Version;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      line.action = CommandLine::Action::Error;
      line.text = "ravnel-player: unknown option '" + argument + "'\n";
      if (fileExists(argument)) line.text += "To open the file of that name: ravnel-player -- " + argument + "\n";
      line.text += "Try 'ravnel-player --help' for more information.\n";
      return line;
    } else {
      line.arguments.push_back(argument);
    }
  }
  if (line.action == CommandLine::Action::Help) line.text = kHelp;
  if (line.action == CommandLine::Action::Version)
    line.text = std::string("Ravnel Player ") + RAVNEL_VERSION + "\n" + kLicence;
  return line;
}

}  // namespace ravnel
