/*
 * Checks a bay that offers the value of a single element on a control export, whose port type
 * follows the type of the element. Each test describes the element in XML, lets the fixture build
 * and prepare the bay around it, routes a sink or consumer to its export, and then either runs a
 * cycle and reads the sink's import or looks at the element itself. Routing has to come before the
 * cycle, since the import is filled through the route. The remaining tests cover the written XML,
 * the order in which bay and view are destroyed, and the refusal of a bay without an element.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZElementBay.h"
#include "ZElementBinding.h"
#include "ZException.h"
#include "ZSignalPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// An element bay built from an element description, as graph XML holds one.
class ZElementBayTest : public ::testing::Test {
 protected:
  // The description is placed inside the bay's tag as its child. The bay comes back prepared, so a
  // test only has to route and run it.
  std::unique_ptr<ZElementBay> Make(const std::string& element) {
    ParsedXML xml("<bay name=\"source\" class=\"ZElementBayClass\">\n" + element + "</bay>\n");
    std::unique_ptr<ZElementBay> bay(new ZElementBay(xml.Root(), &app));
    bay->SetMaxBuffer(512);
    bay->Prepare();
    return bay;
  }

  TestApp app;
};

TEST_F(ZElementBayTest, AFloatElementOffersOneFrameHoldingItsValue) {
  std::unique_ptr<ZElementBay> bay =
      Make("<element name=\"Gain\" type=\"ZFLOAT\" floatvalue=\"0.25\" floatdefault=\"0.75\">\n</element>\n");
  ASSERT_EQ(bay->CountExports(), 1);
  EXPECT_STREQ(bay->GetExport(0)->GetName(), "Element Bay");
  EXPECT_EQ(bay->GetExport(0)->GetType(), ZPort::kControl);
  TestSink sink("sink", 0, nullptr, 1);
  sink.Route(0, bay.get(), 0);

  // A control value is a single frame however long the cycle is, which is why the cycles here are
  // 256 and then 17 frames long.
  RunCycle(sink, 256);
  ZSignalPort* in = sink.GetControlImport(0);
  EXPECT_EQ(in->GetAvailable(), 1u);
  EXPECT_EQ(in->GetBuffer()->GetData()[0], 0.25f);

  // The default goes into the element; the import is read again only after another cycle has
  // carried it there.
  bay->SetDefaults();
  RunCycle(sink, 17);
  EXPECT_EQ(in->GetBuffer()->GetData()[0], 0.75f);
}

TEST_F(ZElementBayTest, ADiscreteElementOffersNoFrames) {
  std::unique_ptr<ZElementBay> bay = Make(
      "<element name=\"Mode\" type=\"ZDISCRETE\" int32value=\"1\" int32default=\"0\">\n"
      "<discrete name=\"A\">\n</discrete>\n<discrete name=\"B\">\n</discrete>\n</element>\n");
  EXPECT_EQ(bay->GetExport(0)->GetType(), ZPort::kDiscrete);
  TestSink sink("sink", 0, nullptr, 1);
  sink.Route(0, bay.get(), 0);
  // The cycle runs without error but carries no samples, so the chosen value is read from the
  // element and not from the port.
  RunCycle(sink, 256);
  EXPECT_EQ(sink.GetControlImport(0)->GetAvailable(), 0u);
  bay->SetDefaults();
  EXPECT_EQ(bay->GetElement()->GetDiscrete(), 0);
}

TEST_F(ZElementBayTest, ABufferElementOffersItsSamples) {
  std::unique_ptr<ZElementBay> bay = Make(
      "<element name=\"Curve\" type=\"ZBUFFER\">\n"
      "<buffer name=\"c\" length=\"4\" samplerate=\"0\">\n<data values=\"3f8000003f000000be80000000000000\">\n"
      "</data>\n</buffer>\n</element>\n");
  EXPECT_EQ(bay->GetExport(0)->GetType(), ZPort::kBuffer);
  TestSink sink("sink", 0, nullptr, 1);
  sink.Route(0, bay.get(), 0);
  // The import gets the element's own four samples, not the 256 frames of the cycle.
  RunCycle(sink, 256);
  ZSignalPort* in = sink.GetControlImport(0);
  EXPECT_EQ(in->GetAvailable(), 4u);
  // The name belongs to the buffer on the port; the element's buffer is called "c" in the XML.
  EXPECT_STREQ(in->GetBuffer()->GetName(), "SpectralBuffer");
  EXPECT_EQ(in->GetBuffer()->GetData()[0], 1.0f);
  EXPECT_EQ(in->GetBuffer()->GetData()[2], -0.25f);
}

TEST_F(ZElementBayTest, AControlImportGivesAFloatElementItsRange) {
  std::unique_ptr<ZElementBay> bay = Make("<element name=\"Pitch\" type=\"ZFLOAT\">\n</element>\n");
  TestBay consumer("consumer", 0, 0, nullptr, 1);
  // Set before routing, because making the route is what hands the range to the element; no cycle
  // is run here.
  consumer.GetControlImport(0)->SetRange(20.0f, 400.0f);
  consumer.Route(0, bay.get(), 0);
  EXPECT_EQ(bay->GetElement()->Min(), 20.0f);
  EXPECT_EQ(bay->GetElement()->Max(), 400.0f);
}

// An element without a range used to raise from inside Route, after the route was half made.
TEST_F(ZElementBayTest, AnElementWithoutARangeKeepsItsRouteWhole) {
  std::unique_ptr<ZElementBay> bay = Make("<element name=\"Where\" type=\"ZPOS\" int64value=\"7\">\n</element>\n");
  TestBay consumer("consumer", 0, 0, nullptr, 1);
  consumer.GetControlImport(0)->SetRange(20.0f, 400.0f);
  consumer.Route(0, bay.get(), 0);
  // The route is checked from both ends, the consumer's and the export's, since a half-made one
  // could be known to only one of them.
  EXPECT_TRUE(consumer.IsRouted(0, bay.get(), 0));
  EXPECT_EQ(bay->GetExport(0)->GetConnectionCount(), 1);
  EXPECT_EQ(bay->GetElement()->GetZPos(), 7);
}

TEST_F(ZElementBayTest, ItWritesItsElementStateAndNothingElse) {
  std::unique_ptr<ZElementBay> bay =
      Make("<element name=\"Gain\" type=\"ZFLOAT\" floatvalue=\"0.25\" min=\"0\" max=\"1\">\n</element>\n");
  // The text is compared whole, so the order of the attributes counts too. The element's class is
  // written although the description above left it out.
  EXPECT_EQ(WrittenXML(bay->Extract()),
            "<bay name=\"source\" class=\"ZElementBayClass\">\n"
            "<element name=\"Gain\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.25\" min=\"0\" max=\"1\">\n"
            "</element>\n"
            "</bay>\n");
}

// The bay owns its element and observes none. A view bound to that element outlives it when the
// bay goes: its binding is empty then and its release touches nothing (ASan reports a touch of the
// freed element). A bay that goes after the view finds no observer left on its element.
TEST_F(ZElementBayTest, ABayAndAViewBoundToItsElementMayGoInEitherOrder) {
  const char* const kGain = "<element name=\"Gain\" type=\"ZFLOAT\" floatvalue=\"0.25\">\n</element>\n";
  for (bool bayFirst : {true, false}) {
    SCOPED_TRACE(bayFirst ? "the bay goes first" : "the view goes first");
    std::unique_ptr<ZElementBay> bay = Make(kGain);
    EXPECT_EQ(bay->GetElement()->CountObservers(), 0);
    // Declared before the binding that points to it, so it is destroyed after the binding even if
    // a check leaves the loop early.
    ZHandler view("view", &app);
    std::unique_ptr<ZElementBinding> binding(new ZElementBinding(bay->GetElement(), &view));
    EXPECT_EQ(bay->GetElement()->CountObservers(), 1);
    // Delivers whatever is already posted while bay and view both exist, so that only the
    // destruction is tested below.
    app.DispatchAll();
    if (bayFirst) {
      bay.reset();
      EXPECT_FALSE(binding->GetElement());
      binding.reset();
    } else {
      // The count must drop with the binding, while the bay and its element still live.
      binding.reset();
      EXPECT_EQ(bay->GetElement()->CountObservers(), 0);
      bay.reset();
    }
  }
}

TEST_F(ZElementBayTest, ABayWithoutAnElementIsRefused) {
  try {
    // Make raises before it can answer a bay, so the failure below is reached only if the missing
    // element was accepted.
    Make("");
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "No Element XML chunk found in Element Bay.");
  }
}

}  // namespace
