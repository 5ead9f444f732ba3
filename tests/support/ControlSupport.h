// Fixtures for the tests of controls: an application whose bundle holds solid PNG pictures of
// known sizes (so that controls load bitmaps by name), a command list whose commands send "ZABOUT"
// to the application, discrete and float elements made in code, and a pump that turns the
// elements' deferred changes into notices and delivers the queue, as the plug-in's timer does.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestBundle.h"
#include "ViewDrawingSupport.h"
#include "VirtualClock.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZElement.h"
#include "ZMessageRegistry.h"
#include "ZXMLElement.h"
#include "corefoundation/Clock.h"
#include "quartz/ContextPNG.h"

namespace tarvo {
namespace test {

// The pictures the control tests name: each a solid colour of its own, at its own size.
struct Art {
  const char* name;
  int width;
  int height;
  ZColor colour;
};

inline const std::vector<Art>& ControlArt() {
  static const std::vector<Art> art = {
      {"off.png", 20, 10, {255, 0, 0, 255}},     {"on.png", 20, 10, {0, 0, 255, 255}},
      {"press.png", 20, 10, {255, 255, 0, 255}}, {"tall.png", 12, 40, {0, 128, 0, 255}},
      {"small.png", 8, 4, {128, 0, 128, 255}},
  };
  return art;
}

// A virtual clock, the message registry (commands name their messages), and the application
// identifier pointing at a bundle that holds ControlArt; everything is given back afterwards.
class ControlTest : public DrawingTest {
 protected:
  void SetUp() override {
    corefoundation::Clock::UseVirtualTime(0.0);
    ZMessageRegistry::Create();
    savedIdentifier = ZApp::GetApplicationIdentifier();
    bundle.reset(new TestBundle(folder, "org.tarvo.test.controlart"));
    for (const Art& art : ControlArt()) {
      boost::shared_ptr<ZBitmap> picture = SolidBitmap(art.width, art.height, art.colour);
      const std::string path = folder.Path() + "/" + art.name;
      ASSERT_TRUE(quartz::WritePNG(picture->GetCGContext(), path));
      bundle->AddResource(art.name, TempFolder::Read(path));
    }
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  void TearDown() override {
    DrawingTest::TearDown();
    ZApp::SetIdentifier(savedIdentifier);
    ZMessageRegistry::Destroy();
    corefoundation::Clock::UseRealTime();
  }

  // A command list of one command per name, each sending "ZABOUT" to the application.
  static void AddCommands(ZApp& app, const std::vector<std::string>& names) {
    std::string xml = "<commandlist name=\"commands\">\n";
    for (const std::string& name : names)
      xml += "<command name=\"" + name + "\" target=\"app\">\n<message id=\"ZABOUT\">\n</message>\n</command>\n";
    app.AddCommandList(ParseXML(xml + "</commandlist>\n"));
  }

  TempFolder folder;
  std::unique_ptr<TestBundle> bundle;
  ZString savedIdentifier;
};

// A discrete element with those values, selecting `index`.
inline boost::shared_ptr<ZElement> Discrete(ZLooper* looper, const std::vector<std::string>& values, int index = 0,
                                            const char* name = "choice") {
  boost::shared_ptr<ZElement> element(new ZElement(name, ZDISCRETE, looper, 0));
  for (const std::string& value : values) element->AddDiscreteValue(value.c_str());
  element->SetDiscrete(index, true);
  return element;
}

inline boost::shared_ptr<ZElement> Float(ZLooper* looper, float min, float max, float value, const char* name = "level") {
  boost::shared_ptr<ZElement> element(new ZElement(name, ZFLOAT, looper, 0));
  element->SetRange(min, max, true);
  element->SetZFloat(value, true);
  return element;
}

// What the plug-in's queue timer does: deferred changes become notices, the queue is delivered.
inline void Pump(ZLooper& looper, const std::vector<boost::shared_ptr<ZElement>>& elements) {
  looper.DispatchAll();
  for (const auto& element : elements)
    if (element->HasDeferredChange()) {
      element->NotifyChanged(nullptr, false);
      element->ClearDeferredChange();
    }
  looper.DispatchAll();
}

// The `view` element of a control of `cls` at (left, top, width, height) with `inner` children.
inline std::string ControlXML(const std::string& cls, const std::string& name, int left, int top, int width, int height,
                              const std::string& inner = "", const std::string& attributes = "") {
  return "<view class=\"" + cls + "\" name=\"" + name + "\"" + attributes + ">\n<rect name=\"bounds\" left=\"" +
         std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" />\n" + inner + "</view>\n";
}

inline std::string BitmapXML(const std::string& type, const std::string& id) {
  return "<bitmap type=\"" + type + "\" id=\"" + id + "\" />\n";
}

}  // namespace test
}  // namespace tarvo
