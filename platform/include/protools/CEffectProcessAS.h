// The AudioSuite form of an effect instance: the host renders a selection offline, in runs of
// blocks. A run starts with SetProcessing(true), hands blocks to ProcessBlock and ends with
// SetProcessing(false). For each block the host describes every channel's audio by an input and
// an output record (DAEAudioBlock); the plug-in reads the input records, writes the outputs and
// sets the output records' frame counts to the frames produced and the input records' to 0 when
// it consumed them.
//
// The library hands only 32-bit float blocks to a plug-in: a run or block in any other format is
// refused before it reaches these operations.
#pragma once

#include "protools/CEffectProcess.h"

class CEffectProcessAS : public virtual CEffectProcess {
 public:
  CEffectProcessAS();
  ~CEffectProcessAS() override;

  // Begins (true) or ends (false) a run. At the start the records describe the blocks to come:
  // their byte counts give the largest block, their data may be null. Answers 0 here.
  virtual int32_t SetProcessing(bool start);
  // Renders one block; bypass is the master bypass. Answers the frames produced, or a negative
  // host error code. Produces nothing here.
  virtual int32_t ProcessBlock(bool bypass);
  // The host asks which position an output position of a channel (from 1) stands for; the answer
  // goes into *result, which stays untouched when the plug-in has none. Answers 0; writes nothing
  // here.
  virtual int32_t GetPosition(int16_t channel, int32_t position, int32_t* result);

  // The records of the current block (or of the run's start), by channel index from 0; null for a
  // channel the type does not have. Valid during the operations above.
  DAEAudioBlock* GetInputBlock(int32_t channelIndex);
  DAEAudioBlock* GetOutputBlock(int32_t channelIndex);
  // kDAEProcessMode_Render or kDAEProcessMode_Preview, for the current run.
  int32_t GetProcessMode() const { return fProcessMode; }

 private:
  friend struct DAEInstance;

  DAEAudioBlock fInputBlocks[kMaxChannels] = {};
  DAEAudioBlock fOutputBlocks[kMaxChannels] = {};
  int32_t fProcessMode = kDAEProcessMode_Render;
};
