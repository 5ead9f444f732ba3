#include "EditorScriptSession.h"

#include <stdexcept>
#include <utility>

#include "HostFailure.h"
#include "ScratchFile.h"

namespace tarvo {
namespace host {

namespace {

// No output of the command may be one of its inputs or another of its outputs.
void CompareFiles(const NamedFiles& files) {
  try {
    files.Check();
  } catch (const FileClash& clash) {
    throw HostFailure(kHostUsageError, clash.what());
  }
}

}  // namespace

EditorScriptSession::EditorScriptSession(const std::string& path, NamedFiles files)
    : fFiles(std::move(files)), fPath(path) {
  fFiles.Input("--events", path);
  CompareFiles(fFiles);  // the command's own, before the script is read
  if (!path.empty()) {
    try {
      fText = EventScript::ReadText(*fFiles.Walked(path));
      fScript = EventScript::Read(fText, EventScript::Options());
      for (const EventScript::NamedFile& named : fScript.Files()) NameScriptFile(named, &fFiles);
      CompareFiles(fFiles);
      fScript.CheckFiles(fFiles);
    } catch (const EventScriptError& e) {
      throw HostFailure(kHostInputError, Named(e.what()));
    }
  }
  // The editor's picture is drawn through a scratch file at the end: a script that saves presets is
  // not to play, nor a file to render for minutes, when the picture cannot be made afterwards.
  try {
    ScratchFile::CheckFolder();
  } catch (const std::runtime_error& e) {
    const std::string what = std::string("the editor's picture cannot be drawn: ") + e.what();
    throw HostFailure(kHostInputError, path.empty() ? what : Named(what));
  }
}

void EditorScriptSession::Fit(int width, int height) {
  if (fPath.empty()) return;
  EventScript::Options options;
  options.width = width;
  options.height = height;
  try {
    fScript = EventScript::Read(fText, options);
  } catch (const EventScriptError& e) {
    throw HostFailure(kHostInputError, Named(e.what()));
  }
}

void EditorScriptSession::Play(WindowRef window, EventScriptPlayer::Hooks hooks) const {
  if (fPath.empty()) return;
  hooks.settle = EventScriptPlayer::kPlugInSettleSeconds;
  hooks.walked = [this](const std::string& path) { return fFiles.Walked(path); };
  if (hooks.warn) hooks.warn = [this, warn = hooks.warn](const std::string& line) { warn(Named(line)); };
  EventScriptPlayer player(window, hooks);
  try {
    player.Play(fScript);
  } catch (const EventScriptError& e) {
    throw HostFailure(kHostInputError, Named(e.what()));
  } catch (const HostFailure& failure) {
    throw HostFailure(failure.Status(), Named("script line " + std::to_string(player.Line()) + ": " + failure.what()));
  } catch (const std::runtime_error& e) {
    throw HostFailure(kHostInputError, Named("script line " + std::to_string(player.Line()) + ": " + e.what()));
  }
}

std::string EditorScriptSession::Named(const std::string& what) const { return "'" + fPath + "': " + what; }

}  // namespace host
}  // namespace tarvo
