// EditorScriptSession: a script of user actions played against a plug-in's editor by the host
// programs that show one (cantorel-host editor, cantorel-auhost editor), from the check of the
// files it names to its last line, in one place for both.
//
// The recipe:
//   NamedFiles files;                                   the command's own files
//   EditorScriptSession session(line.events, files);    before anything is loaded
//   ... load, apply the settings, open the editor ...
//   session.Fit(width, height);                         the editor's size, before the outputs open
//   ... open the outputs ...
//   session.Play(window, hooks);
//
// The constructor names the script ("--events") with the command's files and compares them (a
// clash: kHostUsageError), reads the script whole, names the files it names beside them and
// compares them all again, so that a script that clashes with the command (`dialog save` naming
// the script, `dialog open` naming OUT) is refused as a clash too, before each of the script's
// files is checked on its own (EventScript::CheckFiles: kHostInputError), and then the scratch
// folder the editor's picture is drawn through (ScratchFile::CheckFolder: kHostInputError). An
// empty path names no script: the command's files are compared and the scratch folder checked, and
// Play does nothing.
//
// Fit reads the script again, its points against the editor's size (before it, they are checked
// against the coordinate range only). Play plays it with the time a plug-in's editor needs after
// each whole gesture (EventScriptPlayer::kPlugInSettleSeconds) and the program's hooks; a line that
// `warn` gets names the script: "'SCRIPT': script line N: ...". Every file is reached through the
// walk of its name in Files(): the script itself, what it checks, and the snapshots it writes
// (unless a `snapshot` hook writes them).
//
// Every failure raises HostFailure with one line: a clash as NamedFiles says it; anything else
// "'SCRIPT': what", where what is the script's own message ("script line N: ..."), or
// "script line N: " and what a hook raised. Status kHostInputError, unless a hook raised a
// HostFailure of another status.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <string>

#include "EventScript.h"
#include "EventScriptPlayer.h"
#include "NamedFiles.h"
#include "carbon/MacWindows.h"

namespace tarvo {
namespace host {

class EditorScriptSession {
 public:
  EditorScriptSession(const std::string& path, NamedFiles files);

  void Fit(int width, int height);
  void Play(WindowRef window, EventScriptPlayer::Hooks hooks) const;
  // The command's files and the script's, as compared.
  const NamedFiles& Files() const { return fFiles; }

 private:
  // "'SCRIPT': what".
  std::string Named(const std::string& what) const;

  NamedFiles fFiles;
  std::string fPath;  // as the user gave it; empty for none
  std::string fText;  // the script, read whole
  EventScript fScript;
};

}  // namespace host
}  // namespace tarvo
