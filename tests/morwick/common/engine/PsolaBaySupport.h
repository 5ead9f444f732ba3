// The pitch-correction bay for tests: an engine that records what it is told and how it is run,
// a bay that makes such engines, the graph the plug-in runs the bay in (bay XML, signal looper),
// and a fixture that builds that graph, delivers element changes as the document's tick does and
// renders host buffers.
#pragma once

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "PsolaClass.h"
#include "TestSupport.h"
#include "ZBuffer.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZOutputBay.h"
#include "ZPsolaBay.h"
#include "ZSignalBay.h"
#include "ZSignalLooper.h"
#include "ZSignalPort.h"
#include "ZStandardCreator.h"

namespace tarvo {
namespace test {

// A real engine that keeps the last value of every setter and watches the blocks it runs. With a
// marker set it does not process at all and fills its outputs with the marker, so that a test
// sees which blocks came from the engine.
class RecordingEngine : public PsolaClass {
 public:
  void SetPitchShift(float octaves) override {
    pitchShift = octaves;
    PsolaClass::SetPitchShift(octaves);
  }
  void SetFormantShift(float octaves) override {
    formantShift = octaves;
    PsolaClass::SetFormantShift(octaves);
  }
  void SetReferencePitch(float hertz) override {
    referencePitch = hertz;
    PsolaClass::SetReferencePitch(hertz);
  }
  // Kept in a fixed array: the setters run on the audio thread, which must not allocate.
  void SetScale(const float* tones, int count) override {
    scaleCount = std::min(count, kMaxScaleTones);
    std::copy(tones, tones + scaleCount, scaleTones);
    PsolaClass::SetScale(tones, count);
  }
  std::vector<float> Scale() const { return std::vector<float>(scaleTones, scaleTones + scaleCount); }
  void SetIgnoredNotes(ZBuffer* flags) override {
    ignoredNotes = flags;
    PsolaClass::SetIgnoredNotes(flags);
  }
  void SetCorrectionTime(float milliseconds) override {
    correctionTime = milliseconds;
    PsolaClass::SetCorrectionTime(milliseconds);
  }
  void SetPitchRange(float lowHertz, float highHertz) override {
    rangeLow = lowHertz;
    rangeHigh = highHertz;
    PsolaClass::SetPitchRange(lowHertz, highHertz);
  }
  void SetCorrectionEnabled(bool enabled) override {
    correction = enabled;
    PsolaClass::SetCorrectionEnabled(enabled);
  }
  void SetTransposeEnabled(bool enabled) override {
    transpose = enabled;
    PsolaClass::SetTransposeEnabled(enabled);
  }
  void SetReferenceChannel(short channel) override {
    referenceChannel = channel;
    PsolaClass::SetReferenceChannel(channel);
  }
  void Process(float** inputs, float** outputs, int frames) override {
    if (Record(inputs, outputs, frames)) PsolaClass::Process(inputs, outputs, frames);
  }
  void ProcessMono(float** inputs, float** outputs, int frames) override {
    ++monoRuns;
    if (Record(inputs, outputs, frames)) PsolaClass::ProcessMono(inputs, outputs, frames);
  }

  float pitchShift = NAN, formantShift = NAN, referencePitch = NAN, correctionTime = NAN;
  float rangeLow = NAN, rangeHigh = NAN;
  float scaleTones[kMaxScaleTones] = {};
  int scaleCount = 0;
  ZBuffer* ignoredNotes = nullptr;
  ZBuffer* ignoredAtFirstBlock = nullptr;
  bool correction = false, transpose = false;
  short referenceChannel = -1;
  int runs = 0;      // blocks of either form
  int monoRuns = 0;  // blocks of the one-channel form
  float* lastInputs[2] = {nullptr, nullptr};
  float* lastOutputs[2] = {nullptr, nullptr};
  int lastFrames = 0;
  float marker = 0.0f;

