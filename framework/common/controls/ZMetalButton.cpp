/*
 * Renders the button's state images in code and hands them to the bitmap button. The constructor
 * just reads label, alignment, frame and colours; painting waits until AttachedToWindow runs
 * RenderLooks. There the off look is painted first, the over, on and disabled looks are copied
 * from it, and the two pressed looks are built separately because their face is moved. The labels
 * go on last, after the images have been handed over, since the four virtual label methods fetch
 * them back by state.
 */
#include "ZMetalButton.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZLinearGradientShader.h"
#include "ZPath.h"
#include "ZShader.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kOpaqueBlack = {0, 0, 0, 255};
const ZColor kClear = {0, 0, 0, 0};
const ZColor kFaceGrey = {170, 170, 170, 255};
const ZColor kGradientBottom = {137, 137, 137, 255};
const ZColor kGradientTop = {193, 193, 193, 255};
const ZColor kLowerEdge = {0, 0, 0, 255};
const ZColor kUpperEdge = {45, 45, 45, 255};
const ZColor kBottomLine = {57, 57, 57, 125};
// Alpha 25 of 255 lays about a tenth of red over the face; the 89 of kOnTint lays about a third.
const ZColor kOverTint = {255, 0, 0, 25};
const ZColor kOnTint = {255, 0, 0, 89};
const float kShadowAlpha = 0.3f;
const float kPressedShadowAlpha = 0.45f;

// A rounded rectangle of corner radius 2 whose corner centres are the four given points.
void AddRounded(ZPath& path, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The corners follow one another from the top left through top right and bottom right to bottom
  // left, so each arc ends on the side where the next one begins.
  path.AddArc(ZPoint(left, top), 2, 180, 90);
  path.AddArc(ZPoint(right, top), 2, 270, 90);
  path.AddArc(ZPoint(right, bottom), 2, 0, 90);
  path.AddArc(ZPoint(left, bottom), 2, 90, 90);
}

boost::shared_ptr<ZBitmap> NewImage(int32_t width, int32_t height) {
  return boost::shared_ptr<ZBitmap>(new ZBitmap(width, height, static_cast<ZDrawingContext*>(nullptr), true, false));
}

void Stroke(ZBitmap& image, const ZColor& colour, const ZPath& path) {
  image.SetForeColor(colour);
  image.AddPath(path);
  image.StrokePath();
  // Starts an empty path, so that the next AddPath does not add to the line just stroked.
  image.BeginPath();
}

}  // namespace

ZMetalButton::ZMetalButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZBitmapButton(xml, looper),
      alignment(kZTextCentre),
      buttonFrame(GetBoundsRect()),
      labelOnColor(kOpaqueBlack),
      labelOffColor(kOpaqueBlack),
      disabledColor(kOpaqueBlack) {
  if (!xml) return;
  if (boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("label", 0)) {
    boost::shared_ptr<ZString> text = child->GetStringAttribute("text");
    // A label child without text gives an empty string, not null; null is kept for a missing label
    // child, and DrawLabelInto tests for it.
    label = text ? *text : ZString("");
    if (child->AttributeEquals("align", "right"))
      alignment = kZTextRight;
    else if (child->AttributeEquals("align", "left"))
      alignment = kZTextLeft;
  }
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    if (!rect->AttributeEquals("name", "buttonframe")) continue;
    const int32_t left = rect->GetIntAttribute("left"), top = rect->GetIntAttribute("top");
    // Turns position and size into edges. The loop runs on after a match, so the last buttonframe
    // replaces the earlier ones and the bounds taken in the initialiser.
    buttonFrame = ZRect(left, top, left + rect->GetIntAttribute("width"), top + rect->GetIntAttribute("height"));
  }
  for (int i = 0; i < xml->CountNamedChildren("color"); ++i) {
    boost::shared_ptr<ZXMLElement> color = xml->GetNamedChild("color", i);
    if (color->AttributeEquals("name", "labeloncolor"))
      labelOnColor = ZColorFromXML(*color);
    else if (color->AttributeEquals("name", "labeloffcolor"))
      labelOffColor = ZColorFromXML(*color);
    else if (color->AttributeEquals("name", "disabledcolor"))
      disabledColor = ZColorFromXML(*color);
  }
}

ZMetalButton::~ZMetalButton() {}

ZString ZMetalButton::GetClassNameString() { return ZString("ZMetalButtonClass"); }

