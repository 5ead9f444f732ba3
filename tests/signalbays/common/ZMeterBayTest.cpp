/*
 * Checks a meter that passes its audio on unchanged and reports peaks in dB, clip counts and a
 * heartbeat through child elements of its own element. The fixture builds a prepared two-channel
 * meter, fills its imports and calls ProcessBuffer directly, then reads the child elements by
 * name. Readings are there as soon as the buffer is processed, but a change to one of the control
 * elements has to be flushed and dispatched before its effect is looked for. The last tests cover
 * copies, the observers left when the meter is destroyed, and the channel counts it refuses.
 */
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMeterBay.h"
#include "ZSignalPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A file that cannot be opened gives an empty text here and no error; the failure then shows in
// the test that uses it.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A two-channel meter "Out" on the application's looper, prepared, with buffers of `frames`.
class ZMeterBayTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(441); }

  void Make(int32_t frames) {
    // The old meter goes before the new one is made, so the two never exist together on the same
    // application.
    meter.reset();
    ParsedXML xml("<bay name=\"Out\" class=\"ZMeterBayClass\" numchannels=\"2\">\n</bay>\n");
    meter.reset(new ZMeterBay(xml.Root(), &app));
    meter->SetMaxBuffer(frames);
    ASSERT_TRUE(meter->Prepare());
    // Delivers what building and preparing may have posted, so that each test starts with an empty
    // queue.
    app.DispatchAll();
  }

  // Callers use the answer unchecked, so the suffix has to name an element the meter really makes.
  boost::shared_ptr<ZElement> Element(const std::string& suffix) {
    boost::shared_ptr<ZElement> element;
    meter->GetElement()->FindElement(ZString("Out" + suffix), element);
    return element;
  }

  // One buffer on both channels whose samples are `value` (the first at `first`).
  void Process(float value, float first) {
    for (int c = 0; c < 2; ++c) {
      ZBuffer* in = meter->GetAudioImport(c)->GetBuffer();
      for (uint32_t k = 0; k < in->GetLength(); ++k) in->GetData()[k] = value;
      // Written last, over the value the loop put there, so it also holds for a buffer of a single
      // frame.
      in->GetData()[0] = first;
    }
    meter->ProcessBuffer(0, meter->GetAudioImport(0)->GetBuffer()->GetLength(), 0, 2);
  }
  void Process(float value) { Process(value, value); }

  // Element changes reach the bay as the document's tick delivers them.
  void Deliver() {
    // Flushed first: the held-back changes have to be posted before the dispatch can deliver them.
    meter->GetElement()->FlushDeferredChanges();
    app.DispatchAll();
  }

  float Peak(int channel) { return Element("InstPeakdBChannel" + std::to_string(channel))->GetZFloat(); }

  // Declared before the meter, which is given its address, so that the meter is destroyed first.
  TestApp app;
  std::unique_ptr<ZMeterBay> meter;
};

TEST_F(ZMeterBayTest, AMeterNamedOutMakesItsElementsAndPortsInOrder) {
  boost::shared_ptr<ZElement> group = meter->GetElement();
  std::vector<std::string> names;
  for (int i = 0; i < group->CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> child;
    group->GetChildElement(child, i);
    names.push_back(child->GetName());
    EXPECT_FALSE(child->archivable) << child->GetName();
    EXPECT_FALSE(child->exposed) << child->GetName();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"OutMeterCalibration", "OutClipReset", "OutHeartbeat",
                                             "OutClipCountChannel0", "OutInstPeakdBChannel0", "OutClipCountChannel1",
                                             "OutInstPeakdBChannel1"}));
  // Choice 1 goes with the floor of -96 dB seen below, at which the peak readings also start.
  EXPECT_EQ(Element("MeterCalibration")->GetDiscrete(), 1);
  EXPECT_EQ(*Element("MeterCalibration")->GetDiscreteString(2), ZString("-144 dB"));
  EXPECT_EQ(*Element("ClipReset")->GetDiscreteString(0), ZString("Reset Me"));
  EXPECT_EQ(Element("InstPeakdBChannel1")->Min(), -96.0f);
  EXPECT_EQ(Peak(1), -96.0f);
  EXPECT_EQ(Element("ClipCountChannel0")->Max(), 1000.0f);
  EXPECT_STREQ(meter->GetClassName(), "ZMeterBayClass");

  ASSERT_EQ(meter->CountImports(), 2);
  ASSERT_EQ(meter->CountExports(), 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_STREQ(meter->GetImport(c)->GetName(), "input");
    EXPECT_STREQ(meter->GetExport(c)->GetName(), "output");
    // All the imports are audio, so the audio index and the plain index name the same port.
    EXPECT_EQ(meter->GetAudioImport(c), meter->GetImport(c));
  }
}

