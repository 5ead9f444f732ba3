#include <boost/shared_ptr.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MorwickKeyboardView.h"
#include "ProductViewSupport.h"
#include "ZElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const std::vector<float> kMajor = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};

// A scale keyboard over the shipped document's "key" (0 = A, 3 = C), "notesInScale" and
// "inputPitch", and a tracking switch of the test's own.
std::string KeyboardXML() {
  return ControlXML("MorwickKeyboardViewClass", "keys", 0, 0, 160, 60,
                    KeyBitmapsXML() +
                        "<element startingnote=\"key\" keystate=\"notesInScale\" />\n"
                        "<element playingPitch=\"inputPitch\" trackPitch=\"trackPitch\" />\n");
}

class MorwickKeyboardViewTest : public ProductViewTest {
 protected:
  void SetUp() override {
    ProductViewTest::SetUp();
    MakeDocument(ShippedDoctypeWith(DiscreteXML("trackPitch", {"Off", "On"})));
    Show(KeyboardXML(), 160, 60);
    keys = View<MorwickKeyboardView>("keys");
  }
  void TearDown() override {
    keys.reset();
    ProductViewTest::TearDown();
  }
  void Select(const char* name, int index) {
    Element(name)->SetDiscrete(index, false);
    Flush();
  }
  void Notes(const std::vector<float>& values) {
    SetValues("notesInScale", values);
    Flush();
  }
  void Play(float hz) {
    Element("inputPitch")->SetZFloat(hz, false);
    Flush();
  }
  std::vector<int> OnKeys() {
    std::vector<int> on;
    for (int note = 0; note < 128; ++note)
      if (keys->GetKeyState(note) && note >= keys->GetStartNote() && note < keys->GetEndNote()) on.push_back(note);
    return on;
  }
  // The middle of a white key's lower part, or of a black key, by its place on a keyboard from C.
  static ZPoint WhiteKey(int index) { return ZPoint(20 * index + 10, 50); }

  boost::shared_ptr<MorwickKeyboardView> keys;
};

TEST_F(MorwickKeyboardViewTest, TheKeyElementSetsThirteenKeysFromTheTonicAndIgnoresAnIndexOutsideTheKeys) {
  EXPECT_EQ(keys->GetStartNote(), 45 + Element("key")->GetDiscrete());
  struct Row {
    int index, start, end;
  } rows[] = {{3, 48, 61}, {0, 45, 58}, {11, 56, 69},
              // An index naming no key used to move the range off the tables; it is ignored now.
              {12, 56, 69}, {-1, 56, 69}, {300, 56, 69}};
  for (const Row& row : rows) {
    Select("key", row.index);
    EXPECT_EQ(keys->GetStartNote(), row.start) << row.index;
    EXPECT_EQ(keys->GetEndNote(), row.end) << row.index;
  }
}

TEST_F(MorwickKeyboardViewTest, TheScaleNotesTurnOnTheirKeysAndTheTonicIsAlwaysOn) {
  Select("key", 3);
  struct Row {
    std::vector<float> values;
    std::vector<int> on;
  } rows[] = {
      {kMajor, {48, 50, 52, 53, 55, 57, 59, 60}},
      {std::vector<float>(12, 0.0f), {48}},
      {{0, 0.999f, 0, 2, 0, -1, 0, 0, 0, 0, 0, 1}, {48, 59}},  // exactly 1.0 only
  };
  for (const Row& row : rows) {
    Notes(row.values);
    EXPECT_EQ(OnKeys(), row.on);
  }
  // The octave copies below and above follow their degree.
  Notes(kMajor);
  EXPECT_EQ(keys->GetKeyState(48 - 12 + 4), 1);
  EXPECT_EQ(keys->GetKeyState(48 + 12 + 4), 1);
  EXPECT_EQ(keys->GetKeyState(48 + 12 + 3), 0);
}

TEST_F(MorwickKeyboardViewTest, TheHighlightFollowsThePlayedPitchOntoItsKeyWhenTheKeyIsOn) {
  Select("key", 3);
  Notes(kMajor);
  Select("trackPitch", 1);
  struct Row {
    float hz;
    int highlighted;
  } rows[] = {
      {440.0f, 57},
      {523.25f, 60},  // C lands on the octave key when it comes from above
      {466.16f, 60},  // A sharp is off: the last highlight stays
      {130.81f, 48},  // from below, on the tonic
      // A pitch naming no note used to be converted anyway; it now changes nothing.
      {0.0f, 48}, {-220.0f, 48}, {std::numeric_limits<float>::quiet_NaN(), 48},
      {std::numeric_limits<float>::infinity(), 48},
  };
  for (const Row& row : rows) {
    Play(row.hz);
    EXPECT_EQ(keys->GetHighlightedNote(), row.highlighted) << row.hz;
  }
}

TEST_F(MorwickKeyboardViewTest, APitchOnAKeyboardOnAIsBroughtDownToTheKeyOfItsDegree) {
  Select("key", 0);
  Notes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Select("trackPitch", 1);
  Play(932.33f);
  EXPECT_EQ(keys->GetHighlightedNote(), 46);
}

