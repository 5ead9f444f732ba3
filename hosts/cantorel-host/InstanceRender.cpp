/*
 * Streams a signal through one plug-in instance, pulling input from a reader callback and pushing
 * output to a writer callback. RenderStream asks for the latency, wraps the writer so that
 * delivered frames are counted, then branches on the type's kind: RTAS types go through the buffer
 * loop in RealTime, others through RenderAudioSuite. Within the loop each pass reads, delivers
 * notes, renders, writes and then gives the plug-in its time. A plug-in error status becomes a
 * HostFailure and ends the render, though output already written stays with the writer.
 */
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
using protools::SignalReader;
using protools::SignalWriter;
using protools::Status;

namespace {

void Check(Status status, const std::string& what) {
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in answered " + std::to_string(status) + " " + what);
}

// The input is read a host buffer at a time; its length is known once the reader runs dry, and
// the silence that flushes the latency follows it.
void RealTime(PlugInInstance& instance, const SignalReader& read, double sampleRate, const RenderOptions& options,
              int32_t latency, const SignalWriter& write) {
  const protools::EffectTypeInfo& type = instance.Type();
  // Without alignment nothing is dropped and no silence is added, so the output keeps its leading
  // delay and loses as many frames at its end.
  const int64_t dropped = options.align ? latency : 0;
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
  std::vector<float*> readPointers;
  std::vector<const float*> inPointers;
  std::vector<float*> outPointers;
  for (auto& channel : in) readPointers.push_back(channel.data());
  // Both pointer lists address the same storage: what the reader fills is what Render takes. The
  // channel vectors must not be resized after this.
  for (auto& channel : in) inPointers.push_back(channel.data());
  for (auto& channel : out) outPointers.push_back(channel.data());
  std::vector<const float*> written(out.size());

  int64_t frames = -1;  // the input's length, once known
  for (int64_t start = 0;; start += int64_t(buffer)) {
    for (auto& channel : in) std::fill(channel.begin(), channel.end(), 0.0f);  // the silence after IN
    if (frames < 0) {
      const long got = read(readPointers.data(), int32_t(buffer));
      if (got < long(buffer)) frames = start + got;
    }
    // Until a short read gives the length, the total reaches just to the end of this buffer, so n
    // is a full buffer. With 1000 input frames, 512 per buffer and 100 dropped, the passes render
    // 512, 512 and 76 frames and write 412, 512 and 76, which is 1000 again.
    const int64_t total = frames < 0 ? start + int64_t(buffer) : frames + dropped;
    const int32_t n = int32_t(std::min<int64_t>(int64_t(buffer), total - start));
    if (n <= 0) break;
    const std::vector<DAEMIDIEvent> events = notes.EventsIn(start, n);
    if (!events.empty()) Check(instance.DeliverMidi(0, events), "to MIDI notes");
    Check(instance.Render(inPointers.data(), outPointers.data(), n), "to a real-time buffer");
    // Output frame start + i belongs to input frame start + i - dropped.
    const int64_t first = std::max<int64_t>(0, dropped - start);
    int64_t end = n;
    if (frames >= 0) end = std::min<int64_t>(end, frames + dropped - start);
    if (end > first) {
      for (size_t c = 0; c < out.size(); ++c) written[c] = out[c].data() + first;
      write(written.data(), int32_t(end - first));
    }
    GiveTime(instance, double(n) / sampleRate);
    if (options.update) options.update();
  }
}

}  // namespace

void GiveTime(PlugInInstance& instance, double seconds) {
  protools::PlugInBundle::RunMainLoop(seconds);
  instance.Idle();
}

RenderReport RenderStream(PlugInInstance& instance, const SignalReader& read, double sampleRate,
                          const RenderOptions& options, const SignalWriter& write) {
  RenderReport report;
  Check(instance.GetLatency(&report.latency), "when asked for its latency");
  // Frames count once the caller's writer has returned.
  const SignalWriter counted = [&](const float* const* channels, int32_t frames) {
    write(channels, frames);
    report.frames += frames;
  };
  const auto began = std::chrono::steady_clock::now();
  if (instance.Type().kind == kDAEKind_RTAS) {
    // A negative latency is taken as 0 here, since it would cut the input short; the report keeps
    // the plug-in's own figure.
    RealTime(instance, read, sampleRate, options, std::max(0, report.latency), counted);
  } else {
    Check(protools::RenderAudioSuite(instance, read, counted, options.bufferFrames), "to an AudioSuite run");
  }
  // The time includes the reader, the writer and the window updates.
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

}  // namespace host
}  // namespace tarvo
