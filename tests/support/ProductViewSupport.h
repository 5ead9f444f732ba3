// The product's views as the editor has them: a window built from view XML whose views are made
// through the product's view classes, over a real product document built from the shipped
// processing resource (optionally with elements of its own added), the virtual clock stepping the
// window's animation timer, and the plug-in's timer tick that flushes the document's changes and
// drains the queue. The window records every rectangle it is asked to redraw.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "MorwickDocument.h"
#include "MorwickDocumentSupport.h"
#include "MorwickProductHooks.h"
#include "ZBuffer.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZView.h"
#include "ZWindow.h"
#include "carbon/CarbonEvents.h"
#include "quartz/ContextPNG.h"

namespace tarvo {
namespace test {

// A window that notes the rectangles (window coordinates) it is asked to redraw.
class RedrawRecordingWindow : public ZWindow {
 public:
  RedrawRecordingWindow(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZWindow(xml, app) {}
  void InvalidateRect(const ZRect& rect) override {
    redraws.push_back(rect);
    ZWindow::InvalidateRect(rect);
  }
  std::vector<ZRect> redraws;
};

// The processing side's classes and the editor's view classes in one application.
class ProductViewApp : public MorwickApp {
 public:
  ProductViewApp() { RegisterViewClasses(this); }
};

// The shipped document type with `elements` added to its element definitions.
inline std::string ShippedDoctypeWith(const std::string& elements) {
  std::string doctype = ShippedDoctypeXML();
  const size_t at = doctype.find("<elements>\n");
  EXPECT_NE(at, std::string::npos);
  return doctype.insert(at + std::string("<elements>\n").size(), elements);
}

// A discrete element definition with those item names.
inline std::string DiscreteXML(const std::string& name, const std::vector<std::string>& items) {
  std::string xml = "<element name=\"" + name + "\" class=\"ZElementClass\" type=\"ZDISCRETE\" archivable=\"false\">\n";
  for (const std::string& item : items) xml += "<discrete name=\"" + item + "\">\n</discrete>\n";
  return xml + "</element>\n";
}

// Key pictures of a keyboard 20 pixels per white key (60 high) and 12 per black key (36 high),
// a look per colour, and 8 x 8 indicators.
inline const std::vector<Art>& KeyArt() {
  static const std::vector<Art> art = {
      {"key_w.png", 20, 60, {235, 235, 235, 255}},    {"key_b.png", 12, 36, {30, 30, 30, 255}},
      {"key_won.png", 20, 60, {120, 200, 255, 255}},  {"key_bon.png", 12, 36, {40, 100, 200, 255}},
      {"key_wheld.png", 20, 60, {255, 150, 0, 255}},  {"key_bheld.png", 12, 36, {200, 90, 0, 255}},
      {"ind_off.png", 8, 8, {100, 100, 100, 255}},    {"ind_on.png", 8, 8, {255, 204, 0, 255}},
  };
  return art;
}

// The `bitmap` children of a keyboard drawn with KeyArt.
inline std::string KeyBitmapsXML() {
  std::string xml;
  const char* looks[3][2] = {{"key_w.png", "key_b.png"}, {"key_won.png", "key_bon.png"}, {"key_wheld.png", "key_bheld.png"}};
  const char prefixes[3] = {'w', 'l', 'd'};
  for (int look = 0; look < 3; ++look)
    for (int shape = 1; shape <= 4; ++shape)
      xml += BitmapXML(std::string(1, prefixes[look]) + std::to_string(shape), looks[look][shape == 4 ? 1 : 0]);
  return xml;
}

class ProductViewTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    for (const Art& art : KeyArt()) {
      boost::shared_ptr<ZBitmap> picture = SolidBitmap(art.width, art.height, art.colour);
      const std::string path = folder.Path() + "/" + art.name;
      ASSERT_TRUE(quartz::WritePNG(picture->GetCGContext(), path));
      bundle->AddResource(art.name, TempFolder::Read(path));
    }
    MakeDocument(ShippedDoctypeXML());
  }
  void TearDown() override {
    window.reset();
    document.reset();
    ControlTest::TearDown();  // writes the watched pictures of a failed test
    kept.clear();
  }

