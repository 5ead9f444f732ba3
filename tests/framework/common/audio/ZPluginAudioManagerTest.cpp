// The plug-in audio manager: the engine the host drives, the silent fallback when it cannot be
// built, and a document's pitch-correction network running through the manager's looper with no
// host at all.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "AudioManagerSupport.h"
#include "PitchTracker.h"
#include "TestSignals.h"
#include "ZInputBay.h"
#include "ZPlugin.h"
#include "ZPluginAudioManager.h"
#include "ZSilentDriver.h"
#include "carbon/AlertRecorder.h"
#include "carbon/Alerts.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZString> TextPtr;

const char* const kManagerXML = "<audiomanager name=\"audio\">\n</audiomanager>\n";

// A plug-in audio manager whose engine parts fail as a test asks.
class FailingPartsManager : public ZPluginAudioManager {
 public:
  enum Failure { kNothing, kLooperRaises, kDriverRaises, kDriverOutOfMemory, kNoDriver };

  FailingPartsManager(ZApp* app) : ZPluginAudioManager(ParseXML(kManagerXML), app) {}
  void Engine() { CreateEngine(TextPtr(), TextPtr(), TextPtr(), 44100.0f, 2, 16, 44100.0f, 2, 16); }
  Failure failure = kNothing;

 protected:
  boost::shared_ptr<ZSignalLooper> MakeLooper() override {
    if (failure == kLooperRaises) ZTHROW(-1, "no looper");
    return ZPluginAudioManager::MakeLooper();
  }
  boost::shared_ptr<ZSignalDriver> MakeDriver() override {
    if (failure == kDriverRaises) ZTHROW(-1, "no driver");
    if (failure == kDriverOutOfMemory) throw std::bad_alloc();
    if (failure == kNoDriver) return boost::shared_ptr<ZSignalDriver>();
    return ZPluginAudioManager::MakeDriver();
  }
};

// The alerts shown since the last check, as "<message> / <explanation>", fatal ones marked.
std::vector<std::string> TakeAlerts() {
  std::vector<std::string> shown;
  for (const carbon::RecordedAlert& alert : carbon::AlertRecorder::Alerts())
    shown.push_back(alert.message + " / " + alert.explanation +
                    (alert.type == kAlertStopAlert ? "" : " (not a stop alert)") + (alert.fatal ? " (fatal)" : ""));
  carbon::AlertRecorder::Clear();
  return shown;
}

bool RunsOnSilence(const boost::shared_ptr<ZSignalLooper>& looper) {
  return dynamic_cast<ZSilentDriver*>(looper->GetDriver().get()) && looper->GetDriver()->IsRunning() &&
         looper->GetSampleRate() == 44100.0f && looper->GetBlockFrames() == 512u;
}

class ZPluginAudioManagerTest : public AlertFixture {
 protected:
  ZPlugin app;
};

TEST_F(ZPluginAudioManagerTest, APluginMakesItFromItsAudioManagerElementWithAnEngineForTheHostToDrive) {
  app.AddAudioManager(ParseXML(kManagerXML));
  auto* manager = dynamic_cast<ZPluginAudioManager*>(app.GetAudioManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetName(), "audio");
  struct Case {
    const char* model;
    float rate;
    int channels;
  } cases[] = {{nullptr, 44100.0f, 2}, {"CoreAudio", 96000.0f, 1}};
  boost::shared_ptr<ZSignalLooper> earlier;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model ? c.model : "no model");
    if (c.model)
      manager->CreateEngine(TextPtr(new ZString(c.model)), TextPtr(new ZString("In")), TextPtr(new ZString("Out")),
                            c.rate, c.channels, 24, c.rate, c.channels, 24);
    boost::shared_ptr<ZSignalLooper> looper = manager->GetSignalLooper();
    ASSERT_TRUE(looper);
    ASSERT_TRUE(looper->GetDriver());
    EXPECT_EQ(looper->GetDriver(), manager->GetDriver());
    EXPECT_EQ(typeid(*looper->GetDriver()), typeid(ZSignalDriver)) << "a plain driver, fed by the host";
    EXPECT_EQ(looper->GetDriver()->GetLooper(), looper.get());
    EXPECT_TRUE(looper->GetDriver()->IsStopped());
    EXPECT_EQ(looper->GetBlockFrames(), 512u);
    EXPECT_EQ(looper->GetSampleRate(), 44100.0f);
    EXPECT_NE(looper, earlier);
    if (earlier) {
      EXPECT_EQ(earlier->GetBlockFrames(), 512u) << "a looper taken before stays valid for its holder";
    }
    earlier = looper;
  }
  EXPECT_TRUE(TakeAlerts().empty());
}

