/*
 * Checks the element that carries an audio format: its starting values, how a message sets them,
 * and what its saved state holds. The format goes in and out as a message with four named items,
 * which one helper builds and another reads back into a plain struct. Setting is all or nothing,
 * and observers hear of a load only after the looper dispatches.
 */
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZAudioFormatElement.h"
#include "ZException.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

struct Format {
  int32_t framerate, numchannels, bitspersample;
  int64_t framecount;
};

// The struct starts at zero and the expectations do not stop the test, so a missing item is
// reported here and then reads as 0 in the caller.
Format Read(ZElement& element) {
  Format f{};
  boost::shared_ptr<ZMessage> value = element.GetValue();
  EXPECT_EQ(value->what, 0);
  EXPECT_TRUE(value->FindItem("Framerate", f.framerate));
  EXPECT_TRUE(value->FindItem("Numchannels", f.numchannels));
  EXPECT_TRUE(value->FindItem("Bitspersample", f.bitspersample));
  EXPECT_TRUE(value->FindItem("Framecount", f.framecount));
  return f;
}

// Each flag leaves out one required item when false. The bit depth is always sent, as 24, so that
// it can be told apart from the 16 the element is expected to keep.
boost::shared_ptr<ZMessage> FormatMessage(bool framerate, bool numchannels, bool framecount) {
  boost::shared_ptr<ZMessage> m(new ZMessage(0));
  if (framerate) m->AddItem("Framerate", int32_t(48000));
  if (numchannels) m->AddItem("Numchannels", int32_t(1));
  m->AddItem("Bitspersample", int32_t(24));
  if (framecount) m->AddItem("Framecount", int64_t(1000));
  return m;
}

TEST(ZAudioFormatElement, ANewFormatIsCDQualityStereoAndAMessageElement) {
  ZAudioFormatElement format("audioformat", nullptr);
  const Format f = Read(format);
  EXPECT_EQ(f.framerate, 44100);
  EXPECT_EQ(f.numchannels, 2);
  EXPECT_EQ(f.bitspersample, 16);
  EXPECT_EQ(f.framecount, 0);
  EXPECT_EQ(format.GetType(), ZMESSAGE);
  EXPECT_STREQ(format.GetClassName(), "ZElementClass");
  // A format made on its own is archivable, whereas the one inside an audio document is expected
  // not to be.
  EXPECT_TRUE(format.archivable);
  try {
    format.GetZFloat();
    // Reached only if the float read returns, which would mean the element had accepted the wrong
    // type.
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetMessage().ToStdString(), "GetZFloat() called on a non float element.");
  }
}

TEST(ZAudioFormatElement, SetValueTakesEverythingButTheBitDepthAndMarksUnlessSilent) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    ZAudioFormatElement format("audioformat", nullptr);
    format.SetValue(FormatMessage(true, true, true), silent);
    const Format f = Read(format);
    EXPECT_EQ(f.framerate, 48000);
    EXPECT_EQ(f.numchannels, 1);
    // The message carried 24 bits, yet the element still answers 16, and no error is raised for
    // the difference.
    EXPECT_EQ(f.bitspersample, 16);
    EXPECT_EQ(f.framecount, 1000);
    // A silent set stores the same values but leaves no mark, so a later flush has nothing to send
    // for it.
    EXPECT_EQ(format.HasDeferredChange(), !silent);
  }
}

// A message that lacks an item used to change the items before it (the frame rate alone) and
// then raise; now it raises with the whole format as it was.
TEST(ZAudioFormatElement, AMessageMissingARequiredItemRaisesAndChangesNothing) {
  // The last row is the strictest: frame rate 48000 and 1 channel are both present and valid, but
  // the missing frame count must keep 44100 and 2 in place. Each row therefore needs all items
  // found before the first one is stored.
  struct Case {
    bool framerate, numchannels, framecount;
    const char* message;
  } cases[] = {
      {false, true, true, "Couldn't find frame rate in Message"},
      {true, false, true, "Couldn't find snumber of channels in Message"},
      {true, true, false, "Couldn't find frame count in Message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ZAudioFormatElement format("audioformat", nullptr);
    try {
      format.SetValue(FormatMessage(c.framerate, c.numchannels, c.framecount), false);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
      EXPECT_NE(e.GetFile().ToStdString().find("framework/common/audio/ZAudioFormatElement"), std::string::npos);
    }
    const Format f = Read(format);
    EXPECT_EQ(f.framerate, 44100);
    EXPECT_EQ(f.numchannels, 2);
    EXPECT_EQ(f.framecount, 0);
    // A refused message must leave no mark either, although the set was not silent.
    EXPECT_FALSE(format.HasDeferredChange());
  }
}

TEST(ZAudioFormatElement, ItsStateHoldsNoFormatAndLoadingItOnlyNotifies) {
  RecordingLooper looper("looper");
  DeliveryLog log;
  RecordingHandler observer("observer", &looper, &log);
  ZAudioFormatElement format("audioformat", &looper);
  // Set silently and before the observer is added, so the only change notice in the log can come
  // from the load.
  format.SetValue(FormatMessage(true, true, true), true);
  format.AddObserver(&observer);
  ZXMLElement container;
  // The extracted element is put in a container so that its markup can be read as text and the
  // same child loaded again. The markup has no format items, which is why the load below cannot
  // alter them.
  container.AddChild(format.Extract(), 0);
  EXPECT_EQ(std::string(container.GetText()),
            "<element name=\"audioformat\" class=\"ZElementClass\" type=\"ZMESSAGE\">\n</element>\n");
  format.Load(container.GetChild(0));
  looper.DispatchAll();
  // Still 48000 and not the default 44100: the load neither restores nor resets the format.
  EXPECT_EQ(Read(format).framerate, 48000);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].what, ZATTACHEDTOELEMENT);
  EXPECT_EQ(log[1].what, ZELEMENTCHANGED);
}

}  // namespace