  void MakeDocument(const std::string& doctype) {
    window.reset();
    document.reset();
    ZXMLDocument text(doctype.data(), int(doctype.size()));
    document = boost::dynamic_pointer_cast<MorwickDocument>(
        app.GetClassRegistry()->Create("MorwickDocumentClass", text.GetChild(0)));
    ASSERT_TRUE(document);
  }

  // A window of `width` x `height` holding the `view` elements of `subviews`, attached, its views
  // given the document, and the queue drained so that every view has read its elements.
  void Show(const std::string& subviews, int width, int height) {
    const std::string xml = "<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"" + std::to_string(width) +
                            "\" height=\"" + std::to_string(height) + "\" />\n<subviews>\n" + subviews +
                            "</subviews>\n</window>\n";
    window.reset(new RedrawRecordingWindow(ParseXML(xml), &app));
    window->AttachViews();
    GiveDocument();
  }

  void GiveDocument() {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZDOCUMENTNEW));
    message->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    window->GetRootView()->HandleZMessage(message);
    Flush();
  }

  void CloseDocument() {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZDOCUMENTCLOSED));
    window->GetRootView()->HandleZMessage(message);
    Flush();
  }

  template <class T>
  boost::shared_ptr<T> View(const char* name) {
    boost::shared_ptr<ZView> view;
    EXPECT_TRUE(window->FindView(view, name)) << name;
    boost::shared_ptr<T> typed = boost::dynamic_pointer_cast<T>(view);
    EXPECT_TRUE(typed) << name;
    return typed;
  }

  // The plug-in's timer tick: deferred changes become notices, then the queue is delivered.
  void Flush() {
    app.DispatchAll();
    document->FlushDeferredChanges();
    app.DispatchAll();
  }

  // One tick of the window's animation timer at its default 15 per second.
  void Animate() { RunCurrentEventLoop(1.0 / 15.0); }

  boost::shared_ptr<ZElement> Element(const std::string& name) {
    boost::shared_ptr<ZElement> element;
    EXPECT_TRUE(document->FindElement(ZString(name), element)) << name;
    return element;
  }

  std::vector<float> Values(const std::string& name) {
    const ZBuffer* buffer = Element(name)->GetZBuffer();
    return std::vector<float>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
  }

  void SetValues(const std::string& name, const std::vector<float>& values) {
    ZBuffer* buffer = Element(name)->GetZBuffer();
    std::copy(values.begin(), values.end(), buffer->GetData());
    Element(name)->SetZBuffer(buffer, false);
  }

  // A click as the window routes it: down and up at window coordinates.
  void Click(ZPoint down, ZPoint up) {
    window->HandleZMessage(MouseMessage(ZMOUSEDOWN, down));
    window->HandleZMessage(MouseMessage(ZMOUSEUP, up));
  }
  void Click(ZPoint at) { Click(at, at); }

  // The whole window painted into a bitmap, written out as PNG when the test fails.
  boost::shared_ptr<ZBitmap> Paint(const std::string& tag) {
    boost::shared_ptr<ZView> root = window->GetRootView();
    boost::shared_ptr<ZBitmap> canvas = MakeCanvas(root->GetWidth(), root->GetHeight());
    Watch(canvas->GetCGContext(), tag);
    kept.push_back(canvas);
    window->InvalidateAll();
    PaintInto(*window, canvas, root->GetBoundsRect());
    return canvas;
  }

  ProductViewApp app;
  boost::shared_ptr<MorwickDocument> document;
  boost::shared_ptr<RedrawRecordingWindow> window;
  std::vector<boost::shared_ptr<ZBitmap>> kept;  // watched pictures outlive the views that made them
};

}  // namespace test
}  // namespace tarvo