TEST_F(ZPluginAudioManagerTest, NeitherKindOfManagerIsWrittenToXML) {
  NotingAudioManager plain(ParseXML(kManagerXML), &app);
  ZPluginAudioManager plugin(ParseXML(kManagerXML), &app);
  EXPECT_EQ(Raised([&] { plain.ExtractHeader(); }), "-2 Implement ExtractHeader in ZAudioManager\n");
  EXPECT_EQ(Raised([&] { plain.ExtractBody(boost::shared_ptr<ZXMLElement>()); }),
            "-2 Implement ExtractBody in ZAudioManager\n");
  EXPECT_EQ(Raised([&] { plugin.ExtractHeader(); }), "-2 Implement ExtractHeader in ZPluginAudioManager\n");
  EXPECT_EQ(Raised([&] { plugin.ExtractBody(boost::shared_ptr<ZXMLElement>()); }),
            "-2 Implement ExtractBody in ZPluginAudioManager\n");
}

// When the very first looper could not be made, the fallback once went on with an empty looper;
// it now makes one.
TEST_F(ZPluginAudioManagerTest, AnEngineThatCannotBeBuiltIsReportedOnceAndRunsOnASilentDriver) {
  struct Case {
    const char* name;
    FailingPartsManager::Failure failure;
  } cases[] = {
      {"the driver raises", FailingPartsManager::kDriverRaises},
      {"the driver cannot be allocated", FailingPartsManager::kDriverOutOfMemory},
      {"no driver is made", FailingPartsManager::kNoDriver},
      {"the first looper cannot be made", FailingPartsManager::kLooperRaises},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FailingPartsManager> manager(new FailingPartsManager(&app));
    manager->failure = c.failure;
    manager->Engine();
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"Error / Cannot Find Sound Device."});
    boost::shared_ptr<ZSignalLooper> looper = manager->GetSignalLooper();
    ASSERT_TRUE(looper);
    EXPECT_TRUE(RunsOnSilence(looper));
    EXPECT_EQ(looper->GetDriver(), manager->GetDriver());
    const boost::shared_ptr<ZSignalDriver> silent = manager->GetDriver();
    manager.reset();
    EXPECT_TRUE(silent->IsStopped()) << "the manager stops the fill when it goes";
  }
}

// A fallback onto a looper that was still filling once handed it a new driver while the old one
// ran; the fill is now stopped first.
TEST_F(ZPluginAudioManagerTest, ALaterEngineWhoseLooperFailsFallsBackOnTheLooperItHad) {
  FailingPartsManager manager(&app);
  manager.Engine();
  const boost::shared_ptr<ZSignalLooper> looper = manager.GetSignalLooper();
  manager.failure = FailingPartsManager::kLooperRaises;
  manager.Engine();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"Error / Cannot Find Sound Device."});
  EXPECT_EQ(manager.GetSignalLooper(), looper);
  EXPECT_TRUE(RunsOnSilence(looper));

  const boost::shared_ptr<ZSignalDriver> first = looper->GetDriver();
  manager.Engine();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"Error / Cannot Find Sound Device."});
  EXPECT_EQ(manager.GetSignalLooper(), looper);
  EXPECT_TRUE(first->IsStopped());
  EXPECT_NE(looper->GetDriver(), first);
  EXPECT_TRUE(RunsOnSilence(looper));

  manager.failure = FailingPartsManager::kNothing;
  manager.Engine();
  EXPECT_TRUE(TakeAlerts().empty());
  EXPECT_NE(manager.GetSignalLooper(), looper);
  EXPECT_EQ(typeid(*manager.GetDriver()), typeid(ZSignalDriver));
  looper->StopFill();  // the earlier looper is this test's now
}

// --- a document's pitch correction through the manager, without a host ---

// A one-channel output network around the pitch-correction bay, its ports published.
const char* const kVoiceNetwork =
    "<network type=\"output\">\n<bay name=\"voice\" class=\"ZSignalBayClass\">\n<bays>\n"
    "<bay name=\"PsolaBay\" class=\"ZPsolaBayClass\" numchannels=\"1\">\n</bay>\n</bays>\n"
    "<publish bay=\"PsolaBay\" import=\"0\">\n</publish>\n<publish bay=\"PsolaBay\" export=\"0\">\n</publish>\n"
    "</bay>\n</network>\n";

