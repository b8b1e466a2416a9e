#pragma once
// A quick look at a file handed to the player from outside (command line, file manager, media
// controls) before it goes into the playlist.
#include <chrono>
#include <optional>
#include <string>

#include "platform/audio/guarded_file.h"

namespace ravnel {

// Nothing when path is a readable regular file that starts like MP3 audio (an ID3 tag or an MPEG
// audio frame); otherwise why not, in plain words ("no such file", "not an MP3 file"...). A file
// that does not answer within `patience` (a hung share) "has stopped answering"; with
// GuardedFile::kNoLimit the look waits for as long as the file takes, or until `giveUp` says so
// ("given up").
std::optional<std::string> whyNotAnMp3File(const std::string& path,
                                           std::chrono::milliseconds patience = GuardedFile::kPatience,
                                           GuardedFile::GiveUp giveUp = {});

}  // namespace ravnel