 private:
  // Notes the block; false when the marker stands in for the engine's output.
  bool Record(float** inputs, float** outputs, int frames) {
    if (runs == 0) ignoredAtFirstBlock = ignoredNotes;
    ++runs;
    lastInputs[0] = inputs[0];
    lastInputs[1] = inputs[1];
    lastOutputs[0] = outputs[0];
    lastOutputs[1] = outputs[1];
    lastFrames = frames;
    if (marker == 0.0f) return true;
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < frames; ++k) outputs[c][k] = marker;
    return false;
  }
};

// A pitch-correction bay whose engines are recording engines; `engine` is the one made last
// (owned by the bay, alive until the next is made and taken).
class RecordingPsolaBay : public ZPsolaBay {
 public:
  RecordingPsolaBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper) : ZPsolaBay(element, looper) {}
  RecordingEngine* engine = nullptr;
  int enginesMade = 0;
  float marker = 0.0f;  // given to every new engine

 protected:
  PsolaClass* MakeEngine() override {
    engine = new RecordingEngine;
    engine->marker = marker;
    ++enginesMade;
    return engine;
  }
};

inline std::string PsolaBayXML(int channels, const char* name = "PsolaBay") {
  return std::string("<bay name=\"") + name + "\" class=\"ZPsolaBayClass\" numchannels=\"" + std::to_string(channels) +
         "\">\n</bay>\n";
}

// An output network that holds "PsolaBay" and publishes its ports.
inline std::string NetworkXML(int channels) {
  std::string xml = "<bay name=\"output network\" class=\"ZSignalBayClass\">\n<bays>\n" + PsolaBayXML(channels) +
                    "</bays>\n";
  for (int c = 0; c < channels; ++c)
    xml += "<publish bay=\"PsolaBay\" import=\"" + std::to_string(c) + "\">\n</publish>\n";
  for (int c = 0; c < channels; ++c)
    xml += "<publish bay=\"PsolaBay\" export=\"" + std::to_string(c) + "\">\n</publish>\n";
  return xml + "</bay>\n";
}

// The bay in a graph as the plug-in runs it: the output network, read from bay XML, on the
// application's looper (where element changes are delivered), fed by a signal looper's input bay
// and drained by its output bay in host buffers of 512 frames. It is set up in the plug-in's
// order: the network is prepared when built, then takes the host's buffer size and the rate.
class PsolaGraph {
 public:
  static constexpr uint32_t kHostFrames = 512;

  PsolaGraph(ZApp& app, int channels, float rate) : app(app), looper(&app), channels(channels) {
    ParsedXML xml(NetworkXML(channels));
    network.reset(new ZSignalBay(xml.Root(), &app));
    bay = static_cast<ZPsolaBay*>(network->FindBay("PsolaBay")->AsSignalBay());
    network->Prepare();
    network->SetMaxBuffer(int32_t(kHostFrames));
    SendRate(rate);
    Deliver();

    // A one-channel network takes the input bay's first channel and feeds both outputs.
    for (int c = 0; c < channels; ++c) network->Route(c, looper.GetInputBay(), c);
    for (int c = 0; c < 2; ++c) looper.GetOutputBay()->Route(c, network.get(), c < channels ? c : 0);
    looper.SetSampleRate(rate);
    looper.SetBlockSize(kHostFrames);
    looper.ConfigureDriver();
    looper.BroadcastReset();
    looper.DispatchAll();
  }

  ~PsolaGraph() { looper.GetOutputBay()->DisconnectAll(); }

  // The rate as the host wrapper hands it to the network.
  void SendRate(float rate) {
    boost::shared_ptr<ZMessage> format(new ZMessage(ZSAMPLERATECHANGED));
    format->AddItem("rate", rate);
    network->HandleZMessage(format);
  }

  // Element changes reach the bay as the document's tick delivers them.
  void Deliver() {
    network->GetElement()->FlushDeferredChanges();
    app.DispatchAll();
  }

