#include "InstanceRender.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "HostFailure.h"
#include "protools/host/PlugInBundle.h"

namespace tarvo {
namespace host {

using protools::PlugInInstance;
using protools::Signal;
using protools::Status;

namespace {

void Check(Status status, const std::string& what) {
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in answered " + std::to_string(status) + " " + what);
}

Signal RealTime(PlugInInstance& instance, const Signal& input, double sampleRate, const RenderOptions& options,
                int32_t latency) {
  const protools::EffectTypeInfo& type = instance.Type();
  const int64_t frames = input.empty() ? 0 : int64_t(input[0].size());
  const int64_t dropped = options.align ? latency : 0;
  const int64_t total = frames + dropped;
  const NoteSchedule notes(options.notes, sampleRate);
  if (!notes.Empty()) {
    std::vector<std::string> nodes;
    Check(instance.GetMidiNodes(&nodes), "when asked for its MIDI inputs");
    if (nodes.empty())
      throw HostFailure(kHostInputError, "type '" + protools::FourCCString(type.typeID) + "' takes no MIDI notes");
  }

  const size_t buffer = size_t(options.bufferFrames);
  Signal in(size_t(type.inputChannels), std::vector<float>(buffer, 0.0f));
  Signal out(size_t(type.outputChannels), std::vector<float>(buffer, 0.0f));
  std::vector<const float*> inPointers;
  std::vector<float*> outPointers;
  for (auto& channel : in) inPointers.push_back(channel.data());
  for (auto& channel : out) outPointers.push_back(channel.data());
  Signal result(out.size(), std::vector<float>(size_t(frames), 0.0f));

  for (int64_t start = 0; start < total; start += int64_t(buffer)) {
    const int32_t n = int32_t(std::min<int64_t>(int64_t(buffer), total - start));
    for (size_t c = 0; c < in.size(); ++c) {
      std::fill(in[c].begin(), in[c].end(), 0.0f);
      const int64_t available = std::min<int64_t>(n, frames - start);  // the rest is the silence after IN
      if (available > 0) std::copy_n(input[c].begin() + start, available, in[c].begin());
    }
    const std::vector<DAEMIDIEvent> events = notes.EventsIn(start, n);
    if (!events.empty()) Check(instance.DeliverMidi(0, events), "to MIDI notes");
    Check(instance.Render(inPointers.data(), outPointers.data(), n), "to a real-time buffer");
    // Output frame start + i belongs to input frame start + i - dropped.
    for (size_t c = 0; c < out.size(); ++c)
      for (int32_t i = 0; i < n; ++i) {
        const int64_t at = start + i - dropped;
        if (at >= 0 && at < frames) result[c][size_t(at)] = out[c][size_t(i)];
      }
    GiveTime(instance, double(n) / sampleRate);
  }
  return result;
}

}  // namespace

void GiveTime(PlugInInstance& instance, double seconds) {
  protools::PlugInBundle::RunMainLoop(seconds);
  instance.Idle();
}

RenderReport RenderSignal(PlugInInstance& instance, const Signal& input, double sampleRate,
                          const RenderOptions& options, Signal* output) {
  RenderReport report;
  Check(instance.GetLatency(&report.latency), "when asked for its latency");
  const auto began = std::chrono::steady_clock::now();
  if (instance.Type().kind == kDAEKind_RTAS) {
    *output = RealTime(instance, input, sampleRate, options, std::max(0, report.latency));
  } else {
    Check(protools::RenderAudioSuite(instance, input, options.bufferFrames, output), "to an AudioSuite run");
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  report.frames = output->empty() ? 0 : int64_t((*output)[0].size());
  return report;
}

}  // namespace host
}  // namespace tarvo