void ZMetalButton::AttachedToWindow() {
  // The looks must be set before UpdateBitmap chooses among them. Each attachment paints new
  // images, so a label is not drawn over an older one.
  RenderLooks();
  UpdateBitmap();
  ZBitmapButton::AttachedToWindow();
}

ZRect ZMetalButton::LabelBox(int32_t height) const {
  const ZRect& f = buttonFrame;
  // A text taller than the frame makes the offset negative: height 30 in a frame from 0 to 20
  // gives top -5 and a box from -5 to 25, sticking out equally at both ends.
  const int32_t top = f.top + (f.bottom - f.top - height) / 2;
  return ZRect(f.left, top, f.right, top + height);
}

// Every image is W x H with alpha, and a clip once set on an image stays for the rest of its
// drawing: the face, tints and labels all land inside the outline.
void ZMetalButton::RenderLooks() {
  const int32_t w = GetWidth(), h = GetHeight();
  const ZRect bounds(0, 0, w, h);
  const int32_t L = buttonFrame.left, T = buttonFrame.top, R = buttonFrame.right, B = buttonFrame.bottom;
  const ZRect pressedFrame(L + 1, T + 1, R + 1, B + 1);

  ZPath outline, lowerEdge, upperEdge, bottomLine, pressedOutline, pressedFace;
  // Centres two pixels inside the frame put the arcs of radius 2 on the frame itself: with L = 0
  // the centre is at x 2 and the leftmost point at 0.
  AddRounded(outline, L + 2, T + 2, R - 2, B - 2);
  // Runs down the right side, round the bottom and up the left side. It starts where upperEdge
  // ends, at (R, T + 2), and ends where upperEdge starts, at (L, T + 2), so the two together close
  // the outline in two different greys.
  lowerEdge.MoveTo(ZPoint(R, T + 2));
  lowerEdge.LineTo(ZPoint(R, B - 2));
  lowerEdge.AddArc(ZPoint(R - 2, B - 2), 2, 0, 90);
  lowerEdge.AddArc(ZPoint(L + 2, B - 2), 2, 90, 90);
  lowerEdge.LineTo(ZPoint(L, T + 2));
  upperEdge.AddArc(ZPoint(L + 2, T + 2), 2, 180, 90);
  upperEdge.AddArc(ZPoint(R - 2, T + 2), 2, 270, 90);
  bottomLine.MoveTo(ZPoint(R - 1, B - 1));
  bottomLine.LineTo(ZPoint(L + 1, B - 1));
  // The outline's centres moved by one pixel right and down, which is pressedFrame rounded the
  // same way.
  AddRounded(pressedOutline, L + 3, T + 3, R - 1, B - 1);
  // One pixel lower at the top than pressedOutline, so a strip of the flat grey stays above the
  // gradient and the tint.
  AddRounded(pressedFace, L + 3, T + 4, R - 1, B - 1);

  // Grey 137 at the frame's bottom edge rising linearly to 193 at its top edge.
  const boost::shared_ptr<ZShadingFunction> ramp =
      ZLinearGradientShader::Create(kGradientBottom, kGradientTop, 0.5f, 0.5f);
  // Both points share one x, so the grey changes with y alone; halfway up the frame it is 165.
  const ZShader gradient(ZPoint(L, B), ZPoint(L, T), ramp);

  // The silhouette of the outline, and its shadow.
  boost::shared_ptr<ZBitmap> silhouette = NewImage(w, h);
  silhouette->SetFillColor(kClear);
  silhouette->FillRect(bounds);
  silhouette->SetFillColor(kOpaqueBlack);
  silhouette->ClipToPath(outline);
  silhouette->FillRect(bounds);
  boost::shared_ptr<ZBitmap> shadow = silhouette->CreateShadow(0, 2, 2, kOpaqueBlack);

  boost::shared_ptr<ZBitmap> off = NewImage(w, h);
  // Comes before the clip is set, so this step alone is not confined to the outline.
  off->DrawBitmap(*shadow, ZPoint(0, 0), kShadowAlpha);
  off->SetFillColor(kFaceGrey);
  off->ClipToPath(outline);
  off->FillRect(buttonFrame);
  off->DrawShading(gradient);
  // The edges are stroked along the border of the clip, so just the inner half of each line lands
  // on the face.
  Stroke(*off, kLowerEdge, lowerEdge);
  Stroke(*off, kUpperEdge, upperEdge);
  Stroke(*off, kBottomLine, bottomLine);

  // Copies the off look while it has no label yet. Were the labels drawn earlier, the off label
  // would show beneath the label of each copy, in another colour.
  const auto tinted = [&](const ZColor& tint) {
    boost::shared_ptr<ZBitmap> image = NewImage(w, h);
    image->DrawBitmap(*off, ZPoint(0, 0), 1.0f);
    image->ClipToPath(outline);
    image->SetFillColor(tint);
    image->FillRect(buttonFrame);
    return image;
  };
  boost::shared_ptr<ZBitmap> over = tinted(kOverTint);
  boost::shared_ptr<ZBitmap> on = tinted(kOnTint);
  // A bitmap of its own rather than a second pointer to off, because its label is drawn in a
  // different colour.
  boost::shared_ptr<ZBitmap> disabled = NewImage(w, h);
  disabled->DrawBitmap(*off, ZPoint(0, 0), 1.0f);

  // The pressed silhouette: the silhouette's clip (the outline) still holds, so this is where
  // both outlines overlap.
  silhouette->SetFillColor(kClear);
  silhouette->FillRect(bounds);
  silhouette->SetFillColor(kOpaqueBlack);
  silhouette->ClipToPath(pressedOutline);
  silhouette->FillRect(bounds);
  boost::shared_ptr<ZBitmap> pressedShadow = silhouette->CreateShadow(0, 2, 2, kOpaqueBlack);

  // Paints from scratch instead of copying off, whose face lies one pixel further left and up. The
  // second clip narrows the first, so the flat fill reaches all of pressedOutline but gradient and
  // tint just pressedFace.
  const auto pressed = [&](const ZColor& tint) {
    boost::shared_ptr<ZBitmap> image = NewImage(w, h);
    image->DrawBitmap(*pressedShadow, ZPoint(0, 0), kPressedShadowAlpha);
    image->SetFillColor(kFaceGrey);
    image->ClipToPath(pressedOutline);
    image->FillRect(pressedFrame);
    image->ClipToPath(pressedFace);
    image->DrawShading(gradient);
    image->SetFillColor(tint);
    image->FillRect(pressedFrame);
    return image;
  };
  boost::shared_ptr<ZBitmap> pressWhileOn = pressed(kOnTint);
  boost::shared_ptr<ZBitmap> pressWhileOff = pressed(kOverTint);

  // Must precede the label calls below: DrawOffLabel and its siblings get their image through
  // GetStateBitmap.
  SetStateBitmap(kOff, off);
  SetStateBitmap(kOver, over);
  SetStateBitmap(kOn, on);
  SetStateBitmap(kDisabledOff, disabled);
  SetStateBitmap(kPressWhileOn, pressWhileOn);
  SetStateBitmap(kPressWhileOff, pressWhileOff);

  // The font is needed here for measuring, since the text height depends on it. One box then
  // serves the four unpressed looks, and the pressed looks use it shifted.
  off->SetFont(GetFont());
  const ZRect box = LabelBox(off->GetTextHeight(label));
  DrawOffLabel(box);
  DrawOverLabel(box);
  DrawOnLabel(box);
  DrawDisabledLabel(box);
  DrawLabelInto(*pressWhileOn, labelOnColor, PressedLabelBox(box));
  DrawLabelInto(*pressWhileOff, labelOffColor, PressedLabelBox(box));
}

