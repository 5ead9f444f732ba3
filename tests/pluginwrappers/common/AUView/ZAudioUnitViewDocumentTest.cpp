#include <boost/shared_ptr.hpp>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "AUViewSupport.h"
#include "ZAudioUnitViewDocument.h"
#include "ZAudioUnitViewElement.h"
#include "ZMessageIds.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZAudioUnitViewDocumentTest : public ::testing::Test {
 protected:
  boost::shared_ptr<ZAudioUnitViewDocument> Make() {
    return boost::shared_ptr<ZAudioUnitViewDocument>(new ZAudioUnitViewDocument(ViewDocumentXML(), &app, view.unit.get()));
  }
  static boost::shared_ptr<ZElement> Shared(const char* name) {
    return boost::shared_ptr<ZElement>(new ZElement(name, ZFLOAT, nullptr, 0));
  }
  static std::vector<int64_t> Format(ZAudioUnitViewDocument& document) {
    boost::shared_ptr<ZElement> format;
    EXPECT_TRUE(document.FindElement(ZString("audioformat"), format));
    boost::shared_ptr<ZMessage> value = format->GetValue();
    int32_t rate = 0, channels = 0;
    int64_t frames = 0;
    value->FindItem("Framerate", rate);
    value->FindItem("Numchannels", channels);
    value->FindItem("Framecount", frames);
    return {rate, channels, frames};
  }

  TestApp app;
  ViewUnit view;
};

TEST_F(ZAudioUnitViewDocumentTest, AUnitWithoutCustomPropertiesGivesDefaultsAndAListener) {
  view.unit->RemoveProperty(ZAUPROP_PARAMETERNAME, 0);
  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  EXPECT_TRUE(document->GetElementMap().empty());
  EXPECT_EQ(Format(*document), (std::vector<int64_t>{44100, 2, 512}));
  EXPECT_EQ(view.unit->CountPropertyListeners(kAudioUnitProperty_ParameterInfo), 1u);
  EXPECT_FALSE(document->GetOutputNetwork());
  document.reset();
  EXPECT_EQ(view.unit->CountPropertyListeners(kAudioUnitProperty_ParameterInfo), 0u);

  // Without a unit there is nothing to read and nothing to listen to.
  ZAudioUnitViewDocument alone(ViewDocumentXML(), &app);
  EXPECT_TRUE(alone.GetElementMap().empty());
}

TEST_F(ZAudioUnitViewDocumentTest, ItIsAViewDocumentButNotAnAudioDocumentByName) {
  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  const std::pair<const char*, bool> rows[] = {
      {"ZAudioUnitViewDocumentClass", true}, {"ZDocumentClass", true},           {"ZHandlerClass", true},
      {"ZObject", true},                     {"ZAudioDocumentClass", false},     {"ZPluginAudioDocumentClass", false}};
  for (const auto& row : rows) EXPECT_EQ(document->IsKindOf(row.first), row.second) << row.first;
}

