/*
 * Renders an AudioSuite selection block by block through the looper path and trims the engine's
 * latency from what the host gets back. SetProcessing sizes the zero and scratch buffers and
 * fBlockFrames for the run, and ProcessBlock takes fBlockFrames as its upper limit, so a run has
 * to be started before its blocks. ProcessBlock advances fFramesDone, the counter that decides
 * both how much latency is still to be cut and when GetPosition begins to answer.
 */
#include "CTemplateProcessAS.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "PluginLogs.h"
#include "ZException.h"
#include "protools/DAEPlugInInterface.h"

namespace {
constexpr int kLooperChannels = 2;
}  // namespace

CTemplateProcessAS::CTemplateProcessAS() : fFramesDone(0), fBlockFrames(0) {}

CTemplateProcessAS::~CTemplateProcessAS() {}

int32_t CTemplateProcessAS::BytesPerSampleFromFormat(int32_t format) {
  switch (format) {
    case kDAESampleFormat_Float32:
    case kDAESampleFormat_Int32:
      return 4;
    case kDAESampleFormat_Int24:
      return 3;
    default:
      return 0;
  }
}

int32_t CTemplateProcessAS::SetProcessing(bool start) {
  try {
    ResetPlugin(!start);
    if (!start) return 0;
    fFramesDone = 0;
    int32_t frames = 0;
    if (IsInputConnected(1)) {
      const DAEAudioBlock* input = GetInputBlock(0);
      if (!input || input->sampleFormat != kDAESampleFormat_Float32) {
        TARVO_LOG(tarvo::PluginErrorLog(), "only float audio data is supported for AS process\n");
        return kDAEErr_UnsupportedFormat;
      }
      // The block size arrives in bytes: 4096 bytes of 32-bit float give 1024 frames. The format
      // check above also keeps the divisor at 4, since an unknown code would make it 0.
      frames = input->byteCount / BytesPerSampleFromFormat(input->sampleFormat);
    }
    // At least one float is allocated even when channel 1 is unconnected and frames is 0. The
    // trailing () zeroes the array, which unconnected inputs rely on.
    fZeroBuffer.reset(new float[size_t(std::max(frames, 1))]());
    fScratchBuffer.reset(new float[size_t(std::max(frames, 1))]());
    fBlockFrames = frames;
    SetMaxBlockSize(frames);
    fLatency = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  return 0;
}

void CTemplateProcessAS::Silence(int32_t frames) {
  for (int c = 0; c < kLooperChannels; ++c) {
    DAEAudioBlock* output = GetOutputBlock(c);
    if (IsOutputConnected(c + 1) && output && output->data)
      std::fill(static_cast<float*>(output->data), static_cast<float*>(output->data) + frames, 0.0f);
  }
}

int32_t CTemplateProcessAS::ProcessBlock(bool bypass) {
  if (!IsInputConnected(1)) return kDAEErr_InputNotConnected;
  const DAEAudioBlock* first = GetInputBlock(0);
  const int32_t frames = first ? first->frameCount : 0;
  // fBlockFrames is also the length of the zero and scratch buffers, so a larger block would run
  // past their ends.
  if (frames < 0 || frames > fBlockFrames) return kDAEErr_Param;
  int32_t produced = frames;
  if (bypass) {
    for (int c = 0; c < kLooperChannels; ++c) {
      DAEAudioBlock* input = GetInputBlock(c);
      DAEAudioBlock* output = GetOutputBlock(c);
      if (IsInputConnected(c + 1) && IsOutputConnected(c + 1) && input->data != output->data)
        std::memcpy(output->data, input->data, sizeof(float) * size_t(frames));
    }
  } else {
    const float* in[kLooperChannels];
    float* out[kLooperChannels];
    for (int c = 0; c < kLooperChannels; ++c) {
      in[c] = IsInputConnected(c + 1) ? static_cast<const float*>(GetInputBlock(c)->data) : fZeroBuffer.get();
      out[c] = IsOutputConnected(c + 1) ? static_cast<float*>(GetOutputBlock(c)->data) : fScratchBuffer.get();
    }
    ProcessHostBuffer(in, out, kLooperChannels, frames);
    // The first latency frames of a run are the engine's delay, not audio of the selection.
    if (fFramesDone < fLatency && GetProcessMode() != kDAEProcessMode_Preview) {
      // The cut can span several blocks, hence the smaller of the two: with a latency of 100 and a
      // first block of 512, skip is 100 and 412 frames remain.
      const int32_t skip = int32_t(std::min<int64_t>(frames, fLatency - fFramesDone));
      produced = frames - skip;
      for (int c = 0; c < kLooperChannels; ++c)
        if (IsOutputConnected(c + 1)) {
          // The kept frames move down within one buffer and can overlap their old place, which
          // memmove allows and memcpy does not.
          auto* data = static_cast<float*>(GetOutputBlock(c)->data);
          std::memmove(data, data + skip, sizeof(float) * size_t(produced));
        }
    }
  }
  for (int c = 0; c < kLooperChannels; ++c) {
    if (IsInputConnected(c + 1)) GetInputBlock(c)->frameCount = 0;
    if (IsOutputConnected(c + 1)) GetOutputBlock(c)->frameCount = produced;
  }
  // Counts the frames consumed, not those produced; otherwise a block trimmed to nothing would
  // never use up any latency.
  fFramesDone += frames;
  return produced;
}

int32_t CTemplateProcessAS::GetPosition(int16_t channel, int32_t position, int32_t* result) {
  const int c = channel - 1;
  DAEAudioBlock* output = GetOutputBlock(c);
  DAEAudioBlock* input = GetInputBlock(c);
  if (output && GetProcessMode() == kDAEProcessMode_Preview) {
    if (output->position == position) fFramesDone = 0;
    return 0;
  }
  if (!input || fFramesDone < fLatency || !result || fFramesDone > INT32_MAX) return 0;
  // Added in 64 bits so that the sum cannot overflow before the range test: 1024 frames done at
  // input position 44100 answer 45124.
  const int64_t answer = fFramesDone + input->position;
  if (answer >= INT32_MIN && answer <= INT32_MAX) *result = int32_t(answer);
  return 0;
}

int32_t CTemplateProcessAS::SetControlValue(int32_t control, int32_t value) {
  if (control == GetMasterBypassControlIndex()) {
    try {
      // INT32_MAX is the value that asks for the reset. A ZException from it is reported, and the
      // control value still goes to the base class.
      ResetPlugin(value == INT32_MAX);
    } catch (tarvo::ZException& e) {
      e.Report();
    }
  }
  return CTemplateProcess::SetControlValue(control, value);
}

CEffectProcess* NewTemplateProcessAS() { return CTemplateProcess::ValidOrRefused(new CTemplateProcessAS); }