  // Renders `input` (one vector per channel of the graph, of equal length, padded with silence to
  // whole host buffers) and answers each channel's output. `beforeBuffer(i)` runs on the message
  // side before host buffer i.
  std::vector<std::vector<float>> Render(const std::vector<std::vector<float>>& input,
                                         const std::function<void(size_t)>& beforeBuffer = nullptr) {
    const size_t buffers = (input[0].size() + kHostFrames - 1) / kHostFrames;
    std::vector<std::vector<float>> output(input.size(), std::vector<float>(buffers * kHostFrames));
    std::vector<float> in[2] = {std::vector<float>(kHostFrames), std::vector<float>(kHostFrames)};
    std::vector<float> out[2] = {std::vector<float>(kHostFrames), std::vector<float>(kHostFrames)};
    for (size_t b = 0; b < buffers; ++b) {
      if (beforeBuffer) beforeBuffer(b);
      for (int c = 0; c < 2; ++c) {
        const std::vector<float>& source = input[size_t(c < channels ? c : 0)];
        for (uint32_t k = 0; k < kHostFrames; ++k) {
          const size_t frame = b * kHostFrames + k;
          in[c][k] = frame < source.size() ? source[frame] : 0.0f;
        }
      }
      const float* inputs[2] = {in[0].data(), in[1].data()};
      float* outputs[2] = {out[0].data(), out[1].data()};
      EXPECT_TRUE(looper.ProcessHostBuffer(inputs, outputs, 2, kHostFrames)) << "buffer " << b;
      for (size_t c = 0; c < input.size(); ++c)
        std::copy(out[c].begin(), out[c].end(), output[c].begin() + long(b * kHostFrames));
    }
    return output;
  }

  ZApp& app;
  ZSignalLooper looper;
  boost::shared_ptr<ZSignalBay> network;
  ZPsolaBay* bay;  // owned by the network
  int channels;
};

// A two-channel graph at 44100 Hz whose "PsolaBay" makes recording engines, prepared and with its
// defaults delivered.
class PsolaBayTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    app.GetClassRegistry()->Register("ZPsolaBayClass", new ZStandardCreator<RecordingPsolaBay>(&app));
    Make(2);
  }

  void Make(int channels, float rate = 44100.0f) {
    graph.reset();
    graph.reset(new PsolaGraph(app, channels, rate));
    bay = static_cast<RecordingPsolaBay*>(graph->bay);
  }

  void Deliver() { graph->Deliver(); }

  boost::shared_ptr<ZElement> Element(const std::string& name) {
    boost::shared_ptr<ZElement> element;
    EXPECT_TRUE(bay->GetElement()->FindElement(ZString(name), element)) << name;
    return element;
  }

  // Renders host buffers of silence covering `count` of the bay's blocks: enough to let the bay
  // take what was handed to it and run its engine.
  void Blocks(int count) {
    const size_t frames = size_t(count) * size_t(bay->GetBlockSize());
    graph->Render(std::vector<std::vector<float>>(size_t(graph->channels), std::vector<float>(frames, 0.0f)));
  }

  // Sets a discrete or float element as a control would and delivers the change.
  void Set(const std::string& name, float value) {
    boost::shared_ptr<ZElement> element = Element(name);
    if (element->GetType() == ZDISCRETE)
      element->SetDiscrete(int(value), false);
    else
      element->SetZFloat(value, false);
    Deliver();
  }

  std::vector<float> Flags(const std::string& name) {
    const ZBuffer* buffer = Element(name)->GetZBuffer();
    return std::vector<float>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
  }

  TestApp app;
  std::unique_ptr<PsolaGraph> graph;
  RecordingPsolaBay* bay = nullptr;  // in the graph
};

// Twelve flags with 1.0 at the given entries.
inline std::vector<float> NoteFlags(std::initializer_list<int> notes) {
  std::vector<float> flags(12, 0.0f);
  for (int note : notes) flags[size_t(note)] = 1.0f;
  return flags;
}

}  // namespace test
}  // namespace tarvo