TEST_F(MorwickKeyboardViewTest, TrackingOffRemovesTheHighlightAndOnShowsNothingUntilThePitchChanges) {
  Select("key", 3);
  Notes(kMajor);
  Select("trackPitch", 1);
  Play(440.0f);
  Select("trackPitch", 0);
  EXPECT_EQ(keys->GetHighlightedNote(), -1);
  Play(329.63f);
  EXPECT_EQ(keys->GetHighlightedNote(), -1);
  Select("trackPitch", 1);
  EXPECT_EQ(keys->GetHighlightedNote(), -1);
  Play(440.0f);
  EXPECT_EQ(keys->GetHighlightedNote(), 57);
}

TEST_F(MorwickKeyboardViewTest, AClickOnADegreeWritesItAndTheBayAndTheRebuiltKeysAgree) {
  Select("key", 3);
  Notes(kMajor);
  std::vector<float> expected = kMajor;
  struct Row {
    int whiteKey;  // from C
    int degree;
    float written;
  } rows[] = {{2, 4, 0.0f}, {2, 4, 1.0f}, {1, 2, 0.0f}};
  for (const Row& row : rows) {
    window->HandleZMessage(MouseMessage(ZMOUSEDOWN, WhiteKey(row.whiteKey)));
    EXPECT_EQ(keys->GetPressedFlag(48 + row.degree), 1);
    EXPECT_EQ(keys->GetPressedFlag(60 + row.degree), 1);
    window->HandleZMessage(MouseMessage(ZMOUSEUP, WhiteKey(row.whiteKey)));
    expected[size_t(row.degree)] = row.written;
    EXPECT_EQ(Values("notesInScale"), expected) << row.degree;
    EXPECT_EQ(keys->GetKeyState(48 + row.degree), row.written == 1.0f ? 1 : 0);
    EXPECT_EQ(keys->GetPressedFlag(48 + row.degree), 0);
    Flush();
    EXPECT_EQ(Values("currentCustomScale"), expected) << row.degree;
    EXPECT_EQ(keys->GetKeyState(48 + row.degree), row.written == 1.0f ? 1 : 0);
  }
}

TEST_F(MorwickKeyboardViewTest, AClickOnTheTonicClearsDegreeZeroAndTheRebuildKeepsTheTonicOn) {
  Select("key", 3);
  Notes(kMajor);
  Click(WhiteKey(0));
  EXPECT_EQ(Values("notesInScale")[0], 0.0f);
  Flush();
  EXPECT_EQ(keys->GetKeyState(48), 1);
  EXPECT_EQ(keys->GetKeyState(60), 0);
}

TEST_F(MorwickKeyboardViewTest, AClickOnTheOctaveKeyOrAReleaseOutsideThePressedKeyChangesNothing) {
  Select("key", 3);
  Notes(kMajor);
  const std::vector<int> before = OnKeys();
  struct Row {
    const char* what;
    ZPoint down, up;
  } rows[] = {{"the octave key", WhiteKey(7), WhiteKey(7)},
              {"released on the next key", WhiteKey(2), WhiteKey(3)},
              {"released outside the view", WhiteKey(2), ZPoint(400, 50)}};
  for (const Row& row : rows) {
    Click(row.down, row.up);
    Flush();
    EXPECT_EQ(Values("notesInScale"), kMajor) << row.what;
    EXPECT_EQ(OnKeys(), before) << row.what;
    for (int note = 36; note < 80; ++note) EXPECT_EQ(keys->GetPressedFlag(note), 0) << row.what << " " << note;
  }
}

// A second document message used to add the view as an observer once more; the elements found
// before are let go first now, and after closing and after destruction it observes nothing.
TEST_F(MorwickKeyboardViewTest, TheViewObservesEachElementOnceAndNothingAfterClosingOrDestruction) {
  const char* names[] = {"key", "notesInScale", "inputPitch", "trackPitch"};
  auto observing = [&](const char* name) {
    int count = 0;
    boost::shared_ptr<ZElement> element = Element(name);
    for (int i = 0; i < element->CountObservers(); ++i) count += element->GetObserver(i) == keys.get() ? 1 : 0;
    return count;
  };
  GiveDocument();
  for (const char* name : names) EXPECT_EQ(observing(name), 1) << name;
  CloseDocument();
  for (const char* name : names) EXPECT_EQ(observing(name), 0) << name;
  const int start = keys->GetStartNote();
  Select("key", 5);
  EXPECT_EQ(keys->GetStartNote(), start);  // the last state stays
  GiveDocument();
  EXPECT_EQ(observing("key"), 1);
  ZHandler* gone = keys.get();
  keys.reset();
  window.reset();
  for (const char* name : names) {
    boost::shared_ptr<ZElement> element = Element(name);
    for (int i = 0; i < element->CountObservers(); ++i) EXPECT_NE(element->GetObserver(i), gone) << name;
  }
}

TEST_F(MorwickKeyboardViewTest, TheKeyboardShowsTheScaleAndTheHighlight) {
  Select("key", 3);
  Notes(kMajor);
  Select("trackPitch", 1);
  Play(440.0f);
  boost::shared_ptr<ZBitmap> picture = Paint("keyboard");
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {{"C on", 10, 50, {120, 200, 255, 255}},    {"D on", 30, 50, {120, 200, 255, 255}},
              {"A held", 110, 50, {255, 150, 0, 255}},  {"C sharp off", 15, 10, {30, 30, 30, 255}},
              {"octave C on", 150, 50, {120, 200, 255, 255}}};
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*picture, row.x, row.y), row.colour) << row.what;
  // The black keys' names are the last drawn: the view's pen stays white.
  EXPECT_EQ(keys->GetPenColor(), (ZColor{255, 255, 255, 255}));
}

}  // namespace
