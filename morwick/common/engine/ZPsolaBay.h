// ZPsolaBay: puts the pitch-correction engine (PsolaClass) into a signal graph. As a block
// processing bay it hands the engine whole blocks of round(rate x 0.0116) frames (512 at
// 44.1 kHz). Its configuration is published as 22 parameter elements, which the product's
// document, the editor, the host parameters and presets work on; nothing else calls the engine.
// The product finds the bay by its name "PsolaBay" and adds custom scales with AddCustomScale.
// XML: <bay name="PsolaBay" class="ZPsolaBayClass" numchannels="1|2">.
//
// Elements, in group order (name: values or range; default):
//   "PitchShift", "FormantShift": cents, -1200 to 1200; 0. Applied while transposition is on.
//   "pitchCorrectionOnOff", "transposeOnOff": "Bypass", "On"; "Bypass". Exposed.
//   "currentScaleModified": "No", "Yes": the notes in use were set by hand. Not observed.
//   "key": "A" ... "G#"; "C". Exposed.   "scale": built-in then custom scale names; "Major".
//   "BuiltInScaleNames", "CustomScaleNames" (saved with its list), "intonation" (ten tables).
//   "sourceType": the pitch range looked for; "Normal (D2 - E6)". Exposed.
//   "detune": cents, -50 to 50; 0.   "pitchCorrectionTime": ms, 0 to 400; 50. Exposed.
//   "pitchReference": "Left", "Right", "Stereo"; "Stereo".
//   Read-outs written after every block: "correctionMeter" (cents), "inputPitch", "outputPitch"
//   (Hz); 0 each while bypassed. The bay observes them too, and no rule of it takes their notices.
//   Buffers of 12 flags counted from the key: "ignoredNotes", "notesInScale" (the notes in use),
//   "currentCustomScale" (the last notes set by hand); "customScaleTones": 16 rows of 12 flags,
//   the saved custom scales. "currentScaleIndex": the saved form of "scale".
//
// Preparing (Prepare, and again on every "ZMAXBUFFERCHANGED") fixes the block size from the
// sample rate, makes a new engine and its latency-compensating delay lines, and starts in the
// settled bypass. A preparation or a rate for the format the latest engine was made for (the same
// rate and maximum buffer) keeps that engine, cleared and settled as a new one would start: the
// format makes an engine once per real change. The first preparation, and "ZSETDEFAULTS", put the elements back to their
// defaults; a later preparation keeps the user's values and the new engine is given them all.
// The bay's own latency is the engine's plus one block (18359 + 512 = 18871 frames at 44.1 kHz).
// A rate that gives no block (below 44 Hz) gives no engine and Prepare answers false. From
// 10,485,760 Hz the engine cannot be sized: its transform would pass 2^20 points (the transform's
// ZException passes on) and, from about 628 MHz, its rings 2^28 samples (Prepare answers false).
// The bay then outputs silence with no latency. Which rates between the engine processes soundly:
// MorwickSampleRates.h.
//
// Channels. One channel goes through the engine's one-channel form, which analyses it at its own
// level whatever the "pitchReference" (as "Left" does); so does the first of two where the host
// feeds the second silence for an input it lacks (a plug-in's one-channel types), as the graph's
// owner says with SetSignalInputs. Two channels go through the two-channel form, which analyses
// the channel "pitchReference" names.
//
// Bypass. With correction and transposition both off the signal passes through a delay line of
// the engine's latency instead of the engine. A switch either way goes on giving the output of
// the state being left for ceil(latency / block) blocks (36 at 44.1 kHz) while the other path
// fills, then hands over at a block boundary; both paths are delayed alike.
//
// Threads. Element changes arrive on the thread that drains the bay's looper (the graph thread)
// and never call the engine there: the engine's configuration is kept as a snapshot that is
// handed to the audio thread (ZRenderHandOver) and applied at the start of the next block. A new
// engine, made (allocated) on the graph thread by Prepare or a sample-rate change, is handed over
// the same way with its delay lines and takes the whole configuration when the audio thread
// picks it up; a reset is a flag the audio thread acts on at the next block. So the engine, its
// rings and the delay lines are only ever touched by the audio thread while blocks are processed,
// which never waits, allocates or frees. Set-up and element changes run on one graph thread.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "MorwickChoiceNames.h"
#include "MorwickCustomScales.h"
#include "MorwickScales.h"
#include "PsolaClass.h"
#include "ZBlockProcessingBay.h"
#include "ZMessage.h"
#include "ZRenderHandOver.h"
#include "ZString.h"

namespace tarvo {

class ZBuffer;
class ZDelayBuffer;
class ZElement;

class ZPsolaBay : public ZBlockProcessingBay, public MorwickCustomScales {
 public:
  static constexpr int kBuiltInScales = kMorwickBuiltInScales;  // "Chromatic", "Major", "Minor", "Blues"
  static constexpr int kIntonations = kMorwickIntonations;  // "Equal" ... "Mean"
  static constexpr int kSavedCustomScales = 16;  // rows of "customScaleTones"
  static constexpr int kNotes = 12;           // semitones of an octave

