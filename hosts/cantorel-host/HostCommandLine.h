// cantorel-host's command line, read whole before anything is loaded: the command, its operands and
// the options, each checked for its form (the names and values in it are checked later, against
// the bundle and the files).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "NoteSchedule.h"

namespace tarvo {
namespace host {

struct HostCommandLine {
  typedef std::pair<std::string, std::string> Assignment;  // NAME=VALUE

  std::string command;
  std::vector<std::string> operands;  // after the command
  std::string bundle;                 // empty: the default
  uint32_t type = 0;                  // 0: the command's default
  std::vector<Assignment> sets;       // --set, in order
  std::vector<Assignment> elements;   // --element, in order
  std::string preset;
  std::string loadChunk;
  std::string saveChunk;
  std::string renderInput;  // editor: played through the instance while the editor is open
  std::string events;       // editor: the script of user actions
  uint32_t chunk = 0;  // 0: the settings chunk
  std::vector<NoteSpec> notes;
  int32_t bufferFrames = 512;
  bool bypass = false;
  bool align = true;

  // Raises HostFailure (kHostUsageError) with the line that says what is wrong: an unknown or
  // repeated option, an option without its value or with a value of the wrong form, an option the
  // command does not take, a missing command, or operands the command does not take.
  static HostCommandLine Parse(const std::vector<std::string>& arguments);
};

}  // namespace host
}  // namespace tarvo
