#include "Artwork.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "posix/FileReplacement.h"
#include "posix/PathWalk.h"

namespace tarvo {
namespace artwork {

namespace {

// The palette: greys from dark to light, and the accent.
struct Colour {
  double r, g, b;
};
const Colour kInk{0.20, 0.21, 0.23};        // arrows and marks
const Colour kShadow{0.36, 0.37, 0.39};     // the 1-pixel shadow line
const Colour kFace{0.72, 0.73, 0.75};       // raised faces
const Colour kTrack{0.55, 0.56, 0.58};      // sunken tracks
const Colour kHighlight{0.93, 0.94, 0.95};  // the 1-pixel highlight line
const Colour kAccent{0.27, 0.52, 0.78};     // thumbs
const Colour kAccentLight{0.55, 0.74, 0.92};
const Colour kAccentDark{0.15, 0.33, 0.53};

void Set(cairo_t* cr, const Colour& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void Fill(cairo_t* cr, const Colour& c, double x, double y, double w, double h) {
  Set(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A raised face: the face colour, a highlight line along the top and left, a shadow line along
// the bottom and right.
void Raised(cairo_t* cr, int w, int h, const Colour& face, const Colour& light, const Colour& dark) {
  Fill(cr, face, 0, 0, w, h);
  Fill(cr, light, 0, 0, w, 1);
  Fill(cr, light, 0, 0, 1, h);
  Fill(cr, dark, 0, h - 1, w, 1);
  Fill(cr, dark, w - 1, 0, 1, h);
}

// A sunken track: shadow along the top and left, highlight along the bottom and right.
void Sunken(cairo_t* cr, int w, int h) {
  Fill(cr, kTrack, 0, 0, w, h);
  Fill(cr, kShadow, 0, 0, w, 1);
  Fill(cr, kShadow, 0, 0, 1, h);
  Fill(cr, kHighlight, 0, h - 1, w, 1);
  Fill(cr, kHighlight, w - 1, 0, 1, h);
}

// A filled triangle pointing at `angle` (0 right, pi/2 down) about the centre of the picture.
void Arrow(cairo_t* cr, int w, int h, double angle) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.26;
  cairo_new_path(cr);
  for (int i = 0; i < 3; ++i) {
    const double a = angle + i * 2 * M_PI / 3;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  Set(cr, kInk);
  cairo_fill(cr);
}

void ArrowButton(cairo_t* cr, int w, int h, double angle) {
  Raised(cr, w, h, kFace, kHighlight, kShadow);
  Arrow(cr, w, h, angle);
}

void UpArrow(cairo_t* cr, int w, int h) { ArrowButton(cr, w, h, -M_PI / 2); }
void DownArrow(cairo_t* cr, int w, int h) { ArrowButton(cr, w, h, M_PI / 2); }
void LeftArrow(cairo_t* cr, int w, int h) { ArrowButton(cr, w, h, M_PI); }
void RightArrow(cairo_t* cr, int w, int h) { ArrowButton(cr, w, h, 0); }
void Track(cairo_t* cr, int w, int h) { Sunken(cr, w, h); }
void ThumbBody(cairo_t* cr, int w, int h) { Raised(cr, w, h, kAccent, kAccentLight, kAccentDark); }

// Three short ridges across the thumb: each a highlight line over a shadow line, the last shadow
// on the picture's last line.
void Gripper(cairo_t* cr, int w, int h, bool across) {
  for (int i = 0; i < 3; ++i) {
    const int at = i * 3;
    if (across) {
      Fill(cr, kAccentLight, 1, at, w - 2, 1);
      Fill(cr, kAccentDark, 1, at + 1, w - 2, 1);
    } else {
      Fill(cr, kAccentLight, at, 1, 1, h - 2);
      Fill(cr, kAccentDark, at + 1, 1, 1, h - 2);
    }
  }
}
void VertGripper(cairo_t* cr, int w, int h) { Gripper(cr, w, h, true); }
void HorizGripper(cairo_t* cr, int w, int h) { Gripper(cr, w, h, false); }

// A rounded end of the thumb, open towards the body: the accent shape with its highlight and
// shadow edge, drawn as a rounded rectangle cut at the open side.
void ThumbEnd(cairo_t* cr, int w, int h, int openSide) {  // 0 right, 1 left, 2 bottom, 3 top
  const double r = std::min(w, h) - 0.5;
  double x = 0.5, y = 0.5, rw = w - 1.0, rh = h - 1.0;
  // Extend past the open side so that only the closed side is rounded.
  if (openSide == 0) rw += r;
  if (openSide == 1) x -= r, rw += r;
  if (openSide == 2) rh += r;
  if (openSide == 3) y -= r, rh += r;
  cairo_new_path(cr);
  cairo_arc(cr, x + rw - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + rw - r, y + rh - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + rh - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  Set(cr, kAccent);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  Set(cr, kAccentDark);
  cairo_stroke(cr);
}
void LeftEnd(cairo_t* cr, int w, int h) { ThumbEnd(cr, w, h, 0); }
void RightEnd(cairo_t* cr, int w, int h) { ThumbEnd(cr, w, h, 1); }
void TopEnd(cairo_t* cr, int w, int h) { ThumbEnd(cr, w, h, 2); }
void BottomEnd(cairo_t* cr, int w, int h) { ThumbEnd(cr, w, h, 3); }

// The splitter grip: five short ridges across the bar, each a highlight line beside a shadow
// line, centred; the bar's own grey shows between them.
void Grip(cairo_t* cr, int w, int h, bool horizontalBar) {
  const int along = horizontalBar ? w : h;
  const int first = (along - (5 * 4 - 2)) / 2;
  for (int i = 0; i < 5; ++i) {
    const int at = first + i * 4;
    if (horizontalBar) {
      Fill(cr, kHighlight, at, 1, 1, h - 2);
      Fill(cr, kShadow, at + 1, 1, 1, h - 2);
    } else {
      Fill(cr, kHighlight, 1, at, w - 2, 1);
      Fill(cr, kShadow, 1, at + 1, w - 2, 1);
    }
  }
}
void GripHorz(cairo_t* cr, int w, int h) { Grip(cr, w, h, true); }
void GripVert(cairo_t* cr, int w, int h) { Grip(cr, w, h, false); }

// Buttons: a raised face when off, the accent when on, a sunken face while pressed, a faded face
// when disabled; one picture size for every state, so a button keeps its size whatever it shows.
void ButtonOff(cairo_t* cr, int w, int h) { Raised(cr, w, h, kFace, kHighlight, kShadow); }
void ButtonOn(cairo_t* cr, int w, int h) { Raised(cr, w, h, kAccent, kAccentLight, kAccentDark); }
void ButtonPress(cairo_t* cr, int w, int h) {
  Sunken(cr, w, h);
  Fill(cr, kAccentDark, 2, 2, w - 4, h - 4);
}
void ButtonDisabledOff(cairo_t* cr, int w, int h) {
  Raised(cr, w, h, kFace, kHighlight, kShadow);
  Set(cr, kHighlight, 0.55);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

// Radio buttons: a sunken ring with a light centre; on adds an accent dot, pressed a dark one.
void RadioRing(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 0.5;
  Set(cr, kHighlight);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill_preserve(cr);
  Set(cr, kShadow);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}
void RadioDot(cairo_t* cr, int w, int h, const Colour& c) {
  Set(cr, c);
  cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
}
void RadioOff(cairo_t* cr, int w, int h) { RadioRing(cr, w, h); }
void RadioOn(cairo_t* cr, int w, int h) {
  RadioRing(cr, w, h);
  RadioDot(cr, w, h, kAccent);
}
void RadioPressed(cairo_t* cr, int w, int h) {
  RadioRing(cr, w, h);
  RadioDot(cr, w, h, kAccentDark);
}

// Check boxes: a sunken square with a light inside; on adds a check mark in ink.
void CheckBoxOff(cairo_t* cr, int w, int h) {
  Sunken(cr, w, h);
  Fill(cr, kHighlight, 1, 1, w - 2, h - 2);
}
void CheckBoxOn(cairo_t* cr, int w, int h) {
  CheckBoxOff(cr, w, h);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2.0);
  cairo_move_to(cr, w * 0.22, h * 0.52);
  cairo_line_to(cr, w * 0.42, h * 0.74);
  cairo_line_to(cr, w * 0.80, h * 0.26);
  cairo_stroke(cr);
}

// Knobs: a raised disc with an ink pointer straight up (the knob turns it), a soft shadow ring a
// little larger, a light crescent along the top for the highlight, and a faded disc when disabled.
void KnobDisc(cairo_t* cr, int w, int h, const Colour& face, const Colour& pointer) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1.0;
  Set(cr, face);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill_preserve(cr);
  Set(cr, kShadow);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  Set(cr, pointer);
  cairo_set_line_width(cr, 3.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx, cy - r * 0.25);
  cairo_line_to(cr, cx, cy - r * 0.8);
  cairo_stroke(cr);
}
void KnobFace(cairo_t* cr, int w, int h) { KnobDisc(cr, w, h, kFace, kInk); }
void KnobDisabled(cairo_t* cr, int w, int h) { KnobDisc(cr, w, h, kHighlight, kTrack); }
void KnobShadow(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0 + 1.0, r = std::min(w, h) / 2.0 - 1.0;
  for (int i = 0; i < 3; ++i) {
    Set(cr, kInk, 0.12);
    cairo_arc(cr, cx, cy, r - i, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}
void KnobHighlight(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3.0;
  Set(cr, kHighlight, 0.6);
  cairo_set_line_width(cr, 2.0);
  cairo_arc(cr, cx, cy, r, M_PI * 1.15, M_PI * 1.85);
  cairo_stroke(cr);
}

// A slider thumb: a raised accent bar with a centre groove.
void SliderThumb(cairo_t* cr, int w, int h) {
  Raised(cr, w, h, kAccent, kAccentLight, kAccentDark);
  Fill(cr, kAccentDark, 2, h / 2 - 1, w - 4, 1);
  Fill(cr, kAccentLight, 2, h / 2, w - 4, 1);
}

// A popup menu: a raised field with a downward arrow at its right end.
void PopupMenu(cairo_t* cr, int w, int h) {
  Raised(cr, w, h, kFace, kHighlight, kShadow);
  Set(cr, kInk);
  cairo_move_to(cr, w - 16, h / 2.0 - 2);
  cairo_line_to(cr, w - 8, h / 2.0 - 2);
  cairo_line_to(cr, w - 12, h / 2.0 + 3);
  cairo_close_path(cr);
  cairo_fill(cr);
}


// The editor's keyboard keys: white keys a light face with a shadow along the bottom and a grey
// border; black keys ink with a lighter bevel at their bottom. On keys take the accent, held keys
// the dark accent. One shape serves every white key: the black keys are drawn over it.
void WhiteKey(cairo_t* cr, int w, int h, const Colour& face, const Colour& low) {
  Fill(cr, face, 0, 0, w, h);
  Fill(cr, low, 1, h - 6, w - 2, 5);
  Set(cr, kShadow);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, 0.5, -0.5, w - 1.0, h);
  cairo_stroke(cr);
}
void BlackKey(cairo_t* cr, int w, int h, const Colour& face, const Colour& bevel) {
  Fill(cr, face, 0, 0, w, h);
  Fill(cr, bevel, 2, h - 7, w - 4, 5);
  Fill(cr, bevel, 2, 0, 1, h - 7);
}
const Colour kKeyWhite{0.97, 0.97, 0.96};
const Colour kKeyWhiteLow{0.86, 0.86, 0.85};
const Colour kKeyBlack{0.13, 0.13, 0.15};
const Colour kKeyBlackBevel{0.32, 0.33, 0.36};
void KeyW(cairo_t* cr, int w, int h) { WhiteKey(cr, w, h, kKeyWhite, kKeyWhiteLow); }
void KeyB(cairo_t* cr, int w, int h) { BlackKey(cr, w, h, kKeyBlack, kKeyBlackBevel); }
void KeyWOn(cairo_t* cr, int w, int h) { WhiteKey(cr, w, h, kAccentLight, kAccent); }
void KeyBOn(cairo_t* cr, int w, int h) { BlackKey(cr, w, h, kAccent, kAccentLight); }
void KeyWHeld(cairo_t* cr, int w, int h) { WhiteKey(cr, w, h, kAccent, kAccentDark); }
void KeyBHeld(cairo_t* cr, int w, int h) { BlackKey(cr, w, h, kAccentDark, kAccent); }

// Indicators: a small sunken lamp, dark when off, lit in the accent when on, faded when disabled.
void Lamp(cairo_t* cr, int w, int h, const Colour& lamp, const Colour& glint, double alpha) {
  Sunken(cr, w, h);
  Set(cr, lamp, alpha);
  cairo_rectangle(cr, 1, 1, w - 2, h - 2);
  cairo_fill(cr);
  Set(cr, glint, alpha);
  cairo_rectangle(cr, 2, 2, w - 4, 1);
  cairo_fill(cr);
}
void IndicatorOff(cairo_t* cr, int w, int h) { Lamp(cr, w, h, kShadow, kTrack, 1.0); }
void IndicatorOn(cairo_t* cr, int w, int h) { Lamp(cr, w, h, kAccent, kHighlight, 1.0); }
void IndicatorDisabled(cairo_t* cr, int w, int h) { Lamp(cr, w, h, kTrack, kFace, 0.5); }

// The editor's panel: the face grey with faint horizontal lines, a fixed pattern that repeats
// seamlessly in both directions.
void PanelTexture(cairo_t* cr, int w, int h) {
  Fill(cr, kFace, 0, 0, w, h);
  uint32_t seed = 0x2545F491u;
  for (int y = 0; y < h; ++y) {
    seed = seed * 1664525u + 1013904223u;
    const double shade = double((seed >> 24) & 0xFF) / 255.0;
    Set(cr, shade < 0.5 ? kShadow : kHighlight, 0.03 + 0.06 * std::fabs(shade - 0.5));
    cairo_rectangle(cr, 0, y, w, 1);
    cairo_fill(cr);
  }
}

// Tabs: the active tab a raised face with an accent strip along its top, the inactive one a
// sunken darker face; the label is the tab manager's, drawn over the picture.
void TabOn(cairo_t* cr, int w, int h) {
  Raised(cr, w, h, kFace, kHighlight, kShadow);
  Fill(cr, kAccent, 1, 1, w - 2, 3);
}
void TabOff(cairo_t* cr, int w, int h) {
  Raised(cr, w, h, kTrack, kFace, kShadow);
}

// The command buttons of the editor: the plain button looks at the width of a two-word label.
void CommandOff(cairo_t* cr, int w, int h) { ButtonOff(cr, w, h); }
void CommandOn(cairo_t* cr, int w, int h) { ButtonOn(cr, w, h); }
void CommandPress(cairo_t* cr, int w, int h) { ButtonPress(cr, w, h); }
void CommandDisabled(cairo_t* cr, int w, int h) { ButtonDisabledOff(cr, w, h); }

// The product name in the sans face of the build, in ink with a highlight line beneath each
// stroke as if engraved in the panel. Nothing but the transparent ground when no face is there.
void ProductLogo(cairo_t* cr, int w, int h);

// Thicknesses: a vertical scroll bar is 14 pixels wide, a horizontal one 16 pixels high; the
// splitter grip is 40 pixels along its bar.
constexpr int kVertBar = 14, kHorizBar = 16, kGripLength = 40, kGripThickness = 6, kEnd = 6;
// Buttons are 60 x 22; radio buttons and check boxes 14 pixels square.
constexpr int kButtonWidth = 60, kButtonHeight = 22, kMark = 14;
// Knob faces are 40 pixels across; the shadow is 4 pixels wider.
constexpr int kKnob = 40;
// The editor's keyboard: white keys 30 x 96, black keys 20 x 60; its indicators 14 x 10; its
// command buttons 84 x 20, its tabs 96 x 22; the logo 160 x 32; the panel tile 64 pixels square.
constexpr int kWhiteW = 30, kWhiteH = 96, kBlackW = 20, kBlackH = 60, kLampW = 14, kLampH = 10;
constexpr int kCommandW = 84, kCommandH = 20, kTabW = 96, kTabH = 22, kLogoW = 160, kLogoH = 32, kTile = 64;

}  // namespace

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = {
      {"splitter_grip_horz.png", kGripLength, kGripThickness, GripHorz},
      {"splitter_grip_vert.png", kGripThickness, kGripLength, GripVert},
      {"ScrollBarUpArrow.png", kVertBar, kVertBar, UpArrow},
      {"ScrollBarDownArrow.png", kVertBar, kVertBar, DownArrow},
      {"ScrollBarVertTrack.png", kVertBar, 32, Track},
      {"ThumbVertBody.png", kVertBar, 24, ThumbBody},
      {"ThumbVertGripper.png", 8, 8, VertGripper},
      {"ScrollBarLeftArrow.png", kHorizBar, kHorizBar, LeftArrow},
      {"ScrollBarRightArrow.png", kHorizBar, kHorizBar, RightArrow},
      {"ScrollBarHorizTrack.png", 32, kHorizBar, Track},
      {"ThumbHorizBody.png", 24, kHorizBar, ThumbBody},
      {"ThumbHorizGripper.png", 8, 8, HorizGripper},
      {"ThumbLeftEnd.png", kEnd, kHorizBar, LeftEnd},
      {"ThumbRightEnd.png", kEnd, kHorizBar, RightEnd},
      {"ThumbTopEnd.png", kVertBar, kEnd, TopEnd},
      {"ThumbBottomEnd.png", kVertBar, kEnd, BottomEnd},
      {"button_off.png", kButtonWidth, kButtonHeight, ButtonOff},
      {"button_on.png", kButtonWidth, kButtonHeight, ButtonOn},
      {"button_press.png", kButtonWidth, kButtonHeight, ButtonPress},
      {"button_disabled_off.png", kButtonWidth, kButtonHeight, ButtonDisabledOff},
      {"radio_off.png", kMark, kMark, RadioOff},
      {"radio_on.png", kMark, kMark, RadioOn},
      {"radio_pressed.png", kMark, kMark, RadioPressed},
      {"checkbox_off.png", kMark, kMark, CheckBoxOff},
      {"checkbox_on.png", kMark, kMark, CheckBoxOn},
      {"knob_face.png", kKnob, kKnob, KnobFace},
      {"knob_shadow.png", kKnob + 4, kKnob + 4, KnobShadow},
      {"knob_highlight.png", kKnob, kKnob, KnobHighlight},
      {"knob_disabled.png", kKnob, kKnob, KnobDisabled},
      {"slider_thumb.png", 10, 18, SliderThumb},
      {"popup_menu.png", 100, 20, PopupMenu},
      {"morwick_key_w1.png", kWhiteW, kWhiteH, KeyW},
      {"morwick_key_w2.png", kWhiteW, kWhiteH, KeyW},
      {"morwick_key_w3.png", kWhiteW, kWhiteH, KeyW},
      {"morwick_key_w4.png", kBlackW, kBlackH, KeyB},
      {"morwick_key_l1.png", kWhiteW, kWhiteH, KeyWOn},
      {"morwick_key_l2.png", kWhiteW, kWhiteH, KeyWOn},
      {"morwick_key_l3.png", kWhiteW, kWhiteH, KeyWOn},
      {"morwick_key_l4.png", kBlackW, kBlackH, KeyBOn},
      {"morwick_key_d1.png", kWhiteW, kWhiteH, KeyWHeld},
      {"morwick_key_d2.png", kWhiteW, kWhiteH, KeyWHeld},
      {"morwick_key_d3.png", kWhiteW, kWhiteH, KeyWHeld},
      {"morwick_key_d4.png", kBlackW, kBlackH, KeyBHeld},
      {"morwick_indicator_off.png", kLampW, kLampH, IndicatorOff},
      {"morwick_indicator_on.png", kLampW, kLampH, IndicatorOn},
      {"morwick_indicator_disabled.png", kLampW, kLampH, IndicatorDisabled},
      {"morwick_logo.png", kLogoW, kLogoH, ProductLogo},
      {"morwick_panel.png", kTile, kTile, PanelTexture},
      {"morwick_tab_on.png", kTabW, kTabH, TabOn},
      {"morwick_tab_off.png", kTabW, kTabH, TabOff},
      {"morwick_button_off.png", kCommandW, kCommandH, CommandOff},
      {"morwick_button_on.png", kCommandW, kCommandH, CommandOn},
      {"morwick_button_press.png", kCommandW, kCommandH, CommandPress},
      {"morwick_button_disabled.png", kCommandW, kCommandH, CommandDisabled},
  };
  return pictures;
}

cairo_surface_t* Render(const Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  picture.draw(cr, picture.width, picture.height);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

namespace {

// The surface as the bytes of a PNG file; empty when Cairo cannot encode it.
std::string PNGOf(cairo_surface_t* surface) {
  std::string bytes;
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

// Writes the surface as PNG to what the walk `end` of `path` found, through the safe save; false
// with `error` (when given) saying why not, naming `path`.
bool WritePNG(cairo_surface_t* surface, const posix::PathEnd& end, const std::string& path, std::string* error) {
  const std::string bytes = PNGOf(surface);
  std::string why = "the picture could not be encoded";
  if (!bytes.empty() && posix::ReplaceWhole(end, bytes, 0666, &why)) return true;
  if (error) *error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace

bool WalkPictures(const std::string& folder, PictureFolder* walked, std::string* error) {
  walked->name = folder;
  walked->folder = posix::WalkFolder(folder);
  walked->pictures.clear();
  if (walked->folder.kind != posix::PathKind::kFolder) {
    const std::string unreached = posix::Unreached(walked->folder);
    if (error) *error = "cannot write " + folder + ": " + (unreached.empty() ? posix::Reason(ENOTDIR) : unreached);
    return false;
  }
  for (const Picture& picture : Pictures()) walked->pictures.push_back(posix::WalkPath(picture.name, walked->folder));
  return true;
}

bool WritePictures(const PictureFolder& walked, std::string* error) {
  for (size_t i = 0; i < Pictures().size(); ++i) {
    cairo_surface_t* surface = Render(Pictures()[i]);
    const bool written = WritePNG(surface, walked.pictures[i], walked.name + "/" + Pictures()[i].name, error);
    cairo_surface_destroy(surface);
    if (!written) return false;
  }
  return true;
}

bool WriteAll(const std::string& folder, std::string* error) {
  PictureFolder walked;
  return WalkPictures(folder, &walked, error) && WritePictures(walked, error);
}

std::string SheetClash(const PictureFolder& pictures, const std::string& path, const posix::PathEnd& sheet) {
  for (size_t i = 0; i < pictures.pictures.size(); ++i)
    if (posix::SameEnd(sheet, pictures.pictures[i]))
      return "the contact sheet '" + path + "' and the picture '" + pictures.name + "/" + Pictures()[i].name +
             "' are the same file";
  return std::string();
}

namespace {

// The label face of the contact sheet: the first of the free faces the build installs that is
// there. Null when none is.
FT_Face LabelFace(FT_Library library) {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0) return face;
  }
  return nullptr;
}

// The logo's face: a new Cairo face on the FreeType face of the first of the build's fonts that is
// there, or null. The FreeType face goes with the Cairo face's last reference; the library stays
// for the life of the process.
cairo_font_face_t* LogoFace() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  if (!library) return nullptr;
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) continue;
    cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
    static const cairo_user_data_key_t kOwnedFace{};
    cairo_font_face_set_user_data(font, &kOwnedFace, face, [](void* owned) { FT_Done_Face(static_cast<FT_Face>(owned)); });
    return font;
  }
  return nullptr;
}

void ProductLogo(cairo_t* cr, int w, int h) {
  cairo_font_face_t* font = LogoFace();
  if (!font) return;
  cairo_save(cr);
  cairo_set_font_face(cr, font);
  cairo_set_font_size(cr, h * 0.72);
  const char* name = "Cantorel";
  cairo_text_extents_t extents;
  cairo_text_extents(cr, name, &extents);
  const double x = (w - extents.x_advance) / 2.0, y = (h - 4) / 2.0 - extents.y_bearing - extents.height / 2.0;
  Set(cr, kHighlight, 0.8);
  cairo_move_to(cr, x, y + 1);
  cairo_show_text(cr, name);
  Set(cr, kInk);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, name);
  cairo_restore(cr);
  cairo_font_face_destroy(font);
  Fill(cr, kAccent, x, h - 3, extents.x_advance, 2);
}

}  // namespace

bool WriteContactSheet(const posix::PathEnd& sheet, const std::string& path, std::string* error) {
  constexpr int kScale = 2, kCell = 200, kRowHeight = 120, kColumns = 4;
  const int rows = int((Pictures().size() + kColumns - 1) / kColumns);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCell, rows * kRowHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.86, 0.87, 0.88);
  cairo_paint(cr);
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = library ? LabelFace(library) : nullptr;
  cairo_font_face_t* labels = face ? cairo_ft_font_face_create_for_ft_face(face, 0) : nullptr;
  if (labels) cairo_set_font_face(cr, labels);
  cairo_set_font_size(cr, 11);
  for (size_t i = 0; i < Pictures().size(); ++i) {
    const Picture& p = Pictures()[i];
    const double left = double(i % kColumns) * kCell, top = double(i / kColumns) * kRowHeight;
    cairo_surface_t* picture = Render(p);
    // Twice the size, or smaller when that would not fit the cell (tall keys, the logo).
    const double scale = std::min({double(kScale), (kCell - 8.0) / p.width, (kRowHeight - 30.0) / p.height});
    cairo_save(cr);
    cairo_translate(cr, left + (kCell - p.width * scale) / 2.0, top + 6 + (kRowHeight - 30.0 - p.height * scale) / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), scale == kScale ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(picture);
    if (!labels) continue;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, p.name, &extents);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.17);
    cairo_move_to(cr, left + (kCell - extents.x_advance) / 2.0, top + kRowHeight - 14);
    cairo_show_text(cr, p.name);
  }
  cairo_destroy(cr);
  // The face goes with the Cairo face's last reference, the library after it.
  if (labels) cairo_font_face_destroy(labels);
  cairo_debug_reset_static_data();
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
  const bool written = WritePNG(surface, sheet, path, error);
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace artwork
}  // namespace tarvo