  // The block bay part (which refuses a "numchannels" outside 1 to 2 with ZException -1), the
  // four built-in scales and the elements, made with `looper` and observed by the bay. No engine
  // until Prepare. Graph thread.
  ZPsolaBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  // Stops observing its elements; the engine, delay lines and blocks go with the bay. Graph
  // thread, never while the bay is processed.
  ~ZPsolaBay() override;

  // "bay" with "name", "class" "ZPsolaBayClass" and "numchannels".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // Brings "currentScaleIndex" and "customScaleTones" up to date, then writes the element group.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // "ZELEMENTCHANGED" of one of the bay's elements: see the element-change rules in the source.
  // Other messages go to the signal bay ("ZSETDEFAULTS", "ZMAXBUFFERCHANGED", "ZSAMPLERATECHANGED",
  // "ZRESET"). Graph thread.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // A copy with the same channels, ports and scale table, fresh elements with their creation
  // values and no engine. Graph thread.
  boost::shared_ptr<ZBay> Clone() override;
  // New block size for the rate; when the bay has an engine, a new one for the rate and block
  // size, which keeps the bypass state. An engine the rate cannot size leaves the old one (the
  // output is then silence until a size fits). Graph thread.
  void OnSampleRateChanged() override;
  // The sixteen elements of the configuration back to their defaults, each marked as changed, and
  // the bypass requested. Graph thread.
  void SetDefaults() override;
  // See the top of this file. False when the block bay, the engine or a delay line cannot be
  // made; a ZException of an allocation passes on. Graph thread.
  bool Prepare() override;
  // The engine's signal state and the delay lines are cleared at the next block; the read-outs go
  // back to their defaults now; the bypass state stays. Graph thread.
  void Reset() override;
  // One block through the engine or the delay lines (see the top of this file), then the
  // read-outs. Audio thread, lock-free, allocation-free.
  void ProcessBlock() override;
  // How many of the bay's inputs, from the first, carry a signal of their own; the others carry
  // silence the host made up for an input it lacks. All of them until told. Graph thread, before
  // processing starts.
  void SetSignalInputs(int32_t count) { signalInputs.store(count, std::memory_order_relaxed); }

  // Adds a custom scale: its name to "scale" and "CustomScaleNames", its degrees (0 to 11; others
  // are dropped) to the scale table. Adding the 16th shows an alert that later ones are not saved
  // in presets, and waits for it. Graph thread.
  void AddCustomScale(const ZString& name, const std::vector<int32_t>& degrees) override;
  // Appends the four built-in scales to the scale table. Constructor; not virtual, since a
  // constructor never reaches an override.
  void InitBuiltInScales();
  // Hands the engine the tones of a scale: a table entry (an index at or past the table's end
  // gives "Chromatic", and "notesInScale" shows the entry), or with a negative index the notes
  // of "notesInScale"; each degree moved by the intonation table (an index outside 0 to 9 gives
  // "Equal"). Graph thread.
  virtual void ApplyScale(int32_t scaleIndex, int32_t intonationIndex);
  // The pitch range looked for, by "sourceType" index; any index but 1 to 4 gives the first.
  // Graph thread.
  virtual void SetSourceType(int32_t index);

  // Makes a new engine and delay lines for the sample rate and the block size and hands them to
  // the audio thread, to start in the settled bypass; sets the latency. False, changing nothing,
  // when the engine refuses the sizes. Graph thread.
  bool CreateEngine();
  // True when an engine was made for the current rate and maximum buffer. Graph thread.
  bool EngineFitsFormat() const;
  // "scale" lists the built-in names, then the custom names. Graph thread.
  void RebuildScaleList();
  // Writes the selected scale into "currentScaleIndex" and the first 16 custom scales into
  // "customScaleTones", silently. Graph thread.
  void SyncCustomScaleTones();
  // The custom part of the scale table made again from "customScaleTones". Graph thread.
  void RebuildCustomScales();

  // Frames per block for a rate: (int)(rate x 0.0116 + 0.5) in single precision (23 at 2000 Hz,
  // 0 below 44 Hz); 0 for a rate that is not a number and for one whose block no buffer holds.
  // Any thread.
  static int32_t BlockSizeForRate(float hertz);
  // The latency of the engine last made, frames (0 before). Graph thread.
  int32_t GetEngineLatency() const { return engineLatency; }
  // The scale table: built-in scales, then the custom ones. Graph thread.
  int CountScales() const { return int(scales.size()); }
  std::vector<int32_t> GetScaleDegrees(int index) const;

 protected:
  ZPsolaBay(const ZPsolaBay& source);

