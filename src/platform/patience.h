#pragma once
// Every limit that decides when the outside world is late: a share, the sound server, a player
// already running. Kept together so that one can be weighed against the others; each says what
// the user sees once it passes. Only the window may never wait: these bound what a thread of ours
// waits for before it goes on without the answer (DESIGN rule 10).
#include <chrono>

namespace ravnel::patience {

using std::chrono::milliseconds;

// A walk still inside one directory read this long after Cancel (or the window's close) is left
// behind: the scan ends at once with the files it found so far.
inline constexpr milliseconds kWalkRead{100};
// At the window's close, directory readers still in a read after this are left behind: the
// window goes at once; a read that returns later touches nothing.
inline constexpr milliseconds kWalkReadersAtClose{300};

// A read of the file playing (or opening) that has not answered within this: the status line says
// "Waiting for NAME: its drive is not answering", the time stands, and the file plays on from
// there by itself when the read answers, however long that takes. Nothing gives up on it but the
// user moving on (another row, Stop, Quit).
inline constexpr milliseconds kFileLate{1000};
// A look that does give up on a file (its tags for a tool tip, a check of a file from outside that
// keeps the default limit): after this "the file has stopped answering", and the tool tip goes
// without the file's tags.
inline constexpr milliseconds kFileRead{2000};

// "Add to Playlist" waiting for a folder's listing: after this the status line says "Cannot open
// NAME: the folder has not answered for 3 seconds"; the listing is still taken in if it comes.
inline constexpr milliseconds kFolderListing{3000};
// A batch of files handed in from outside (a file manager, the command line, OpenUri, a drop)
// stuck this long in one call (a folder or list on a share that stopped answering; a batch only
// long, a list of thousands, is not stuck): the status line says "Cannot open NAME: the folder has
// not answered for 3 seconds", and later batches go ahead; this one is still taken in if it comes.
inline constexpr milliseconds kOutsideBatch{3000};
// The MP3 check of a file from outside that has not answered within this (a disk spinning up, a
// share far away): the file is added at once, unchecked, and so are the batch's later files; if
// one then proves unplayable, the status line names it ("Cannot open NAME: not an MP3 file").
inline constexpr milliseconds kOutsideCheck{1000};

// A look at a command-line argument on the disk (is it a file?), in the starting process: after
// this it is taken as given, and the running player checks it.
inline constexpr milliseconds kArgumentLook{200};
// A player already running that does not answer a new start within this is passed by: the new
// start opens a window of its own.
inline constexpr milliseconds kRunningPlayerAnswer{1000};
// The settings file (on a home share that stopped answering, say): not read within this at the
// start, the player plays at full volume; not written within this at the end, the player ends
// without waiting for it, and the volume set in this run may be lost.
inline constexpr milliseconds kSettingsFile{500};

// The sound server's answer to our connection: after this the server counts as silent and the
// status line says "No sound: the sound system has stopped playing; ...".
inline constexpr milliseconds kSoundServerAnswer{500};
// A connection to the sound server still unanswered after this is dropped and made again a second
// later (a server stopped, or a socket nobody serves): one that answers later is found then.
inline constexpr milliseconds kSoundServerAttempt{5000};
// A playing output that has taken no audio for this long has stalled (a stopped sound server, a
// suspended sink): the status line says "No sound: the sound system has stopped playing; ..."
// until it takes again.
inline constexpr milliseconds kOutputTaking{2000};
// SDL's close of a device, waited for this long before it is left to finish on its own: the
// decoder (and so the next file, or Quit) goes on without it.
inline constexpr milliseconds kSdlClose{400};
// An SDL open waiting for a close still running elsewhere: after this there is no sound and the
// status line says "the sound device is still closing; press Play again".
inline constexpr milliseconds kSdlOpenAfterClose{2000};

}  // namespace ravnel::patience
