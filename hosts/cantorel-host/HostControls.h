// The host controls of an instance as a host's automation sees them, and the names and values a
// user may give them on the command line.
//
// A control is named by any form of its name ("Correct Pitch", "CorrPitch") or by the name of the
// element whose stored state it sets ("pitchCorrectionOnOff"). The plug-in tells a host no element
// names, only its controls and its settings chunk, which stores every element's state by name; so
// the host learns which element a control sets by asking the plug-in: it moves the control to
// another value, reads the settings chunk and finds the state that took that value, then puts the
// control back (LearnElements). A discrete or on/off control takes one of the texts the plug-in
// shows for its values ("On") or an index from its minimum; a continuous control takes a number in
// its own unit. A number is normalised as the plug-in normalises it (CommandLineValue.h): brought
// into a continuous control's range, or to the nearest index of a discrete one.
//
// Threads: the host's main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SettingsText.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace host {

class HostControls {
 public:
  struct Control {
    protools::ControlInfo info;
    std::vector<std::string> names;       // every form of its name, longest first
    std::vector<std::string> valueNames;  // discrete and on/off: the plug-in's text for each index from the minimum
    std::string element;                  // the element whose state it sets, or empty (not learnt, or none)
    bool probed = false;                  // its element has been looked for
  };

  // Reads every control of the instance. Raises HostFailure (kHostBundleError) when the plug-in
  // answers a query with an error.
  explicit HostControls(protools::PlugInInstance& instance);

  const std::vector<Control>& All() const { return fControls; }
  // The control that one of whose names, or whose element, is `name`; null when none is.
  const Control* Find(const std::string& name) const;
  const Control* FindByElement(const std::string& element) const;
  // The controls one of whose names, or whose element, is nearest `name` and near it, as a refusal
  // offers them (NearNames.h): "Pitch Correction Time" finds "Pitch Correcton Time", whose element
  // is pitchCorrectionTime. Only elements already learnt count.
  std::vector<const Control*> Near(const std::string& name) const;

  // Finds the element of each control but the master bypass in the settings chunk `chunkID` (see
  // the top of this file); nothing when the instance offers no such chunk or it holds no element
  // states. Every control is back at its value when this returns.
  void LearnElements(uint32_t chunkID);
  // Finds the control that sets the element `element`, probing the controls not probed yet one at a
  // time, those whose names are most like the element's first (the name's words found in the
  // element's name, letters and digits compared without case: "key" tries "Key" first,
  // "pitchCorrectionOnOff" "Correct Pitch"), until one sets it; null when none does. A probe moves
  // a control and reads the chunk, so a few names cost a few probes rather than one per control.
  const Control* LearnElement(uint32_t chunkID, const std::string& element);
  // LearnElement for each of several elements (an empty name: every control), the chunk read once
  // before the probes of them all: a name costs its probes only.
  void LearnElements(uint32_t chunkID, const std::vector<std::string>& elements);

  // What a control takes for a text of the command line.
  struct Value {
    int32_t value = 0;      // the 32-bit value handed to the plug-in
    std::string taken;      // the value taken as the program prints it: a number, or a shown text
    bool adjusted = false;  // the value taken is not the number given (a name is taken as it is)
  };
  // The value for `text` as the control takes it (see the top of this file). Raises HostFailure
  // (kHostInputError) with what the control takes for a text that is neither one of its names nor
  // a number.
  Value ValueFor(const Control& control, const std::string& text) const;
  // A 32-bit value as the plug-in shows it.
  std::string Shown(const Control& control, int32_t value) const;
  // What the control takes, for the listing and the error lines: "\"Off\", \"On\"" or "0 to 400".
  std::string Takes(const Control& control) const;

 private:
  std::vector<std::string> NameForms(int32_t control) const;
  std::string ProbeElement(const Control& control, uint32_t chunkID, const SettingsText& before);

  protools::PlugInInstance& fInstance;
  std::vector<Control> fControls;
};

// A number written with '.' as the decimal point, whatever the locale; false when the whole text is
// not one finite number.
bool ParseNumber(const std::string& text, double* number);
// A whole number; false when the whole text is not one that fits 32 bits.
bool ParseInteger(const std::string& text, int32_t* number);

}  // namespace host
}  // namespace tarvo
