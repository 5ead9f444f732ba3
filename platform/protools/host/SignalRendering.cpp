/*
 * Runs audio through a plug-in instance block by block, either with the real-time Render call or
 * as an AudioSuite run, where a block may yield fewer frames than it was given. The AudioSuite
 * form that takes a Signal wraps it in a reader and a writer and calls the streaming form, which
 * does the work. A Signal holds one equally long vector of samples per channel. The Signal forms
 * replace the caller's output only on success, while the streaming form hands frames to the writer
 * as they come.
 */
#include "protools/host/SignalRendering.h"

#include <algorithm>
#include <cstdint>

#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace protools {

namespace {
// The common length of the channels, or -1 when they differ.
int64_t FrameCount(const Signal& signal) {
  const int64_t frames = signal.empty() ? 0 : int64_t(signal[0].size());
  for (const auto& channel : signal)
    if (int64_t(channel.size()) != frames) return -1;
  return frames;
}

// The pointers hold only while the channel vectors keep their size, so callers size the buffers
// first and do not resize them afterwards.
std::vector<float*> Pointers(Signal& buffers) {
  std::vector<float*> pointers;
  for (auto& channel : buffers) pointers.push_back(channel.data());
  return pointers;
}
}  // namespace

Status RenderRealTime(PlugInInstance& instance, const Signal& input, int32_t bufferFrames, Signal* output) {
  const EffectTypeInfo& type = instance.Type();
  const int64_t frames = FrameCount(input);
  if (!output || bufferFrames < 1 || frames < 0 || int64_t(input.size()) != type.inputChannels) return kDAEErr_Param;
  Signal in(size_t(type.inputChannels), std::vector<float>(size_t(bufferFrames), 0.0f));
  Signal out(size_t(type.outputChannels), std::vector<float>(size_t(bufferFrames), 0.0f));
  std::vector<float*> inPointers = Pointers(in), outPointers = Pointers(out);
  Signal result(size_t(type.outputChannels), std::vector<float>(size_t(frames), 0.0f));
  for (int64_t start = 0; start < frames; start += bufferFrames) {
    // The last block may be short: 1000 frames in buffers of 512 make blocks of 512 and 488.
    const int32_t n = int32_t(std::min<int64_t>(bufferFrames, frames - start));
    for (size_t c = 0; c < in.size(); ++c) std::copy_n(input[c].begin() + start, n, in[c].begin());
    Status status = instance.Render(inPointers.data(), outPointers.data(), n);
    if (status != kDAENoErr) return status;
    for (size_t c = 0; c < out.size(); ++c) std::copy_n(out[c].begin(), n, result[c].begin() + start);
  }
  output->swap(result);
  return kDAENoErr;
}

Status RenderAudioSuite(PlugInInstance& instance, const Signal& input, int32_t blockFrames, Signal* output,
                        int32_t processMode) {
  const EffectTypeInfo& type = instance.Type();
  const int64_t frames = FrameCount(input);
  if (!output || frames < 0 || int64_t(input.size()) != type.inputChannels) return kDAEErr_Param;
  int64_t read = 0;
  const SignalReader reader = [&](float* const* channels, int32_t count) {
    // Once the input is used up this gives 0; a count below the one asked for is how the streaming
    // form learns where the selection ends.
    const long n = long(std::min<int64_t>(count, frames - read));
    for (size_t c = 0; c < input.size(); ++c) std::copy_n(input[c].begin() + read, n, channels[c]);
    read += n;
    return n;
  };
  Signal result(size_t(type.outputChannels));
  const SignalWriter writer = [&](const float* const* channels, int32_t count) {
    for (size_t c = 0; c < result.size(); ++c) result[c].insert(result[c].end(), channels[c], channels[c] + count);
  };
  const Status status = RenderAudioSuite(instance, reader, writer, blockFrames, processMode);
  if (status == kDAENoErr) output->swap(result);
  return status;
}

