// CTemplateProcessAS: an AudioSuite instance, rendering a selection offline in runs of blocks
// through the same signal looper as the real-time path. Because the engine delays its output by
// its latency, a run drops the first latency frames it renders, so that the rendered audio lines
// up with the selection: with a latency of 700 frames and blocks of 512 the blocks of a run yield
// 0, 324, 512, 512, ... frames. The last latency frames of the engine's output stay in the looper
// and go with the reset at the end of the run; the host renders blocks of silence after the
// selection to collect them.
//
// A run (SetProcessing): at its start the looper takes the run's block size, the latency of the
// present rate is read and the frames done are counted from 0; at its end the engine and the
// looper are reset. Only 32-bit float blocks are rendered: a run of any other sample format is
// refused (kDAEErr_UnsupportedFormat) with the line "only float audio data is supported for AS
// process" in "plugin.err".
//
// A block (ProcessBlock):
//   master bypass on   each connected output takes its input unchanged; no latency is dropped,
//                      nothing reaches the engine.
//   otherwise          every looper channel takes the block, a connected input's or silence, but
//                      only when every channel has room; the looper renders; each connected
//                      output takes its channel's frames (silence when the FIFOs fall short), less
//                      the frames of the latency still to drop, which are cut from its front.
// Switching the master bypass on resets the engine.
//
// Thread rule: the host's render thread for ProcessBlock; the main thread for the rest.
#pragma once

#include <cstdint>
#include <memory>

#include "CTemplateProcess.h"
#include "protools/CEffectProcessAS.h"

class CTemplateProcessAS : public CEffectProcessAS, public virtual CTemplateProcess {
 public:
  CTemplateProcessAS();
  ~CTemplateProcessAS() override;

  // See the top of this file; 0, or the error code.
  int32_t SetProcessing(bool start) override;
  // The frames produced, or kDAEErr_InputNotConnected (-7103) without input channel 1.
  int32_t ProcessBlock(bool bypass) override;
  // For the output position of a channel (from 1): while a preview runs, the position of the
  // output record starts the frames done again; otherwise, once the latency has been dropped,
  // *result = frames done + the input record's position, while both and the sum fit the 32 bits of
  // the answer (nothing is written past them: the run counts its frames in 64 bits). 0.
  int32_t GetPosition(int16_t channel, int32_t position, int32_t* result) override;
  // The master bypass switched on resets the engine first; then the kit's.
  int32_t SetControlValue(int32_t control, int32_t value) override;

  // Bytes per sample of a sample-format code: 4 for 32-bit float and 32-bit integer, 3 for 24-bit
  // integer, 0 for a code the kit does not know.
  static int32_t BytesPerSampleFromFormat(int32_t format);

 private:
  void Silence(int32_t frames);

  int64_t fFramesDone;                      // input frames consumed since the run started: a run may
                                            // pass 2^31 (13.5 h at 44.1 kHz)
  int32_t fBlockFrames;                     // the largest block of the run
  std::unique_ptr<float[]> fZeroBuffer;     // fBlockFrames zeros: the input of an unconnected channel
  std::unique_ptr<float[]> fScratchBuffer;  // fBlockFrames: where an unconnected output's samples go
};

// The process factory of the AudioSuite types: a new instance, or CDAEError -7054 when its
// framework applications could not be made (CTemplateProcess::ValidOrRefused).
CEffectProcess* NewTemplateProcessAS();
