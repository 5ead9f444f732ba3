#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "ResourceSigner.h"
#include "TarvoWindow.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "ZApp.h"
#include "ZBWKeys.h"
#include "ZClassRegistry.h"
#include "ZStandardCreator.h"
#include "ZView.h"
#include "ZXMLDocument.h"
#include "corefoundation/Clock.h"

using namespace tarvo;

namespace {

// A view that turns blue when pressed.
class PressMarkView : public ZView {
 public:
  PressMarkView(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZView(xml, app) {}
  void MouseDown(ZPoint, uint32_t) override {
    SetBackgroundColor(ZColor{0, 0, 255, 255});
    Invalidate();
  }
};

const std::string kWindows = std::string(ZXMLDocument::kDeclaration) +
    "\n<app>\n<windowtype name=\"panel\" class=\"ZWindowClass\">\n<rect left=\"0\" top=\"0\" width=\"120\" "
    "height=\"80\" />\n<subviews>\n"
    "<view class=\"PressMarkClass\" name=\"left\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"60\" "
    "height=\"80\" />\n<bgcolor red=\"0\" green=\"255\" blue=\"0\" />\n</view>\n"
    "<view class=\"PressMarkClass\" name=\"right\">\n<rect name=\"bounds\" left=\"60\" top=\"0\" width=\"60\" "
    "height=\"80\" />\n<bgcolor red=\"0\" green=\"255\" blue=\"0\" />\n</view>\n"
    "</subviews>\n</windowtype>\n</app>\n";

class TarvoWindowTest : public test::AlertFixture {
 protected:
  void TearDown() override {
    corefoundation::Clock::UseRealTime();
    test::AlertFixture::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunTarvoWindow(args, out, err, [](ZApp& app) {
      app.GetClassRegistry()->Register("PressMarkClass", new ZStandardCreator<PressMarkView>(&app));
    });
  }
  std::ostringstream out, err;
};

using test::Pixel;
using test::PixelAt;

TEST_F(TarvoWindowTest, AScriptedClickRepaintsTheViewItPressedInThePicture) {
  const std::string resource = Write("windows.xml", test::SignWithBuildKey(kWindows));
  const std::string script = Write("script.txt", "# press the right half\nclick 90 40 # a comment after the action\nwait 0.5\nrelease 90 40\n");
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-panel.png";
  ASSERT_EQ(Run({resource, "panel", png, script}), 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 120 x 80\n");
  const Pixel left = PixelAt(png, 30, 40), right = PixelAt(png, 90, 40);
  EXPECT_EQ(left.g, 255) << "left stays green";
  EXPECT_EQ(left.b, 0);
  EXPECT_EQ(right.g, 0) << "right turned blue";
  EXPECT_EQ(right.b, 255);
}

TEST_F(TarvoWindowTest, EachFailureIsOneLineAndStatusOne) {
  const std::string signedText = Write("signed.xml", test::SignWithBuildKey(kWindows));
  const std::string unsignedText = Write("unsigned.xml", kWindows);
  const std::string badScript = Write("bad.txt", "click 10\n");
  const std::string unknown = Write("unknown.txt", "jump 1 2\n");
  std::string withUnknownView = kWindows;
  withUnknownView.replace(withUnknownView.find("PressMarkClass"), 14, "NoSuchViewClass");
  const std::string unregistered = Write("unregistered.xml", test::SignWithBuildKey(withUnknownView));
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-failed.png";
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Row> rows = {
      {{signedText, "panel"}, "usage: tarvo-window RESOURCE WINDOWTYPE OUTPUT.png [SCRIPT]; tarvo-window --help says more"},
      {{unsignedText, "panel", png}, unsignedText + " is not a signed XML resource"},
      {{signedText, "dialog", png}, "no window type \"dialog\" in " + signedText},
      {{signedText, "panel", png, badScript}, "script line 1: click needs y"},
      {{signedText, "panel", png, unknown}, "script line 1: unknown action \"jump\""},
      {{signedText + ".missing", "panel", png}, "cannot read " + signedText + ".missing"},
      {{unregistered, "panel", png}, "Unregistered Class NoSuchViewClass found in xml"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(Run(row.args), 1);
    EXPECT_EQ(err.str(), "tarvo-window: " + row.message + "\n");
  }
  // A folder given as the script used to run as an empty one.
  const std::string folder = std::string(TARVO_BINARY_DIR);
  EXPECT_EQ(Run({signedText, "panel", png, folder}), 1);
  EXPECT_EQ(err.str(), "tarvo-window: cannot read " + folder + ": it is a folder\n");
}

// The line that reports the picture, and the error lines, used to print the names they quote as
// they were, so that an escape sequence in a name coloured the terminal. Now a control character
// shows as "\xNN", as in every host program's lines.
TEST_F(TarvoWindowTest, TheLinesShowTheNamesTheyQuoteAsATerminalCanShowThem) {
  const std::string resource = Write("quoted.xml", test::SignWithBuildKey(kWindows));
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-\x1B[31m.png";
  const std::string shown = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-\\x1B[31m.png";
  ASSERT_EQ(Run({resource, "panel", png}), 0) << err.str();
  EXPECT_EQ(out.str(), shown + ": 120 x 80\n");
  std::remove(png.c_str());
  EXPECT_EQ(Run({resource, "pa\anel", png}), 1);
  EXPECT_EQ(err.str(), "tarvo-window: no window type \"pa\\x07nel\" in " + resource + "\n");
  EXPECT_EQ(Run({resource + "\a", "panel", png}), 1);
  EXPECT_EQ(err.str(), "tarvo-window: cannot read " + resource + "\\x07\n");
}

// OUTPUT used to overwrite the resource it was drawn from when they were one file; an output that
// names an input or another output is refused with status 2 and nothing is written.
TEST_F(TarvoWindowTest, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const std::string resource = Write("clash.xml", test::SignWithBuildKey(kWindows));
  const std::string text = test::SignWithBuildKey(kWindows);
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-clash.png";
  const std::string shot = Write("shot.txt", "snapshot " + png + "\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{resource, "panel", resource}, "OUTPUT '" + resource + "' and RESOURCE '" + resource + "' are the same file"},
      {{resource, "panel", png, shot},
       "snapshot, script line 1 '" + png + "' and OUTPUT '" + png + "' are the same file"},
      {{resource, "panel", shot, shot}, "OUTPUT '" + shot + "' and SCRIPT '" + shot + "' are the same file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(Run(row.args), 2);
    EXPECT_EQ(err.str(), "tarvo-window: " + row.message + "\n");
    EXPECT_EQ(test::TempFolder::Read(resource), text);
  }
}

// A snapshot that could not be written used to end with status 1, as a bad script line does, and
// one into a missing folder only once the lines before it had played. Now a PNG that cannot be
// written is status 2, as OUTPUT's is, named with its line; a file the script reads and cannot is
// a bad line, status 1.
TEST_F(TarvoWindowTest, ASnapshotThatCannotBeWrittenIsStatusTwoWithItsLine) {
  const std::string resource = Write("snapshots.xml", test::SignWithBuildKey(kWindows));
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-snapshots.png";
  const std::string missing = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-no/a.png";
  const struct {
    std::string script;
    int status;
    std::string message;
  } rows[] = {
      {"click 10 10\nrelease 10 10\nsnapshot /dev/full\n", 2,
       "script line 3: cannot write '/dev/full': No space left on device"},
      {"click 10 10\nsnapshot " + missing + "\n", 2,
       "script line 2: snapshot '" + missing + "': there is no folder '" + std::string(TARVO_BINARY_DIR) +
           "/TarvoWindowTest-no'"},
      {"dialog open " + missing + "\n", 1, "script line 1: dialog open '" + missing + "': No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    std::remove(png.c_str());
    EXPECT_EQ(Run({resource, "panel", png, Write("snapshots.txt", row.script)}), row.status);
    EXPECT_EQ(err.str(), "tarvo-window: " + row.message + "\n");
    EXPECT_FALSE(test::TempFolder::Exists(png));
  }
}

// After a `size` line the picture has the new size, and so has the line that reports it (it used
// to print the size the window type declares).
TEST_F(TarvoWindowTest, ThePrintedSizeIsThePicturesSize) {
  const std::string resource = Write("sized.xml", test::SignWithBuildKey(kWindows));
  const std::string script = Write("size.txt", "size 150 90\n");
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-sized.png";
  ASSERT_EQ(Run({resource, "panel", png, script}), 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 150 x 90\n");
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(picture), 150);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 90);
  cairo_surface_destroy(picture);
}

}  // namespace

namespace {

// A person looks at meters with this resource; the picture shows the bodies, the lit-colour
// segments and the scale.
TEST_F(TarvoWindowTest, AMeterResourceShowsBodiesSegmentsAndTheScale) {
  const std::string resource = Write("meters.xml", test::SignWithBuildKey(ReadWholeFile(TEST_DATA_DIR "/meters.xml")));
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-meters.png";
  ASSERT_EQ(Run({resource, "meters", png}), 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 260 x 160\n");
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {{"the vertical meter's body between its columns", 10 + 17, 100, {0, 0, 0}},
              {"its first column's lowest segment", 10 + 10 + 2, 10 + 22 + 3 * 33, {0, 255, 0}},
              {"the horizontal meter's first segment", 100 + 1, 10 + 14, {0, 255, 0}}};
  for (const Row& row : rows) {
    const Pixel seen = PixelAt(png, row.x, row.y);
    EXPECT_EQ(seen.r, row.colour.r) << row.what;
    EXPECT_EQ(seen.g, row.colour.g) << row.what;
    EXPECT_EQ(seen.b, row.colour.b) << row.what;
  }
}

// The decorative views of an editor: panels, bevels, a divider, tabs over two panes and the logo,
// with the small test pictures in a bundle of the application identifier. A click on the second
// tab shows its pane; a click on the logo shows the version instead.
TEST_F(TarvoWindowTest, ADecorationResourceShowsThePanelsAndFollowsTheTabsAndTheLogo) {
  test::TempFolder folder;
  test::TestBundle bundle(folder, "org.tarvo.test.decorations");
  for (const char* name : {"decor_tile.png", "decor_tab_on.png", "decor_tab_off.png", "decor_logo.png"})
    bundle.AddResource(name, ReadWholeFile(std::string(TARVO_SOURCE_DIR) + "/tests/framework/common/views/data/" + name));
  const ZString saved = ZApp::GetApplicationIdentifier();
  ZApp::SetIdentifier(ZString(bundle.Identifier()));
  const std::string resource =
      Write("decorations.xml", test::SignWithBuildKey(ReadWholeFile(TEST_DATA_DIR "/decorations.xml")));
  const std::string before = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-decorations.png";
  const std::string after = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-decorations-clicked.png";
  const std::string script = Write("decorations-script.txt", "click 35 165\nclick 200 170\n");
  const int plain = Run({resource, "decorations", before});
  const int clicked = Run({resource, "decorations", after, script});
  ZApp::SetIdentifier(saved);
  ASSERT_EQ(plain, 0) << err.str();
  ASSERT_EQ(clicked, 0) << err.str();
  struct Row {
    const char* what;
    const std::string& png;
    int x, y;
    Pixel colour;
  } rows[] = {
      {"the graph area's grey", before, 100, 120, {175, 175, 175}},
      {"a red quarter of the work area's second tile", before, 204, 44, {255, 0, 0}},
      {"the first tab, active", before, 15, 165, {0, 0, 255}},
      {"the second tab, inactive", before, 35, 165, {128, 128, 128}},
      {"the first tab's pane", before, 100, 175, {200, 60, 40}},
      {"the logo", before, 190, 165, {200, 0, 0}},
      {"the first tab, clicked away", after, 15, 165, {128, 128, 128}},
      {"the second tab's pane", after, 100, 175, {40, 90, 200}},
      {"the version text's background", after, 300, 185, {60, 64, 72}},
  };
  for (const Row& row : rows) {
    const Pixel seen = PixelAt(row.png, row.x, row.y);
    EXPECT_EQ(seen.r, row.colour.r) << row.what;
    EXPECT_EQ(seen.g, row.colour.g) << row.what;
    EXPECT_EQ(seen.b, row.colour.b) << row.what;
  }
  // The square bevel's highlight ramp lightens the tiles under its top edge.
  EXPECT_GT(PixelAt(before, 250, 50).g, 150);
}

}  // namespace

namespace {

// A person looks at the piano keyboard and the metal sliders with this resource, the key pictures
// of the framework's keyboard tests in the application's bundle. The script switches E on with a
// click and holds G sharp down.
TEST_F(TarvoWindowTest, AKeysResourceShowsTheKeyboardAndMetalSliders) {
  test::TempFolder folder;
  test::TestBundle bundle(folder, "org.tarvo.test.windowkeys");
  for (const char* type : {"w1", "w2", "w3", "w4", "l1", "l2", "l3", "l4", "d1", "d2", "d3", "d4"}) {
    const std::string name = std::string("keys_") + type + ".png";
    bundle.AddResource(name, ReadWholeFile(TARVO_SOURCE_DIR "/tests/framework/common/controls/data/" + name));
  }
  const ZString saved = ZApp::GetApplicationIdentifier();
  ZApp::SetIdentifier(ZString(bundle.Identifier()));
  const std::string resource = Write("keys.xml", test::SignWithBuildKey(ReadWholeFile(TEST_DATA_DIR "/keys.xml")));
  const std::string script = Write("keys-script.txt", "click 55 60\nrelease 55 60\nclick 105 30 # G sharp, held\n");
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-keys.png";
  out.str("");
  err.str("");
  const int status = RunTarvoWindow({resource, "keys", png, script}, out, err, [](ZApp& app) {
    app.GetClassRegistry()->Register("TestKeysClass", new ZStandardCreator<ZBWKeys>(&app));
  });
  ZApp::SetIdentifier(saved);
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_EQ(out.str(), png + ": 740 x 200\n");
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {{"C at rest", 10 + 3, 10 + 55, {250, 250, 250}},
              {"E switched on", 10 + 43, 10 + 55, {130, 180, 235}},
              {"F sharp at rest", 10 + 76, 10 + 3, {20, 20, 20}},
              {"G sharp held", 10 + 96, 10 + 3, {160, 90, 20}},
              {"the panel behind the sliders", 10 + 5, 80 + 5, {214, 214, 214}}};
  for (const Row& row : rows) {
    const Pixel seen = PixelAt(png, row.x, row.y);
    EXPECT_EQ(seen.r, row.colour.r) << row.what;
    EXPECT_EQ(seen.g, row.colour.g) << row.what;
    EXPECT_EQ(seen.b, row.colour.b) << row.what;
  }
  // The horizontal slider's dark groove line on y = 10, half transparent over the panel.
  const Pixel groove = PixelAt(png, 10 + 10 + 100, 80 + 10 + 10);
  EXPECT_LT(groove.r, 214);
}

// A person looks at the metal controls and the zoom view with this resource: a zoom drag from the
// corner box narrows both thumbs, and the second button is left pressed.
TEST_F(TarvoWindowTest, AMetalResourceShowsTheMetalLooksAndAZoomDragNarrowsTheThumbs) {
  const std::string resource = Write("metal.xml", test::SignWithBuildKey(ReadWholeFile(TEST_DATA_DIR "/metal.xml")));
  const std::string script =
      Write("metal.txt", "click 20 195   # the zoom view's corner box\ndrag 120 155\nrelease 120 155\nclick 170 20\n");
  const std::string png = std::string(TARVO_BINARY_DIR) + "/TarvoWindowTest-metal.png";
  ASSERT_EQ(Run({resource, "metal", png, script}), 0) << err.str();
  const Pixel face = PixelAt(png, 14, 22);
  EXPECT_TRUE(face.r == face.g && face.r > 137 && face.r < 193) << "the off button's grey face";
  const Pixel pressed = PixelAt(png, 172, 22);
  EXPECT_GT(pressed.r, pressed.g + 10) << "the pressed button's red tint";
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {{"the popup's first band row", 230, 11, {251, 251, 251}},
              {"the tinted popup below its bands", 230, 65, {200, 220, 255}},
              {"the horizontal thumb", 120, 203, {141, 141, 141}},
              {"the vertical thumb", 303, 170, {141, 141, 141}}};
  for (const Row& row : rows) {
    const Pixel seen = PixelAt(png, row.x, row.y);
    EXPECT_EQ(seen.r, row.colour.r) << row.what;
    EXPECT_EQ(seen.g, row.colour.g) << row.what;
    EXPECT_EQ(seen.b, row.colour.b) << row.what;
  }
  for (ZPoint track : {ZPoint(60, 203), ZPoint(303, 97)}) {
    const Pixel seen = PixelAt(png, track.x, track.y);
    EXPECT_FALSE(seen.r == 141 && seen.g == 141) << "the track shows beside a narrowed thumb at " << track.x << "," << track.y;
  }
}

}  // namespace