TEST_F(ZMeterBayTest, APeakIsHeldForMoreThanATenthOfASecondOfFrames) {
  Process(0.5f);
  // A peak is 20 * log10 of the magnitude: 0.5 gives -6.0206 dB, 0.25 gives -12.0412 and -0.75
  // gives -2.4988.
  EXPECT_NEAR(Peak(0), -6.0206f, 1e-4f);
  EXPECT_NEAR(Peak(1), -6.0206f, 1e-4f);
  // Ten buffers of 441 frames are exactly 4410, a tenth of a second at 44100 Hz, and the peak
  // still holds; the eleventh takes it past that and lets the lower one in.
  for (int buffer = 1; buffer <= 10; ++buffer) {  // 4410 frames since the peak was set
    Process(0.25f);
    EXPECT_NEAR(Peak(0), -6.0206f, 1e-4f) << buffer;
  }
  Process(0.25f);  // 4851 frames
  EXPECT_NEAR(Peak(0), -12.0412f, 1e-4f);
  Process(-0.75f);  // a higher peak takes over at once
  EXPECT_NEAR(Peak(0), -2.4988f, 1e-4f);
}

TEST_F(ZMeterBayTest, TheAudioPassesUnchanged) {
  for (int c = 0; c < 2; ++c) {
    ZBuffer* in = meter->GetAudioImport(c)->GetBuffer();
    // The second channel runs 100 frames ahead in the sine, so swapped channels would not compare
    // equal.
    for (uint32_t k = 0; k < in->GetLength(); ++k) in->GetData()[k] = std::sin(0.01f * float(k + 100 * c));
  }
  meter->ProcessBuffer(0, 300, 0, 2);
  for (int c = 0; c < 2; ++c) {
    const ZBuffer* in = meter->GetAudioImport(c)->GetBuffer();
    const ZBuffer* out = meter->GetAudioExport(c)->GetBuffer();
    // Compares all 441 frames although only 300 were processed; the shorter length shows in the
    // available count.
    for (uint32_t k = 0; k < in->GetLength(); ++k) ASSERT_EQ(out->GetData()[k], in->GetData()[k]) << c << " " << k;
    EXPECT_EQ(meter->GetAudioExport(c)->GetAvailable(), 300u);
  }
}

TEST_F(ZMeterBayTest, AfterResetThePeakReadsSilenceAndSilenceKeepsIt) {
  Process(0.5f);
  meter->Reset();
  // Lower than the -96 the element started with: the reset writes silence and does not return to
  // the floor of the calibration.
  EXPECT_EQ(Peak(0), -144.0f);
  // The logarithm of 0 has no finite value, so the reading has to stop at -144.
  Process(0.0f);
  EXPECT_EQ(Peak(0), -144.0f);
  EXPECT_EQ(Peak(1), -144.0f);
}

TEST_F(ZMeterBayTest, ChoosingACalibrationMovesEachPeakReadingToItsFloor) {
  // Choice 0 has a floor of -48 dB. No buffer is processed here, so the new range and reading come
  // from the delivered change alone.
  Element("MeterCalibration")->SetDiscrete(0, false);
  Deliver();
  for (int c = 0; c < 2; ++c) {
    boost::shared_ptr<ZElement> peak = Element("InstPeakdBChannel" + std::to_string(c));
    EXPECT_EQ(peak->Min(), -48.0f);
    EXPECT_EQ(peak->Max(), 0.0f);
    EXPECT_EQ(peak->GetZFloat(), -48.0f);
  }
}

TEST_F(ZMeterBayTest, ClipRunsAreCountedAndAChangeOfClipResetClearsThem) {
  // Only the first sample is over full scale and the zeros after it end the run, so two buffers
  // count as two runs and not as one long one.
  Process(0.0f, 2.0f);  // a clipping run at the start of the buffer
  Process(0.0f, 2.0f);  // and another
  EXPECT_EQ(Element("ClipCountChannel0")->GetZFloat(), 2.0f);
  EXPECT_EQ(Element("ClipCountChannel1")->GetZFloat(), 2.0f);

  Element("ClipReset")->SetDiscrete(0, false);
  Deliver();
  EXPECT_EQ(Element("ClipCountChannel0")->GetZFloat(), 0.0f);
  // A silent buffer must not bring the old count back; the clip after it counts from 1 again.
  Process(0.0f);
  EXPECT_EQ(Element("ClipCountChannel1")->GetZFloat(), 0.0f);
  Process(0.0f, 2.0f);
  EXPECT_EQ(Element("ClipCountChannel1")->GetZFloat(), 1.0f);
}