Status RenderAudioSuite(PlugInInstance& instance, const SignalReader& read, const SignalWriter& write,
                        int32_t blockFrames, int32_t processMode) {
  const EffectTypeInfo& type = instance.Type();
  // ProcessBlock pairs inputs with outputs and refuses unequal counts, so this is checked before a
  // run begins.
  if (blockFrames < 1 || type.inputChannels != type.outputChannels) return kDAEErr_Param;
  int32_t latency = 0;
  Status status = instance.GetLatency(&latency);
  if (status != kDAENoErr) return status;
  // Limits how many silent blocks are fed after the selection to draw out delayed frames. A
  // latency of 1000 with blocks of 512 gives 1 + 1 = 2 blocks.
  const int64_t extraBlocks = std::max(0, latency) / blockFrames + 1;

  Signal in(size_t(type.inputChannels), std::vector<float>(size_t(blockFrames), 0.0f));
  Signal out(size_t(type.outputChannels), std::vector<float>(size_t(blockFrames), 0.0f));
  std::vector<float*> inPointers = Pointers(in), outPointers = Pointers(out);
  status = instance.BeginRun(blockFrames, processMode);
  if (status != kDAENoErr) return status;
  // A reader or writer that throws ends the run on its way out.
  struct RunEnder {
    PlugInInstance* instance;
    ~RunEnder() {
      if (instance) instance->EndRun();
    }
  } ender{&instance};

  // The selection's length is known once the reader runs dry. Frames are counted in 64 bits: a
  // selection may be longer than 2^31 frames (13.5 h at 44.1 kHz).
  int64_t frames = -1;
  int64_t position = 0, produced = 0;
  for (;;) {
    int32_t n = blockFrames;
    // Cleared for each block, so whatever the reader does not fill is silence, and after the
    // selection the instance is fed only silence.
    for (auto& channel : in) std::fill(channel.begin(), channel.end(), 0.0f);
    if (frames < 0) {
      const long got = read(inPointers.data(), blockFrames);
      // A short read fixes the length: 512 frames and then 488 give 1000. If nothing was read, n
      // stays a full block and this pass already counts as lying past the selection.
      if (got < blockFrames) frames = position + got;
      if (got > 0) n = int32_t(got);
    }
    const bool inSelection = frames < 0 || position < frames;
    // Past the selection the run stops when enough frames have been made or the silent blocks are
    // used up. With 1000 frames, blocks of 512 and one extra block, it stops at position 1512 at
    // the latest.
    if (!inSelection && (produced >= frames || position >= frames + extraBlocks * blockFrames)) break;
    int32_t made = 0;
    // The library's records hold a 32-bit position: past 2^31 frames its low 32 bits.
    status = instance.ProcessBlock(inPointers.data(), outPointers.data(), n, blockFrames,
                                   int32_t(uint32_t(position)), &made);
    if (status != kDAENoErr) return status;
    // What the instance makes past the selection is cut.
    const int64_t room = frames < 0 ? int64_t(made) : std::max<int64_t>(0, frames - produced);
    // Until the length is known, all frames made are kept; after that, only as many as the
    // selection still lacks.
    const int32_t kept = int32_t(std::min<int64_t>(made, room));
    if (kept > 0) write(outPointers.data(), kept);
    produced += kept;
    position += n;
  }
  // Disarms the guard so that the run is ended once, and here, where the status of EndRun can be
  // returned.
  ender.instance = nullptr;
  status = instance.EndRun();
  // A selection the run did not fill ends in silence.
  for (auto& channel : out) std::fill(channel.begin(), channel.end(), 0.0f);
  // With 900 of 1000 frames produced, 100 frames of silence follow. They are written even if
  // EndRun failed, and its status is returned afterwards.
  while (produced < frames) {
    const int32_t n = int32_t(std::min<int64_t>(blockFrames, frames - produced));
    write(outPointers.data(), n);
    produced += n;
  }
  return status;
}

}  // namespace protools
}  // namespace tarvo
