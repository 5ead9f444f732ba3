// PluginLogFile: the file the plug-in's named logs append their lines to, the one the setting
// CANTOREL_LOG_FILE names, for diagnosis.
//
// The name is walked once (posix/PathWalk.h) and the file opened once through that walk
// (posix::OpenToAppend), when an instance is made, never on the audio path; each line is then
// appended through that descriptor, never through the name again. What is opened is the walk's
// and the append's to say: the user's own file is appended to (a name nothing has yet is made),
// their own FIFO or device written through, a name of a descriptor (/dev/stderr) written through a
// copy of it; another user's link, FIFO or file planted in a sticky folder is refused, and so is
// anything else that is no file. A refusal is told once on the error stream ("Cantorel: the log
// file 'NAME' takes no lines: REASON"), and the logs then write nowhere.
//
// Appending never waits: a FIFO or a device is written without waiting, and a line that a full
// pipe cannot take is dropped; a FIFO is also held open for reading, so that its open waits for no
// reader and its reader's going ends nothing. A log that nobody reads never holds a render up. (A
// descriptor's name writes as the descriptor does: that is the user's own stream.)
//
// A name is opened once while the plug-in is loaded (once for the process, as hosts load it):
// every instance made with the same setting writes through the same descriptor. An instance made
// with another setting (a host that moves its log between instances) opens that name, and the
// earlier descriptor stays open until the plug-in is unloaded, since another thread may be writing
// a line through it at that moment.
//
// Thread rule: Use on the thread that makes instances; Append on any thread, lock-free.
#pragma once

#include <string>

class PluginLogFile {
 public:
  // The file `name` names takes the logs' lines from now on; none for a null or empty name.
  static void Use(const char* name);
  // Appends "LOG: TEXT", a line feed ending it, to the file in use; nothing when there is none.
  static void Append(const std::string& log, const std::string& text);
};
