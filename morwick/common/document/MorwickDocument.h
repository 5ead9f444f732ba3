// MorwickDocument: the product's processing document, "MorwickDocumentClass". It is the plug-in
// document with factory presets and compare slots whose output network holds the pitch-correction
// bay "PsolaBay", and adds to it:
//
// - Two transposition parameters, discrete, archivable and exposed, appended to the document's
//   children after everything its XML and networks put there, "pitchTranspose" first:
//     "pitchTranspose"   25 steps "Up Octave" (0) ... "None" (12) ... "Down Octave" (24); starts
//                        at and defaults to "None"
//     "formantTranspose" 11 steps "Smallest" (0) ... "Natural" (5) ... "Biggest" (10); starts at
//                        and defaults to "Natural"
//   Whenever either changes, the bay's "PitchShift" becomes (12 - p) x 100 cents and its
//   "FormantShift" (5 - f) x 100 + 0.5 x "PitchShift" cents (p, f: the selected indexes), so a
//   formant step follows half the pitch transposition. The bay applies both while its
//   "transposeOnOff" is "On".
// - MIDI scale entry: while the document's "AcceptMIDI" (defined by its XML) is at index 1, a note
//   on toggles the note's degree above the key in the bay's "notesInScale" (the tonic excepted);
//   note-offs never change anything.
// - The custom-scale messages: "MORWICKCUSTOMSCALEDONE" keeps the scale notes as a named custom
//   scale through the naming dialog (SaveCustomScale); "MORWICKCUSTOMSCALECANCEL" drops the edits
//   by selecting the current scale again.
//
// The bay's elements are found by name in the document's tree when the document is made; an
// element that is not there leaves what needs it without effect.
//
// Thread rule: made, used and destroyed on the thread that dispatches the application's queue
// (the host's main thread), except HandleZMessage with "ZMIDINOTEON" / "ZMIDINOTEOFF", which a host
// wrapper may call on its MIDI (audio) thread: that path reads values, writes one sample of
// "notesInScale" in place and marks it, without allocating, locking or posting, and the change
// reaches the bay with the next flush of deferred changes. The bay rewrites the same buffer on the
// main thread when it applies a scale, so a note delivered during that rewrite may be lost to it.
// The document takes no lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZElementBinding.h"
#include "ZMessageIds.h"
#include "ZPluginPresetsAudioDocument.h"

namespace tarvo {

class ZBay;
class MorwickCustomScales;

class MorwickDocument : public ZPluginPresetsAudioDocument {
 public:
  // The product's two messages, as the product's hooks define them.
  static constexpr int32_t kCustomScaleDone = ZUSERMESSAGESTART;        // "MORWICKCUSTOMSCALEDONE"
  static constexpr int32_t kCustomScaleCancel = ZUSERMESSAGESTART + 1;  // "MORWICKCUSTOMSCALECANCEL"

  // Builds the audio document (networks and bays) and the presets document from `xml`, finds the
  // bay's elements and "AcceptMIDI", then appends "pitchTranspose" and "formantTranspose",
  // marked as changed so that the first flush sets both shifts to 0. Raises what the base
  // documents raise.
  MorwickDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Stops observing the elements it observes: they may outlive it.
  ~MorwickDocument() override;

  // True for exactly "MorwickDocumentClass", "ZAudioDocumentClass", "ZDocumentClass",
  // "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  //   "ZMIDINOTEON"          toggles the scale note of its "Which" (unsigned 8-bit) while
  //                          "AcceptMIDI" is 1; see the top of this file for the thread
  //   "ZMIDINOTEOFF"         nothing
  //   kCustomScaleDone       SaveCustomScale
  //   kCustomScaleCancel     "scale" selects its current index again, not silently
  //   anything else          the presets document; "ZELEMENTCHANGED" reaches OnElementChanged there
  // An element found under one of the names but of another type raises its typed operation's
  // ZException -1 to the caller.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // The transposition rule when `element` is "pitchTranspose" or "formantTranspose"; nothing for
  // any other element or null. Sets nothing without both "PitchShift" and "FormantShift".
  void OnElementChanged(ZElement* element) override;
  // Keeps the notes of "notesInScale" that are exactly 1.0 as a custom scale: runs the naming
  // dialog until the user confirms a name that is not empty or cancels; a confirmed name is added
  // to "PsolaBay" with those degrees (MorwickCustomScales::AddCustomScale) and selected in "scale", not
  // silently. Nothing happens without "notesInScale", "scale", a bay named "PsolaBay" that keeps custom scales in
  // the output network, or a dialog window; a cancel changes nothing.
  virtual void SaveCustomScale();

  // The degree above the key's tonic of MIDI note `note` in the key at index `keyIndex` ("A" = 0,
  // "C" = 3), 0 to 11; -1 for a key index outside 0 to 11. Any thread.
  static int32_t ScaleDegree(int32_t note, int32_t keyIndex);

 private:
  void ToggleScaleNote(const ZMessage& message);
  void CancelScaleEdits();
  // The pitch-correction bay of the output network, or null; `holder` keeps it alive.
  MorwickCustomScales* FindPsolaBay(boost::shared_ptr<ZBay>& holder);
  boost::shared_ptr<ZElement> MakeTransposeElement(const char* name, const char* const* items, int count,
                                                   int initial, const char* const labels[3]);

  boost::shared_ptr<ZElement> notesInScale;      // bay: 12 flags from the tonic, 1.0 = in the scale
  boost::shared_ptr<ZElement> key;               // bay: "A" ... "G#"
  boost::shared_ptr<ZElement> scale;             // bay: built-in, then custom scale names
  boost::shared_ptr<ZElement> pitchTranspose;    // own: semitone steps, see the top of this file
  boost::shared_ptr<ZElement> formantTranspose;  // own
  boost::shared_ptr<ZElement> pitchShift;        // bay: cents
  boost::shared_ptr<ZElement> formantShift;      // bay: cents
  boost::shared_ptr<ZElement> transposeOnOff;    // bay: held, never read or set here
  boost::shared_ptr<ZElement> acceptMIDI;        // own XML: index 1 = notes edit the scale
  // The document observes "AcceptMIDI", "key" and its two transposition elements.
  std::vector<ZElementBinding> bindings;
};

}  // namespace tarvo
