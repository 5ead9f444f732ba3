// The settings a render starts from, applied to an initialised instance as a host restores a
// session and a user then moves controls: a saved chunk or a preset file, element states edited in
// the settings chunk, host controls, the master bypass; and the settings chunk saved afterwards.
//
// The settings chunk is the chunk whose text holds the plug-in's element states as preset XML
// (SettingsText.h): 'xmlC' "Complete Plugins Settings" unless another is named. A chunk handed to
// the plug-in counts as bad, and nothing is kept of the step, when the plug-in refuses it, or when
// it should be preset XML and is not. An alert the plug-in shows while it loads a chunk it then
// takes (a preset of another version: "Could not load preset") is reported, followed by a warning
// that says the chunk was loaded all the same, and the step goes on.
//
// Threads: the host's main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AlertLog.h"
#include "HostControls.h"
#include "SettingsChunk.h"
#include "SettingsText.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace host {

class InstanceSettings {
 public:
  typedef std::pair<std::string, std::string> Assignment;  // NAME=VALUE

  static const uint32_t kSettingsChunkID;  // 'xmlC'

  // chunkID: the settings chunk; 0 for kSettingsChunkID.
  InstanceSettings(protools::PlugInInstance& instance, uint32_t chunkID, AlertLog& alerts);

  // Each raises HostFailure (kHostInputError) naming what is wrong with the file, the name or the
  // value; (kHostBundleError) when the plug-in answers an error to a plain query.
  //
  // A chunk file as --save-chunk writes it; its header names the chunk it restores. A preset file
  // is refused with the option that reads it.
  void LoadChunk(const WalkedName& name);
  // A preset file: its first top-level `preset` becomes the settings chunk's text. A saved chunk is
  // refused with the option that reads it.
  void LoadPreset(const WalkedName& name);
  // Every stored state of each named element takes its value (a discrete element's value name or
  // index, a float's or a position's number), normalised as the plug-in normalises it: a float
  // brought into its control's range or the range the plug-in stores for it (not the default range
  // -1 to 1 of an element that has none of its own), a number for a discrete element to the
  // nearest index of its list, a position to the nearest whole number. Then the chunk goes back to
  // the plug-in in one piece. Answers the elements whose value taken differs from the one given
  // (detune=-1e9 taken as -50, or a value the plug-in itself changed: the scale index 2.9 as 2),
  // each with the value it holds.
  std::vector<Assignment> SetElements(const std::vector<Assignment>& elements);
  // Each control, in order (HostControls.h). Answers the controls whose value taken differs from
  // the one given, as "NAME=GIVEN" and the value taken.
  std::vector<Assignment> SetControls(const std::vector<Assignment>& controls);
  void SetBypass();
  // The value the settings chunk stores for each of `elements`, in their order, as its text (an
  // index for a discrete element); empty for an element it stores no state of, and for all when the
  // instance offers no settings chunk or it holds no element states.
  std::vector<std::string> StoredValues(const std::vector<std::string>& elements);
  // Raises what SaveChunk would when the instance offers no settings chunk, so that a render is not
  // made in vain.
  void CheckChunk();
  // Writes the settings chunk to `output` (committed by the caller); answers the bytes written.
  size_t SaveChunk(OutputFile& output);

  HostControls& Controls() { return *fControls; }
  uint32_t ChunkID() const { return fChunkID; }

 private:
  SettingsChunk Current(uint32_t chunkID, const std::string& purpose);
  SettingsText Text(const SettingsChunk& chunk, const std::string& source);
  void Restore(const SettingsChunk& chunk, const std::string& source);
  // The value to store for `state`, an element of `text`.
  std::string StoredValue(const SettingsText& text, const SettingsText::State& state, const std::string& value);
  std::string TypeName() const;

  protools::PlugInInstance& fInstance;
  uint32_t fChunkID;
  AlertLog& fAlerts;
  std::unique_ptr<HostControls> fControls;
};

}  // namespace host
}  // namespace tarvo
