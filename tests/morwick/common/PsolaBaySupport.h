// The pitch-correction bay for tests: an engine that records what it is told and how it is run,
// a bay that makes such engines, and a fixture that builds the bay from XML through the
// application's class registry, prepares it, delivers its element changes as the document's tick
// does, and feeds it blocks directly.
#pragma once

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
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
#include "ZPsolaBay.h"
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
  void SetScale(const float* tones, int count) override {
    scale.assign(tones, tones + count);
    PsolaClass::SetScale(tones, count);
  }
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
    if (runs == 0) ignoredAtFirstBlock = ignoredNotes;
    ++runs;
    lastInputs[0] = inputs[0];
    lastInputs[1] = inputs[1];
    lastOutputs[0] = outputs[0];
    lastOutputs[1] = outputs[1];
    lastFrames = frames;
    if (marker == 0.0f) {
      PsolaClass::Process(inputs, outputs, frames);
      return;
    }
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < frames; ++k) outputs[c][k] = marker;
  }

  float pitchShift = NAN, formantShift = NAN, referencePitch = NAN, correctionTime = NAN;
  float rangeLow = NAN, rangeHigh = NAN;
  std::vector<float> scale;
  ZBuffer* ignoredNotes = nullptr;
  ZBuffer* ignoredAtFirstBlock = nullptr;
  bool correction = false, transpose = false;
  short referenceChannel = -1;
  int runs = 0;
  float* lastInputs[2] = {nullptr, nullptr};
  float* lastOutputs[2] = {nullptr, nullptr};
  int lastFrames = 0;
  float marker = 0.0f;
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

// A bay "PsolaBay" made from XML by the class registry, with 512-frame port buffers, prepared at
// 44100 Hz and its defaults delivered.
class PsolaBayTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    app.GetClassRegistry()->Register("ZPsolaBayClass", new ZStandardCreator<RecordingPsolaBay>(&app));
    Make(2);
  }

  void Make(int channels) {
    bay.reset();
    ParsedXML xml(PsolaBayXML(channels));
    bay = boost::dynamic_pointer_cast<RecordingPsolaBay>(
        app.GetClassRegistry()->Create("ZPsolaBayClass", xml.Root()));
    ASSERT_TRUE(bay);
    bay->SetMaxBuffer(512);
    ASSERT_TRUE(bay->Prepare());
    Deliver();
  }

  // Element changes reach the bay as the document's tick delivers them.
  void Deliver() {
    bay->GetElement()->FlushDeferredChanges();
    app.DispatchAll();
  }

  boost::shared_ptr<ZElement> Element(const std::string& name) {
    boost::shared_ptr<ZElement> element;
    EXPECT_TRUE(bay->GetElement()->FindElement(ZString(name), element)) << name;
    return element;
  }

  // One buffer of `frames` per channel from `samples` (from `first` on), as the graph hands it;
  // answers channel 0's output.
  std::vector<float> Feed(const std::vector<float>& samples, size_t first, uint32_t frames) {
    for (int c = 0; c < bay->CountAudioImports(); ++c) {
      float* in = bay->GetAudioImport(c)->GetBuffer()->GetData();
      for (uint32_t k = 0; k < frames; ++k) in[k] = first + k < samples.size() ? samples[first + k] : 0.0f;
    }
    bay->ProcessBuffer(0, frames, 0, bay->CountExports());
    const float* out = bay->GetAudioExport(0)->GetBuffer()->GetData();
    return std::vector<float>(out, out + frames);
  }

  // Blocks of silence, in buffers no longer than the maximum buffer: enough to let the bay take
  // what was handed to it and run the engine.
  void Blocks(int count) {
    const std::vector<float> none;
    for (int i = 0; i < count; ++i)
      for (int32_t done = 0; done < bay->GetBlockSize();) {
        const int32_t n = std::min(bay->GetBlockSize() - done, bay->GetMaxBuffer());
        Feed(none, 0, uint32_t(n));
        done += n;
      }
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
  boost::shared_ptr<RecordingPsolaBay> bay;
};

// Twelve flags with 1.0 at the given entries.
inline std::vector<float> NoteFlags(std::initializer_list<int> notes) {
  std::vector<float> flags(12, 0.0f);
  for (int note : notes) flags[size_t(note)] = 1.0f;
  return flags;
}

}  // namespace test
}  // namespace tarvo
