#include <boost/shared_ptr.hpp>
#include <cairo.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "FileAttributes.h"
#include "MorwickDocumentSupport.h"
#include "MorwickDocument.h"
#include "MorwickProductHooks.h"
#include "ResourceSigner.h"
#include "TarvoWindow.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZBuffer.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZStandardCreator.h"
#include "ZView.h"
#include "ZWindow.h"
#include "corefoundation/Clock.h"
#include "quartz/ContextPNG.h"

using namespace tarvo;

namespace {

// The editor's views over a product document of their own, as a person sees them in tarvo-window:
// the document is the shipped processing document with a tracking switch and an axis type, in C
// major, tracking on, with two degrees ignored, a shift of a fifth and the range 73 to 494 Hz. A
// timer of the window sings a slow vibrato around A4 into the input pitch, its nearest semitone
// into the output pitch and the difference into the correction meter; every message the window
// handles is followed by the plug-in's tick (deferred changes flushed, the queue drained).
class ProductViewsWindow : public ZWindow {
 public:
  ProductViewsWindow(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZWindow(xml, app), app(app) {
    const std::string doctype = test::ShippedDoctypeXML();
    std::string withTracking = doctype;
    withTracking.insert(withTracking.find("<elements>\n") + 11,
                        "<element name=\"trackPitch\" class=\"ZElementClass\" type=\"ZDISCRETE\">\n"
                        "<discrete name=\"Off\">\n</discrete>\n<discrete name=\"On\">\n</discrete>\n</element>\n"
                        "<element name=\"axisType\" class=\"ZElementClass\" type=\"ZDISCRETE\">\n"
                        "<discrete name=\"Notes\">\n</discrete>\n<discrete name=\"Hz\">\n</discrete>\n</element>\n");
    ZXMLDocument text(withTracking.data(), int(withTracking.size()));
    document = boost::dynamic_pointer_cast<MorwickDocument>(
        app->GetClassRegistry()->Create("MorwickDocumentClass", text.GetChild(0)));
    Find("key")->SetDiscrete(3, false);
    Find("trackPitch")->SetDiscrete(1, false);
    Find("PitchShift")->SetZFloat(700.0f, false);
    Find("sourceType")->SetDiscrete(1, false);  // 73 to 494 Hz
    SetBuffer("notesInScale", {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1});
    SetBuffer("ignoredNotes", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
  }
  // The views let go of the document before it goes with this window's members.
  ~ProductViewsWindow() override {
    StopTimer(singing);
    if (GetRootView()) GetRootView()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDOCUMENTCLOSED)));
  }

  void Show() override {
    ZWindow::Show();
    boost::shared_ptr<ZMessage> message(new ZMessage(ZDOCUMENTNEW));
    message->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    GetRootView()->HandleZMessage(message);
    Tick();
    singing = StartTimer(1000000 / 15);
  }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    ZWindow::HandleZMessage(message);
    Tick();
  }
  bool HandleTimer(EventLoopTimerRef timer) override {
    if (timer != singing) return false;
    ++ticks;
    const float sung = 440.0f * std::pow(2.0f, 0.6f * std::sin(float(ticks) * 0.12f) / 12.0f);
    const float semitones = 12.0f * std::log2(sung / 440.0f);
    Find("inputPitch")->SetZFloat(sung, false);
    Find("outputPitch")->SetZFloat(440.0f * std::pow(2.0f, std::round(semitones) / 12.0f), false);
    Find("correctionMeter")->SetZFloat(100.0f * (std::round(semitones) - semitones), false);
    return true;
  }

 private:
  boost::shared_ptr<ZElement> Find(const char* name) {
    boost::shared_ptr<ZElement> element;
    document->FindElement(ZString(name), element);
    return element;
  }
  void SetBuffer(const char* name, const std::vector<float>& values) {
    ZBuffer* buffer = Find(name)->GetZBuffer();
    std::copy(values.begin(), values.end(), buffer->GetData());
    Find(name)->SetZBuffer(buffer, false);
  }
  void Tick() {
    if (ticking) return;
    ticking = true;
    document->FlushDeferredChanges();
    app->DispatchAll();
    ticking = false;
  }

  ZApp* app;
  boost::shared_ptr<MorwickDocument> document;
  EventLoopTimerRef singing = nullptr;
  int ticks = 0;
  bool ticking = false;
};

using test::Pixel;
using test::PixelAt;

