#include "protools/host/SignalRendering.h"

#include <algorithm>

#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace protools {

namespace {
// The common length of the channels, or -1 when they differ.
long FrameCount(const Signal& signal) {
  long frames = signal.empty() ? 0 : long(signal[0].size());
  for (const auto& channel : signal)
    if (long(channel.size()) != frames) return -1;
  return frames;
}

std::vector<float*> Pointers(Signal& buffers) {
  std::vector<float*> pointers;
  for (auto& channel : buffers) pointers.push_back(channel.data());
  return pointers;
}
}  // namespace

Status RenderRealTime(PlugInInstance& instance, const Signal& input, int32_t bufferFrames, Signal* output) {
  const EffectTypeInfo& type = instance.Type();
  long frames = FrameCount(input);
  if (!output || bufferFrames < 1 || frames < 0 || long(input.size()) != type.inputChannels) return kDAEErr_Param;
  Signal in(size_t(type.inputChannels), std::vector<float>(size_t(bufferFrames), 0.0f));
  Signal out(size_t(type.outputChannels), std::vector<float>(size_t(bufferFrames), 0.0f));
  std::vector<float*> inPointers = Pointers(in), outPointers = Pointers(out);
  Signal result(size_t(type.outputChannels), std::vector<float>(size_t(frames), 0.0f));
  for (long start = 0; start < frames; start += bufferFrames) {
    int32_t n = int32_t(std::min<long>(bufferFrames, frames - start));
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
  long frames = FrameCount(input);
  if (!output || blockFrames < 1 || frames < 0 || long(input.size()) != type.inputChannels ||
      type.inputChannels != type.outputChannels)
    return kDAEErr_Param;
  int32_t latency = 0;
  Status status = instance.GetLatency(&latency);
  if (status != kDAENoErr) return status;
  long extraBlocks = std::max(0, latency) / blockFrames + 1;

  Signal in(size_t(type.inputChannels), std::vector<float>(size_t(blockFrames), 0.0f));
  Signal out(size_t(type.outputChannels), std::vector<float>(size_t(blockFrames), 0.0f));
  std::vector<float*> inPointers = Pointers(in), outPointers = Pointers(out);
  Signal result(size_t(type.outputChannels));
  status = instance.BeginRun(blockFrames, processMode);
  if (status != kDAENoErr) return status;
  long position = 0;
  for (;;) {
    long produced = result.empty() ? 0 : long(result[0].size());
    bool inSelection = position < frames;
    if (!inSelection && (produced >= frames || position >= frames + extraBlocks * blockFrames)) break;
    int32_t n = inSelection ? int32_t(std::min<long>(blockFrames, frames - position)) : blockFrames;
    for (size_t c = 0; c < in.size(); ++c) {
      std::fill(in[c].begin(), in[c].end(), 0.0f);
      if (inSelection) std::copy_n(input[c].begin() + position, n, in[c].begin());
    }
    int32_t made = 0;
    status = instance.ProcessBlock(inPointers.data(), outPointers.data(), n, blockFrames, int32_t(position), &made);
    if (status != kDAENoErr) {
      instance.EndRun();
      return status;
    }
    for (size_t c = 0; c < out.size(); ++c) result[c].insert(result[c].end(), out[c].begin(), out[c].begin() + made);
    position += n;
  }
  status = instance.EndRun();
  for (auto& channel : result) channel.resize(size_t(frames), 0.0f);
  output->swap(result);
  return status;
}

}  // namespace protools
}  // namespace tarvo
