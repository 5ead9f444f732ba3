#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "MorwickKeyboardLabel.h"
#include "ProductViewSupport.h"
#include "ZElement.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A label over the shipped document's "key" (items A, A#, B, C, ...) and "scale" (Chromatic,
// Major, Minor, Blues, ...); `element` gives its element children.
std::string LabelXML(const std::string& element) {
  return ControlXML("MorwickKeyboardLabelClass", "label", 0, 0, 200, 20,
                    "<label text=\"start\" />\n" + element);
}

class MorwickKeyboardLabelTest : public ProductViewTest {
 protected:
  boost::shared_ptr<MorwickKeyboardLabel> ShowLabel(const std::string& element) {
    Show(LabelXML(element), 200, 20);
    return View<MorwickKeyboardLabel>("label");
  }
  void Select(const char* name, int index) {
    Element(name)->SetDiscrete(index, false);
    Flush();
  }
};

TEST_F(MorwickKeyboardLabelTest, TheTextNamesTheBoundKeyAndScaleWhicheverChanges) {
  struct Row {
    const char* element;
    const char* changed;
    const char* text;
  } rows[] = {
      {"<element startingnote=\"key\" scale=\"scale\" />\n", "key", "C Major ->"},
      {"<element startingnote=\"key\" scale=\"scale\" />\n", "scale", "C Major ->"},
      // Names on separate children, a later child overriding an earlier one.
      {"<element startingnote=\"nothing\" />\n<element startingnote=\"key\" />\n<element scale=\"scale\" />\n", "scale",
       "C Major ->"},
      {"<element scale=\"scale\" />\n", "key", "Major ->"},  // set through the scale's own notice
      {"<element startingnote=\"key\" />\n", "key", "C ->"},
      {"<element startingnote=\"key\" scale=\"nosuchelement\" />\n", "key", "C ->"},
  };
  for (const Row& row : rows) {
    boost::shared_ptr<MorwickKeyboardLabel> label = ShowLabel(row.element);
    Select("key", 3);
    Select("scale", 1);
    Select(row.changed, row.changed == std::string("key") ? 3 : 1);
    EXPECT_EQ(label->GetText().ToStdString(), row.text) << row.element << row.changed;
  }
}

TEST_F(MorwickKeyboardLabelTest, AChangeOfTheLabelsOwnViewElementGivesTheArrowAlone) {
  boost::shared_ptr<MorwickKeyboardLabel> label =
      ShowLabel("<element startingnote=\"key\" scale=\"scale\" />\n<element target=\"PitchShift\" />\n");
  Element("PitchShift")->SetZFloat(100.0f, false);
  Flush();
  EXPECT_EQ(label->GetText().ToStdString(), " ->");
}

// A selected index outside the key's items used to be read as an item's name; it now counts as
// no name, and the label is made from the scale alone.
TEST_F(MorwickKeyboardLabelTest, AnIndexOutsideTheItemsCountsAsNoName) {
  boost::shared_ptr<MorwickKeyboardLabel> label = ShowLabel("<element startingnote=\"key\" scale=\"scale\" />\n");
  Select("scale", 3);
  Select("key", 40);
  EXPECT_EQ(label->GetText().ToStdString(), "Blues ->");
  Select("key", -1);
  EXPECT_EQ(label->GetText().ToStdString(), "Blues ->");
}

TEST_F(MorwickKeyboardLabelTest, ClosingTheDocumentKeepsTheLastTextAndStopsObserving) {
  boost::shared_ptr<MorwickKeyboardLabel> label = ShowLabel("<element startingnote=\"key\" scale=\"scale\" />\n");
  Select("key", 3);
  const std::string shown = label->GetText().ToStdString();
  EXPECT_EQ(shown.substr(0, 2), "C ");
  const int observers = Element("key")->CountObservers();
  CloseDocument();
  EXPECT_EQ(Element("key")->CountObservers(), observers - 1);
  Select("key", 5);
  EXPECT_EQ(label->GetText().ToStdString(), shown);
}

// A second document message used to make the label observe each element once more; the elements
// found before are now let go first, and after destruction nothing is observed.
TEST_F(MorwickKeyboardLabelTest, ASecondDocumentMessageObservesEachElementOnceAndDestructionNone) {
  const int before = Element("scale")->CountObservers();
  ShowLabel("<element startingnote=\"key\" scale=\"scale\" />\n");
  EXPECT_EQ(Element("scale")->CountObservers(), before + 1);
  GiveDocument();
  EXPECT_EQ(Element("scale")->CountObservers(), before + 1);
  window.reset();
  EXPECT_EQ(Element("scale")->CountObservers(), before);
}

TEST_F(MorwickKeyboardLabelTest, AnElementOfTheWrongTypeRaisesAndLeavesTheText) {
  // The notice that the label observes the element raises from the queue's delivery.
  EXPECT_THROW(Show(LabelXML("<element startingnote=\"PitchShift\" scale=\"scale\" />\n"), 200, 20), ZException);
  boost::shared_ptr<MorwickKeyboardLabel> label = View<MorwickKeyboardLabel>("label");
  label->SetText(ZString("kept"));
  for (const char* name : {"PitchShift", "scale"})
    EXPECT_THROW(label->ElementChanged(ToElementId(Element(name).get())), ZException) << name;
  EXPECT_EQ(label->GetText().ToStdString(), "kept");
}

}  // namespace