void ZMetalButton::DrawLabelInto(ZBitmap& image, const ZColor& colour, const ZRect& box) {
  // Font and colour are set at each call because every look is a separate image with its own
  // drawing state.
  image.SetFont(GetFont());
  image.SetForeColor(colour);
  if (!label.IsNull()) image.DrawText(label, box, false, alignment, true);
}

void ZMetalButton::DrawOffLabel(const ZRect& box) {
  // A state without an image is skipped.
  if (boost::shared_ptr<ZBitmap> image = GetStateBitmap(kOff)) DrawLabelInto(*image, labelOffColor, box);
}

void ZMetalButton::DrawOverLabel(const ZRect& box) {
  // The over look takes the off colour: it is the off face under a tint, and on has a look of its
  // own.
  if (boost::shared_ptr<ZBitmap> image = GetStateBitmap(kOver)) DrawLabelInto(*image, labelOffColor, box);
}

void ZMetalButton::DrawOnLabel(const ZRect& box) {
  if (boost::shared_ptr<ZBitmap> image = GetStateBitmap(kOn)) DrawLabelInto(*image, labelOnColor, box);
}

void ZMetalButton::DrawDisabledLabel(const ZRect& box) {
  if (boost::shared_ptr<ZBitmap> image = GetStateBitmap(kDisabledOff)) DrawLabelInto(*image, disabledColor, box);
}

}  // namespace tarvo