// The processing application of a plug-in with the product's classes, its audio manager
// following the documents of "Voices", and a document with the pitch-correction network attached
// through the manager's queue. The network's input is routed from the looper's input bay, as the
// host wrapper routes it.
class ZPluginAudioManagerVoiceTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    RegisterDocumentClasses(&app);
    app.AddAudioManager(
        ParseXML("<audiomanager name=\"audio\">\n<docchange mode=\"change\">\n"
                 "<documentmanager name=\"Voices\">\n</documentmanager>\n</docchange>\n</audiomanager>\n"));
    document = MakeDocument<ZAudioDocument>(app, DocumentXML("Voice", "", kVoiceNetwork));
    document->SetDocumentManagerName("Voices");
    app.GetAudioManager()->PostMessage(DocumentMessage(false, document));
    app.DispatchAll();
    looper = app.GetAudioManager()->GetSignalLooper();
    document->GetOutputNetwork()->Route(0, looper->GetInputBay(), 0);
    Tick();
  }
  void TearDown() override {
    document.reset();
    AlertFixture::TearDown();
  }
  // What the plug-in's timer does: deferred element changes out, then the queue.
  void Tick() {
    document->FlushDeferredChanges();
    app.DispatchAll();
  }
  // Pushes the signal through the looper's FIFOs in host buffers of 512 frames, the same samples
  // on both host channels, and answers both output channels.
  std::vector<std::vector<float>> Render(const std::vector<float>& signal) {
    const size_t frames = 512;
    std::vector<std::vector<float>> output(2);
    std::vector<float> in(frames), out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t at = 0; at < signal.size(); at += frames) {
      for (size_t k = 0; k < frames; ++k) in[k] = at + k < signal.size() ? signal[at + k] : 0.0f;
      const float* inputs[2] = {in.data(), in.data()};
      float* outputs[2] = {out[0].data(), out[1].data()};
      EXPECT_TRUE(looper->ProcessHostBuffer(inputs, outputs, 2, uint32_t(frames))) << "buffer at " << at;
      for (int c = 0; c < 2; ++c) output[size_t(c)].insert(output[size_t(c)].end(), out[c].begin(), out[c].end());
    }
    return output;
  }
  boost::shared_ptr<ZElement> Element(const char* name) {
    boost::shared_ptr<ZElement> element;
    EXPECT_TRUE(document->FindElement(ZString(name), element)) << name;
    return element;
  }

  ZPlugin app;
  boost::shared_ptr<ZAudioDocument> document;
  boost::shared_ptr<ZSignalLooper> looper;
};

TEST_F(ZPluginAudioManagerVoiceTest, ASineComesOutOfBothChannelsDelayedByExactlyTheDocumentsLatency) {
  const int32_t latency = document->GetLatency();
  EXPECT_EQ(latency, 18871) << "the engine's latency and one block at 44.1 kHz";
  std::vector<float> sine;
  for (int32_t k = 0; k < latency + 4000; ++k) sine.push_back(0.5f * float(std::sin(2.0 * M_PI * 440.0 * k / 44100.0)));
  const std::vector<std::vector<float>> output = Render(sine);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    for (int32_t k = 0; k < latency; ++k) ASSERT_EQ(output[size_t(c)][size_t(k)], 0.0f) << k;
    for (size_t k = 0; k + size_t(latency) < sine.size(); ++k)
      ASSERT_EQ(output[size_t(c)][k + size_t(latency)], sine[k]) << k;
  }
}

TEST_F(ZPluginAudioManagerVoiceTest, WithCorrectionOnAToneOffPitchComesOutOnTheNoteOfTheScale) {
  Element("pitchCorrectionOnOff")->SetDiscrete(1, false);
  Element("pitchCorrectionTime")->SetZFloat(0.0f, false);
  Tick();
  ToneSpec spec;
  spec.frequencyHz = 450.0;
  spec.frames = size_t(1.5 * 44100.0);
  const size_t latency = size_t(document->GetLatency());
  const std::vector<float> tone = HarmonicTone(spec);
  std::vector<float> output = Render(Concatenate({tone, Silence(latency)}))[0];
  output.erase(output.begin(), output.begin() + long(latency));
  const double hertz = PitchTracker::MedianHz(PitchTracker(44100.0).Track(output), 0.2, 1.5);
  EXPECT_NEAR(1200.0 * std::log2(hertz / 440.0), 0.0, 5.0);
}

}  // namespace
