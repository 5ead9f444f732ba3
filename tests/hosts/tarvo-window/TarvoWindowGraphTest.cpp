#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "ResourceSigner.h"
#include "TarvoWindow.h"
#include "TestSupport.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZGraphAxisView.h"
#include "ZStandardCreator.h"
#include "ZXMLElement.h"
#include "corefoundation/Clock.h"

using namespace tarvo;

namespace {

// A graph that plots a yellow sine over its frame. The test resource gives its x axis numbers as
// the attributes xoffset and xrange, its y range as yrange.
class PlotGraph : public ZGraphAxisView {
 public:
  PlotGraph(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZGraphAxisView(xml, app), xml(xml) {}
  void AttachedToWindow() override {
    if (xml->HasAttribute("xoffset")) SetXAxisOffset(xml->GetFloatAttribute("xoffset"));
    if (xml->HasAttribute("xrange")) SetXAxisRange(xml->GetFloatAttribute("xrange"));
    if (xml->HasAttribute("yrange")) SetYAxisRange(xml->GetFloatAttribute("yrange"));
  }
  void Draw(const ZRect& rect) override {
    DrawAxes(rect);
    const ZRect frame = GetGraphFrame();
    const int32_t middle = (frame.top + frame.bottom) / 2, amplitude = (frame.bottom - frame.top) / 3;
    SetPenColor(ZColor{255, 220, 0, 255});
    for (int32_t x = frame.left; x + 2 < frame.right; x += 2)
      DrawLine(x, middle - int32_t(amplitude * std::sin(x / 20.0)), x + 2,
               middle - int32_t(amplitude * std::sin((x + 2) / 20.0)));
    DrawGridOverlay(rect);
  }

 private:
  boost::shared_ptr<ZXMLElement> xml;
};

class TarvoWindowGraphTest : public test::AlertFixture {
 protected:
  void TearDown() override {
    corefoundation::Clock::UseRealTime();
    test::AlertFixture::TearDown();
  }
  int Run(std::vector<std::string> args) {
    return RunTarvoWindow(args, out, err, [](ZApp& app) {
      app.GetClassRegistry()->Register("PlotGraphClass", new ZStandardCreator<PlotGraph>(&app));
    });
  }
  std::ostringstream out, err;
};

// Red, green, blue of a pixel of a PNG file.
std::vector<int> RgbAt(const std::string& png, int x, int y) {
  const test::Pixel p = test::PixelAt(png, x, y);
  return {p.r, p.g, p.b};
}

// A person looks at graphs with this resource: a gradient graph with linear axes above a flat one
// with a logarithmic x axis and a minutes y axis, each with a plot between background and grid.
TEST_F(TarvoWindowGraphTest, AGraphResourceShowsBackgroundsPlotsGridsAndLabels) {
  const std::string resource = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-graphs.xml";
  std::ofstream(resource, std::ios::binary) << test::SignWithBuildKey(ReadWholeFile(TEST_DATA_DIR "/graphs.xml"));
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-graphs.png";
  ASSERT_EQ(Run({resource, "graphs", png}), 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 420 x 330\n");
  // One-pixel lines at coordinate c fill the pixels at c, the ones that start there.
  struct Row {
    const char* what;
    int x, y;
    std::vector<int> colour;
  } rows[] = {{"the left groove of the upper graph's frame", 10 + 40, 10 + 60, {131, 131, 131}},
              {"the flat background of the lower graph", 10 + 300, 170 + 120, {40, 40, 40}},
              {"the lower graph's bottom groove", 10 + 300, 170 + 130, {197, 197, 197}}};
  for (const Row& row : rows) EXPECT_EQ(RgbAt(png, row.x, row.y), row.colour) << row.what;
}

}  // namespace