class ProductViewsWindowTest : public test::AlertFixture {
 protected:
  void SetUp() override {
    test::AlertFixture::SetUp();
    bundle.reset(new test::TestBundle(folder, "org.tarvo.test.productviews"));
    for (const char* type : {"w1", "w2", "w3", "w4", "l1", "l2", "l3", "l4", "d1", "d2", "d3", "d4"}) {
      const std::string name = std::string("keys_") + type + ".png";
      bundle->AddResource(name, test::TempFolder::Read(TARVO_SOURCE_DIR "/tests/framework/common/controls/data/" + name));
    }
    const struct {
      const char* name;
      ZColor colour;
    } indicators[] = {{"ignore_off.png", {90, 90, 90, 255}}, {"ignore_on.png", {255, 204, 0, 255}}};
    for (const auto& indicator : indicators) {
      ZBitmap picture(8, 8, static_cast<ZDrawingContext*>(nullptr), true, false);
      picture.SetFillColor(indicator.colour);
      picture.FillRect(ZRect(0, 0, 8, 8));
      const std::string path = folder.Path() + "/" + indicator.name;
      ASSERT_TRUE(quartz::WritePNG(picture.GetCGContext(), path));
      bundle->AddResource(indicator.name, test::TempFolder::Read(path));
    }
    saved = ZApp::GetApplicationIdentifier();
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  void TearDown() override {
    ZApp::SetIdentifier(saved);
    corefoundation::Clock::UseRealTime();
    test::AlertFixture::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = std::string(TARVO_BINARY_DIR) + "/ProductViewsWindowTest-" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  test::TempFolder folder;
  std::unique_ptr<test::TestBundle> bundle;
  ZString saved;
};

// A person looks at the product's views with this resource. The script clicks degree 2 (D) out of
// the scale and ignores degree 0, then lets the vibrato run for two seconds, which the pitch graph
// draws over its last two seconds.
TEST_F(ProductViewsWindowTest, TheProductViewsShowTheirDocumentAndFollowClicks) {
  const std::string resource =
      Write("product_views.xml", test::SignWithBuildKey(test::TempFolder::Read(TEST_DATA_DIR "/product_views.xml")));
  const std::string script = Write("script.txt",
                                   "click 40 106\nrelease 40 106\n"  // D, out of the scale
                                   "click 16 33\nrelease 16 33\n"    // C's indicator: ignored
                                   "wait 2\n");
  const std::string png = std::string(TARVO_BINARY_DIR) + "/ProductViewsWindowTest-product_views.png";
  std::ostringstream out, err;
  const int status = RunTarvoWindow({resource, "productviews", png, script}, out, err, [](ZApp& app) {
    RegisterDocumentClasses(&app);
    RegisterViewClasses(&app);
    app.GetClassRegistry()->Register("ProductViewsWindowClass", new ZStandardCreator<ProductViewsWindow>(&app));
  });
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 560 x 520\n");
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {{"C on", 10 + 3, 56 + 55, {150, 200, 255}},
              {"D clicked off", 10 + 23, 56 + 55, {238, 238, 238}},
              {"E on", 10 + 43, 56 + 55, {130, 180, 235}},
              {"A held: the sung pitch", 10 + 103, 56 + 55, {245, 190, 110}},
              {"the octave C on", 10 + 143, 56 + 55, {150, 200, 255}},
              {"C's indicator ignored", 10 + 6, 30 + 3, {255, 204, 0}},
              {"D's indicator not", 10 + 29, 30 + 3, {90, 90, 90}},
              {"F's indicator ignored", 10 + 66, 30 + 3, {255, 204, 0}},
              {"the meter's frame", 190 + 26, 20 + 10, {51, 51, 51}},
              {"the legend's input swatch", 10 + 40 + 293, 300 + 13, {250, 201, 103}},
              {"the legend's output swatch", 10 + 40 + 293, 300 + 24, {250, 142, 99}}};
  for (const Row& row : rows) {
    const Pixel seen = PixelAt(png, row.x, row.y);
    EXPECT_EQ(seen.r, row.colour.r) << row.what;
    EXPECT_EQ(seen.g, row.colour.g) << row.what;
    EXPECT_EQ(seen.b, row.colour.b) << row.what;
  }
}

// A picture of the window's bundle that another user put in its Resources, a sticky folder anyone
// may write to, used to be drawn as the bundle's own, status 0. Now the platform asks the trust
// rule of it before it is read and draws nothing of it, and tarvo-window fails with one line
// naming it, status 1, and writes no picture.
TEST_F(ProductViewsWindowTest, APictureAnotherUserPutInTheBundleIsNotDrawnNorTheWindowWritten) {
  if (!test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  const std::string resources = bundle->Path() + "/Contents/Resources", picture = resources + "/ignore_off.png";
  ASSERT_EQ(chmod(resources.c_str(), 01777), 0);
  ASSERT_EQ(chown(picture.c_str(), test::kOtherUser, test::kOtherGroup), 0);
  const std::string resource =
      Write("product_views.xml", test::SignWithBuildKey(test::TempFolder::Read(TEST_DATA_DIR "/product_views.xml")));
  const std::string png = folder / "window.png";
  std::ostringstream out, err;
  const int status = RunTarvoWindow({resource, "productviews", png}, out, err, [](ZApp& app) {
    RegisterDocumentClasses(&app);
    RegisterViewClasses(&app);
    app.GetClassRegistry()->Register("ProductViewsWindowClass", new ZStandardCreator<ProductViewsWindow>(&app));
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "tarvo-window: cannot read the resource '" + picture + "': the file '" + picture +
                           "' belongs to another user (uid " + std::to_string(test::kOtherUser) +
                           "), in a sticky folder that anyone may write to\n");
  EXPECT_FALSE(test::TempFolder::Exists(png));
}

}  // namespace
