// ZSignalCleanup: what becomes of the files of a save that is under way when a signal ends the
// process. While an object lives, its file is looked after:
//   removed     a temporary file (the new contents written beside their target) is unlinked
//   put back    a file moved aside from its name is renamed to that name again when nothing has
//               taken the name meanwhile, and unlinked when the new file already has
// so that a signal leaves the target with its old contents or its new ones, and no file beside it.
//
// The signals are those whose default action ends a process and that come from outside the
// program's own instructions (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, the real-time signals, ...). The framework lives inside whatever
// program loaded it and cannot reach that program's own clean-up, so it takes those signals
// itself while the first object lives and hands each one on afterwards to what was there before:
// the program's handler (which then ends the process its own way), or the default action. A
// signal the program ignores stays ignored and is not taken. When the last object goes, every
// handler it took is given back, unless the program has set another one since.
//
// A handler only renames, unlinks, looks a name up and hands the signal on (async-signal-safe
// calls); an object's paths are whole before the handler can see them. At most kMostFiles objects
// live at once.
//
// Thread rule: objects are made and destroyed on any thread (a lock keeps the table); the handler
// runs on whichever thread takes the signal.
#pragma once

#include <string>

namespace tarvo {

class ZSignalCleanup {
 public:
  static constexpr int kMostFiles = 16;

  // Looks after the temporary file `path` (which need not exist yet): removed on a signal.
  // Raises ZException -1 when kMostFiles are looked after already or a path is too long.
  explicit ZSignalCleanup(const std::string& path);
  // Looks after `aside`, the file moved (or about to be moved) out of the name `path`: put back.
  ZSignalCleanup(const std::string& aside, const std::string& path);
  // Forgets the file; a signal no longer touches it.
  ~ZSignalCleanup();
  ZSignalCleanup(const ZSignalCleanup&) = delete;
  ZSignalCleanup& operator=(const ZSignalCleanup&) = delete;

 private:
  void Register(const std::string& path, const std::string& name);

  int slot;  // the entry in the process-wide table
};

}  // namespace tarvo