TEST_F(ZMeterBayTest, TheHeartbeatStepsOncePerBufferAndWraps) {
  // Buffers of one frame keep the 65536 calls below short.
  Make(1);
  boost::shared_ptr<ZElement> heartbeat = Element("Heartbeat");
  EXPECT_EQ(heartbeat->GetZFloat(), 0.0f);
  Process(0.0f);
  EXPECT_EQ(heartbeat->GetZFloat(), 1.0f);
  Process(0.0f);
  EXPECT_EQ(heartbeat->GetZFloat(), 2.0f);
  // Two buffers are already processed, so 65533 more bring the count to 65535, the last value
  // before it wraps to 0.
  for (int i = 2; i < 65535; ++i) Process(0.0f);
  EXPECT_EQ(heartbeat->GetZFloat(), 65535.0f);
  Process(0.0f);
  EXPECT_EQ(heartbeat->GetZFloat(), 0.0f);
}

TEST_F(ZMeterBayTest, ACopyHasItsOwnElementsAndPorts) {
  boost::shared_ptr<ZBay> copy = meter->Clone();
  auto* clone = dynamic_cast<ZMeterBay*>(copy.get());
  // Fatal, because the lines below use the pointer.
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetChannelCount(), 2u);
  EXPECT_EQ(clone->CountImports(), 2);
  // Three elements for the whole meter and two for each channel: 3 + 2 * 2 = 7.
  EXPECT_EQ(clone->GetElement()->CountChildElements(), 7);
  EXPECT_NE(clone->GetElement(), meter->GetElement());
}

// The bay observes "MeterCalibration" and "ClipReset" through bindings; the element tree that holds
// them may outlive it. Whether the bay goes at once or after making its elements again (which used
// to leave the first ones observed by it for good), no element is left observed by the gone bay: a
// change afterwards posts to nobody (ASan reports a post to the freed bay).
TEST_F(ZMeterBayTest, ABayThatGoesBeforeItsElementsLeavesNoObserverBehind) {
  for (bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "elements made again first" : "the bay goes at once");
    Make(441);
    // These shared pointers keep the elements alive after the meter is gone, so that their
    // observer counts can still be read.
    std::vector<boost::shared_ptr<ZElement>> observed = {Element("MeterCalibration"), Element("ClipReset")};
    for (const auto& element : observed) ASSERT_EQ(element->CountObservers(), 1);
    if (remade) {
      meter->CreateMeterElements();
      for (const auto& element : observed) EXPECT_EQ(element->CountObservers(), 0) << element->GetName();
      boost::shared_ptr<ZElement> tree = meter->GetElement();
      for (int i = 0; i < tree->CountChildElements(); ++i) {
        boost::shared_ptr<ZElement> element;
        tree->GetChildElement(element, i);
        // The new observed elements are found by their count of 1 and not by name; with the two
        // old ones they must make four.
        if (std::find(observed.begin(), observed.end(), element) == observed.end() &&
            element->CountObservers() == 1)
          observed.push_back(element);
      }
      ASSERT_EQ(observed.size(), 4u) << "the new calibration and clip reset are observed once each";
    }
    // Holds the whole tree beyond the meter, so that the flush below has something to work on.
    boost::shared_ptr<ZElement> tree = meter->GetElement();
    meter.reset();
    for (const auto& element : observed) {
      EXPECT_EQ(element->CountObservers(), 0) << element->GetName();
      // A change made after the meter has gone; if it were still registered, the flush and
      // dispatch below would reach it.
      element->SetDiscrete(0, false);
    }
    tree->FlushDeferredChanges();
    app.DispatchAll();
  }
}

// The per-channel state holds two channels; a third used to be written past it.
TEST(ZMeterBay, AChannelCountOutsideOneToTwoIsRefused) {
  // Needs no fixture, because the meters are built from each case's own XML.
  TestApp app;
  struct Case {
    std::string xml;
    const char* message;
  } cases[] = {
      {ReadFixture("meter_three_channels.xml"), "Meter bay 'Out' meters 1 or 2 channels; \"numchannels\" is 3."},
      {"<bay name=\"Out\" class=\"ZMeterBayClass\" numchannels=\"0\">\n</bay>\n",
       "Meter bay 'Out' meters 1 or 2 channels; \"numchannels\" is 0."},
      {"<bay name=\"Out\" class=\"ZMeterBayClass\">\n</bay>\n",
       "Meter bay 'Out' meters 1 or 2 channels; \"numchannels\" is -1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ParsedXML xml(c.xml);
    try {
      // The refusal has to come from the constructor, before any channel state is used. A missing
      // count is reported as -1.
      ZMeterBay bay(xml.Root(), &app);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
  }
  // The other count that is accepted: one channel makes 3 + 2 = 5 elements.
  ParsedXML mono("<bay name=\"Mono\" class=\"ZMeterBayClass\" numchannels=\"1\">\n</bay>\n");
  ZMeterBay bay(mono.Root(), &app);
  EXPECT_EQ(bay.GetElement()->CountChildElements(), 5);
}

}  // namespace