TEST_F(ZAudioUnitViewDocumentTest, ElementsAreKeyedByTheNamesTheUnitGives) {
  view.AddParameter(1, "gain", MakeParameterInfo("Gain", kAudioUnitParameterUnit_Hertz, 20, 20000, 440));
  view.AddParameter(2, "mode", MakeParameterInfo("Mode", kAudioUnitParameterUnit_Indexed, 0, 4, 0));
  view.AddParameter(3, "steps", MakeParameterInfo("Steps", kAudioUnitParameterUnit_Indexed, 0, 4, 0));
  view.AddParameter(4, "steps", MakeParameterInfo("Steps too", kAudioUnitParameterUnit_Generic, 0, 1, 0));
  view.AddParameter(5, "", MakeParameterInfo("Fallback", kAudioUnitParameterUnit_Generic, 0, 1, 0));
  view.names.erase(5);  // 64005 fails: the parameter's own name
  boost::shared_ptr<ZElement> notes = Shared("notes"), mode = Shared("unit mode"), skipped = Shared("skipped");
  view.Share({{"notes", notes}, {"mode", mode}, {nullptr, skipped}});

  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  const ZAudioUnitViewDocument::ElementMap& map = document->GetElementMap();
  ASSERT_EQ(map.size(), 5u);
  struct Row {
    const char* name;
    const char* kind;
  } rows[] = {{"gain", "ZFLOAT"}, {"steps", "ZFLOAT"}, {"Fallback", "ZFLOAT"}, {"notes", "shared"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(map.count(row.name));
    auto* parameter = dynamic_cast<ZAudioUnitViewElement*>(map.at(row.name).get());
    EXPECT_EQ(parameter ? (parameter->GetType() == ZFLOAT ? "ZFLOAT" : "ZDISCRETE") : "shared", std::string(row.kind));
  }
  // The later of two parameters named alike stays; a shared element replaces a parameter.
  EXPECT_EQ(static_cast<ZAudioUnitViewElement*>(map.at("steps").get())->GetParameter().mParameterID, 4u);
  EXPECT_EQ(map.at("mode"), mode);
  EXPECT_EQ(mode.use_count(), 3);  // the test's, the unit's and the map's: the view kept one reference
  // The null name's element is never read.
  EXPECT_FALSE(view.WasRead(70002));
  EXPECT_EQ(skipped.use_count(), 2);  // the test's and the unit's

  boost::shared_ptr<ZElement> found;
  EXPECT_TRUE(document->FindElement(ZString("notes"), found));
  EXPECT_EQ(found, notes);
  EXPECT_TRUE(document->FindElement(ZString("audioformat"), found));  // the document's own tree
  EXPECT_FALSE(document->FindElement(ZString("nowhere"), found));
}

TEST_F(ZAudioUnitViewDocumentTest, IndexedParametersAreDiscreteByTheirCount) {
  const void* twoNames[] = {CFSTR("a"), CFSTR("b")};
  CFArrayRef strings = CFArrayCreate(nullptr, twoNames, 2, &kCFTypeArrayCallBacks);
  struct Row {
    const char* name;
    uint32_t unit;
    float min, max;
    bool strings;
    ZElementType type;
  } rows[] = {
      {"indexed", kAudioUnitParameterUnit_Indexed, 0, 4, false, ZDISCRETE},
      {"indexed strings", kAudioUnitParameterUnit_Indexed, 0, 4, true, ZDISCRETE},
      {"note", kAudioUnitParameterUnit_MIDINoteNumber, 0, 127, false, ZDISCRETE},
      {"hertz", kAudioUnitParameterUnit_Hertz, 0, 4, false, ZFLOAT},
      {"boolean", kAudioUnitParameterUnit_Boolean, 0, 1, false, ZFLOAT},
  };
  uint32_t id = 0;
  for (const Row& row : rows) {
    view.AddParameter(++id, row.name, MakeParameterInfo(row.name, row.unit, row.min, row.max, 0));
    if (row.strings)
      view.unit->AnswerProperty(kAudioUnitProperty_ParameterValueStrings, id, {sizeof(CFArrayRef), [strings](void* d) {
                                                                               *(CFArrayRef*)d = (CFArrayRef)CFRetain(strings);
                                                                               return (OSStatus)noErr;
                                                                             }});
  }
  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  for (const Row& row : rows) EXPECT_EQ(document->GetElementMap().at(row.name)->GetType(), row.type) << row.name;
  document.reset();
  view.unit->RemoveProperty(kAudioUnitProperty_ParameterValueStrings, 2);
  CFRelease(strings);
}

// A rate or a channel count no int32 holds (NaN, the infinities, beyond the range; the checked
// build stops on a conversion out of range) leaves the default rather than overflowing.
TEST_F(ZAudioUnitViewDocumentTest, TheStreamFormatGivesTheAudioFormatAndAbsurdNumbersTheDefaults) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double rate;
    uint32_t channels;
    std::vector<int64_t> format;  // rate, channels, frames per packet (1)
  } rows[] = {
      {48000.7, 1, {48000, 1, 1}},
      {1e12, 1, {44100, 1, 1}},
      {-1e12, 2, {44100, 2, 1}},
      {std::numeric_limits<double>::quiet_NaN(), 1, {44100, 1, 1}},
      {inf, 1, {44100, 1, 1}},
      {-inf, 1, {44100, 1, 1}},
      {2147483647.0, 0xFFFFFFFFu, {2147483647, 2, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rate);
    AudioStreamBasicDescription format{};
    format.mSampleRate = row.rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = row.channels;
    view.unit->AnswerValue(kAudioUnitProperty_StreamFormat, 0, format);
    EXPECT_EQ(Format(*Make()), row.format);
  }
}

// Old: a holder was read whatever size the unit gave for it, so a unit answering another size
// wrote past the holder or left half of it unset. New: a shared-pointer or pointer property is
// taken only when its size query and its read both give the holder's size.
TEST_F(ZAudioUnitViewDocumentTest, PropertiesOfAnotherSizeThanTheirHolderAreAbsent) {
  boost::shared_ptr<ZElement> notes = Shared("notes");
  view.Share({{"notes", notes}});
  view.unit->properties.at({70000, 0}).size = 8;  // a 32-bit layout's shared pointer
  view.unit->AnswerProperty(ZAUPROP_DOCUMENT, 0, {8, [](void* d) { return (OSStatus)noErr; }});
  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  EXPECT_TRUE(document->GetElementMap().empty());
  EXPECT_FALSE(view.WasRead(70000));
  EXPECT_FALSE(document->GetOutputNetwork());
  EXPECT_FALSE(view.WasRead(ZAUPROP_DOCUMENT));
}

// Old: the ParameterInfo listener raised ZException for another property id, out through the
// unit's C callback. New: the listener ignores other ids and lets nothing escape.
TEST_F(ZAudioUnitViewDocumentTest, ParameterInfoChangesRefreshTheElementNamedNow) {
  view.AddParameter(1, "gain", MakeParameterInfo("Gain", kAudioUnitParameterUnit_Generic, 0, 5, 1));
  view.AddParameter(2, "mode", MakeParameterInfo("Mode", kAudioUnitParameterUnit_Indexed, 0, 3, 0));
  boost::shared_ptr<ZAudioUnitViewDocument> document = Make();
  DeliveryLog log;
  RecordingLooper looper("looper", &log);
  RecordingHandler observer("observer", &looper, &log);
  for (const char* name : {"gain", "mode"}) document->GetElementMap().at(name)->AddObserver(&observer);
  looper.DispatchAll();
  log.clear();

  view.unit->PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 1);
  view.unit->PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 2);
  looper.DispatchAll();
  EXPECT_EQ(Count(log, ZELEMENTUPDATED), 2);

  log.clear();
  view.names.erase(1);  // 64005 no longer names parameter 1
  view.unit->PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 1);
  ZAudioUnitViewDocument::ParameterInfoChanged(document.get(), view.unit.get(), kAudioUnitProperty_StreamFormat,
                                               kAudioUnitScope_Global, 2);
  looper.DispatchAll();
  EXPECT_TRUE(log.empty());
  for (const char* name : {"gain", "mode"}) document->GetElementMap().at(name)->RemoveObserver(&observer);
}

}  // namespace
