// Fixtures for the tests of the decorative views (panels, bevel, logo, tabs, scales): the control
// fixture's bundle with the small pictures of data/ added (a 4 x 4 tile, a texture larger than the
// panels, two tab pictures and a logo), a window made from `view` elements, and painting the whole
// window into a watched canvas.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "ControlSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZPath.h"
#include "ZWindow.h"
#include "quartz/CGPath.h"

namespace tarvo {
namespace test {

// The pictures of data/, with their sizes.
//   decor_tile.png     4 x 4: red top-left 2 x 2 quarter, the rest blue
//   decor_texture.png  64 x 48: green with one yellow pixel at (0, 0)
//   decor_tab_on.png   20 x 10 blue; decor_tab_off.png 20 x 10 grey 128; decor_logo.png 30 x 12 red 200
class DecorationTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    for (const char* name : {"decor_tile.png", "decor_texture.png", "decor_tab_on.png", "decor_tab_off.png", "decor_logo.png"})
      bundle->AddResource(name, TempFolder::Read(std::string(TEST_DATA_DIR) + "/" + name));
  }
  void TearDown() override {
    window.reset();
    ControlTest::TearDown();
    kept.clear();
  }

  // A window of that size holding `subviews`, attached.
  void Open(const std::string& subviews, int width, int height) {
    window = MakeWindow(app, subviews, width, height);
    window->AttachViews();
  }
  template <typename T>
  boost::shared_ptr<T> Find(const char* name) {
    boost::shared_ptr<ZView> view;
    if (!window->FindView(view, name)) return boost::shared_ptr<T>();
    return boost::dynamic_pointer_cast<T>(view);
  }
  // The whole window painted afresh (everything marked for redraw) into a new watched canvas.
  boost::shared_ptr<ZBitmap> Paint(const std::string& tag) {
    window->InvalidateAll();
    return PaintAsItIs(tag);
  }
  // `update` (window coordinates; the whole window when empty) painted into a new watched canvas
  // with the redraw marks the views have. A paint of the whole window marks every view.
  boost::shared_ptr<ZBitmap> PaintAsItIs(const std::string& tag, ZRect update = ZRect()) {
    boost::shared_ptr<ZView> root = window->GetRootView();
    boost::shared_ptr<ZBitmap> canvas = MakeCanvas(root->GetWidth(), root->GetHeight());
    Watch(canvas->GetCGContext(), tag);
    kept.push_back(canvas);
    if (update.Width() <= 0) update = root->GetBoundsRect();
    PaintInto(*window, canvas, update);
    return canvas;
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  std::vector<boost::shared_ptr<ZBitmap>> kept;  // watched pictures outlive the views that made them
};

// Records, besides what RecordingContext does, lines, texts with their rectangles and the
// bounding box of every path added (view coordinates).
class LineRecorder : public RecordingContext {
 public:
  using RecordingContext::AddPath;
  using RecordingContext::DrawLine;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    calls.push_back("Line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                    std::to_string(y2));
  }
  void DrawText(const ZString& text, const ZRect& r, bool, int32_t alignment, bool wrap) override {
    calls.push_back("Text " + text.ToStdString() + " in " + RectText(r) + " align " + std::to_string(alignment) +
                    (wrap ? " wrapped" : ""));
  }
  void AddPath(const ZPath& path) override {
    const CGRect box = CGPathGetBoundingBox(path.GetCGPath());
    const ZRect r(int(std::lround(box.origin.x)), int(std::lround(-(box.origin.y + box.size.height))),
                  int(std::lround(box.origin.x + box.size.width)), int(std::lround(-box.origin.y)));
    calls.push_back("Path " + RectText(r));
  }
};

inline std::string ColourXML(const char* tag, int r, int g, int b, int a = 255, const std::string& name = "") {
  return "<" + std::string(tag) + (name.empty() ? "" : " name=\"" + name + "\"") + " red=\"" + std::to_string(r) +
         "\" green=\"" + std::to_string(g) + "\" blue=\"" + std::to_string(b) + "\" alpha=\"" + std::to_string(a) +
         "\" />\n";
}

}  // namespace test
}  // namespace tarvo