  // A new engine, not yet sized. Graph thread.
  virtual PsolaClass* MakeEngine();

 private:
  // What the engine is told, in its units. The graph thread keeps the wanted state and hands a
  // copy over; `changes` says which setters the copy asks for.
  struct EngineSettings {
    EngineSettings();
    float pitchShift;      // octaves
    float formantShift;    // octaves
    float referencePitch;  // Hz of the key's note
    float tones[PsolaClass::kMaxScaleTones];  // semitones above the key
    int32_t toneCount;
    float ignoredNotes[kNotes];  // 1.0: that note is not corrected
    float correctionTime;  // ms
    float lowestPitch;     // Hz
    float highestPitch;    // Hz
    bool correctionEnabled;
    bool transposeEnabled;
    int16_t referenceChannel;  // 0 left, 1 right, 2 both
    uint32_t changes;          // setter bits
  };

  // Everything the audio thread uses that preparing makes anew, all for one block size.
  struct EngineKit {
    std::unique_ptr<PsolaClass> engine;
    std::unique_ptr<ZDelayBuffer> delays[kMaxChannels];  // (block + latency) x 2 frames each
    std::unique_ptr<ZBuffer> scratch;       // one channel: the engine's unused second output
    std::unique_ptr<ZBuffer> ignoredNotes;  // the twelve flags the engine reads
    int32_t blockSize;                      // frames
    int32_t latency;                        // the engine's, frames
    bool startBypassed;                     // made by Prepare: start in the settled bypass
  };

  void CreateElements();
  // Stops observing every element and drops the pointers (ZSignalBay::ReleaseElement for each).
  void ReleaseElements();
  // True for a notice of "correctionMeter", "inputPitch" or "outputPitch".
  bool IsReadOut(ZElementId id) const;
  void OnElementChanged(ZElementId id);
  void NotesFromCustomScale();
  void SetReferencePitch();
  std::unique_ptr<EngineKit> MakeKit();
  void SendSettings(uint32_t changes);
  void CollectHandOvers();
  // Audio thread.
  void TakeHandOvers();
  void ApplySettings(uint32_t changes);
  void FeedDelayLines();
  // Writes the read-outs, each marked as changed only when its value moved. Audio thread.
  void SetReadOuts(float cents, float inputHz, float outputHz);

  // --- graph thread ---
  std::vector<std::vector<int32_t>> scales;  // semitone degrees; built-in first
  EngineSettings wanted;
  bool engineCreated = false;    // an engine has been made (not necessarily taken yet)
  bool defaultsApplied = false;  // the first preparation has set the defaults
  int32_t engineLatency = 0;  // frames
  int32_t engineBlockSize = 0;  // frames per block of the engine last made
  float engineRate = 0.0f;      // Hz, the format the latest engine was made for
  int32_t engineMaxBuffer = 0;  // frames, likewise
  ZRenderHandOver<EngineKit> kitHandOver;
  ZRenderHandOver<EngineSettings> settingsHandOver;
  std::atomic<bool> resetRequested{false};
  std::atomic<bool> settleRequested{false};  // the kept engine starts again in the settled bypass
  std::atomic<int32_t> signalInputs{kMaxChannels};  // inputs with a signal of their own

  boost::shared_ptr<ZElement> pitchShift;
  boost::shared_ptr<ZElement> formantShift;
  boost::shared_ptr<ZElement> pitchCorrectionOnOff;
  boost::shared_ptr<ZElement> currentScaleModified;
  boost::shared_ptr<ZElement> transposeOnOff;
  boost::shared_ptr<ZElement> key;
  boost::shared_ptr<ZElement> scale;
  boost::shared_ptr<ZElement> builtInScaleNames;
  boost::shared_ptr<ZElement> customScaleNames;
  boost::shared_ptr<ZElement> intonation;
  boost::shared_ptr<ZElement> sourceType;
  boost::shared_ptr<ZElement> detune;
  boost::shared_ptr<ZElement> pitchCorrectionTime;
  boost::shared_ptr<ZElement> pitchReference;
  boost::shared_ptr<ZElement> correctionMeter;
  boost::shared_ptr<ZElement> inputPitch;
  boost::shared_ptr<ZElement> outputPitch;
  boost::shared_ptr<ZElement> ignoredNotes;
  boost::shared_ptr<ZElement> notesInScale;
  boost::shared_ptr<ZElement> currentCustomScale;
  boost::shared_ptr<ZElement> customScaleTones;
  boost::shared_ptr<ZElement> currentScaleIndex;

  // --- audio thread ---
  std::unique_ptr<EngineKit> kit;           // in use; null until the first is taken
  std::unique_ptr<EngineSettings> applied{new EngineSettings(wanted)};  // the configuration the engine in use has
  int32_t processingState = 0;                  // 0 bypassed, 1 processing
  uint32_t transitionCounter = 0;               // frames run since the state last changed
};

}  // namespace tarvo
