/*
 * Shows one on/off indicator per scale degree above a keyboard layout inherited from the base
 * class. The state lives in flags: ElementChanged fills it from the bound buffer, MouseDown flips
 * one bit and passes the new state on, and Draw paints from it. Degrees count from startNote, so
 * the same bit belongs to another key when the range moves. Drawing and clicks do nothing until
 * the base class has laid out the keys.
 */
#include "MorwickIgnoreKeysView.h"

#include "ZBitmap.h"
#include "ZBuffer.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kGrooveDark = {0, 0, 0, 51};
const ZColor kGrooveLight = {255, 255, 255, 120};
// Indicators drawn without pictures.
const ZColor kPlainOff = {90, 90, 90, 255};
const ZColor kPlainOn = {255, 204, 102, 255};

}  // namespace

MorwickIgnoreKeysView::MorwickIgnoreKeysView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : MorwickKeyboardView(xml, looper) {
  startNote = 48;
  endNote = 60;
  for (int i = 0; xml && i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> bitmap = xml->GetNamedChild("bitmap", i);
    // A bitmap child of another type gets no slot and is skipped here. If a type occurs twice, the
    // later picture replaces the earlier one.
    boost::shared_ptr<ZBitmap>* slot = bitmap->AttributeEquals("type", "off")        ? &offImage
                                       : bitmap->AttributeEquals("type", "on")       ? &onImage
                                       : bitmap->AttributeEquals("type", "disabled") ? &disabledImage
                                                                                     : nullptr;
    boost::shared_ptr<ZString> id = bitmap->GetStringAttribute("id");
    if (slot && id) slot->reset(new ZBitmap(id, GetApp()));
  }
  for (int i = 0; xml && i < xml->CountNamedChildren("element"); ++i)
    ignoredNotes.ReadName(xml->GetNamedChild("element", i), "ignorekeystate");
}

MorwickIgnoreKeysView::~MorwickIgnoreKeysView() {}

ZString MorwickIgnoreKeysView::GetClassNameString() { return ZString("MorwickIgnoreKeysViewClass"); }

int32_t MorwickIgnoreKeysView::IndicatorWidth() const {
  // The "on" picture sets the size for both states, for the plain squares and for the click area.
  // A picture that reports no width counts as absent, which keeps the indicator visible.
  return onImage && onImage->GetWidth() > 0 ? onImage->GetWidth() : int32_t(kDefaultIndicatorSize);
}

int32_t MorwickIgnoreKeysView::IndicatorHeight() const {
  return onImage && onImage->GetHeight() > 0 ? onImage->GetHeight() : int32_t(kDefaultIndicatorSize);
}

int32_t MorwickIgnoreKeysView::OffHeight() const {
  // This only decides where the grooves start; the height of the plain squares and of the click
  // area comes from IndicatorHeight.
  return offImage && offImage->GetHeight() > 0 ? offImage->GetHeight() : IndicatorHeight();
}

int32_t MorwickIgnoreKeysView::IndicatorX(int32_t degree) const {
  const int32_t note = startNote + degree;
  const boost::shared_ptr<ZBitmap> white = GetKeyImage(kRest + kShapeRightBlack);
  const boost::shared_ptr<ZBitmap> black = GetKeyImage(kRest + kShapeBlack);
  const int32_t whiteWidth = white ? white->GetWidth() : 0;
  const int32_t blackWidth = black ? black->GetWidth() : 0;
  const int32_t width = IndicatorWidth();
  const int32_t half = blackWidth / 2;
  // Centred on the part of its key that the black keys leave free; on a black key, on the key.
  int32_t offset;
  // The cases are pitch classes: C and F have a black key only on their right, E and B only on
  // their left, and D, G and A on both sides. With white keys 20 wide, black keys 12 and
  // indicators 8, the offsets are 3 for C, 6 for D, 9 for E and 2 for a black key.
  switch (note % 12) {
    case 0:
    case 5:
      offset = ((whiteWidth - width) - half) / 2;
      break;
    case 2:
    case 7:
    case 9:
      offset = (whiteWidth - width) / 2;
      break;
    case 4:
    case 11:
      offset = half + ((whiteWidth - width) - half) / 2;
      break;
    default:
      offset = (blackWidth - width) / 2;
      break;
  }
  return GetKeyOrigin(note).x + offset;
}

void MorwickIgnoreKeysView::ElementChanged(ZElementId element) {
  if (!ignoredNotes.Is(element)) {
    MorwickKeyboardView::ElementChanged(element);
    return;
  }
  const ZBuffer* buffer = ignoredNotes.Get()->GetZBuffer();
  // Without a buffer the flags keep their last state and no redraw is requested.
  if (!buffer) return;
  // Values the buffer lacks count as not ignored.
  for (int32_t degree = 0; degree < kDegrees; ++degree)
    flags[size_t(degree)] = degree < int32_t(buffer->GetLength()) && buffer->GetData()[degree] != 0.0f;
  Invalidate();
}

void MorwickIgnoreKeysView::DetachFromElement() {
  ignoredNotes.Release();
  MorwickKeyboardView::DetachFromElement();
}

void MorwickIgnoreKeysView::DocumentChanged() {
  MorwickKeyboardView::DocumentChanged();
  // The binding to the previous document's element is dropped before the name is bound in the new
  // one.
  ignoredNotes.Release();
  ignoredNotes.Bind(GetDocument(), this);
}

void MorwickIgnoreKeysView::DocumentClosed() {
  MorwickKeyboardView::DocumentClosed();
  ignoredNotes.Release();
}

void MorwickIgnoreKeysView::Draw(const ZRect&) {
  if (!laidOut) return;
  const int32_t width = IndicatorWidth(), height = IndicatorHeight();
  const int32_t grooveTop = OffHeight();
  for (int32_t degree = 0; degree < kDegrees; ++degree) {
    const int32_t x = IndicatorX(degree);
    const boost::shared_ptr<ZBitmap>& image = IsIgnored(degree) ? onImage : offImage;
    if (image) {
      DrawBitmapAtPoint(image, ZPoint(x, 0));
    } else {
      SetBrushColor(IsIgnored(degree) ? kPlainOn : kPlainOff);
      FillRect(ZRect(x, 0, x + width, height));
    }
    // The groove is a dark and a light line side by side: for x = 10 and width 8 the centre is 14,
    // with the dark line at 13 and the light one at 14.
    const int32_t centre = x + width / 2;
    SetPenColor(kGrooveDark);
    DrawLine(centre - 1, grooveTop, centre - 1, GetHeight());
    SetPenColor(kGrooveLight);
    DrawLine(centre, grooveTop, centre, GetHeight());
  }
}

void MorwickIgnoreKeysView::MouseDown(ZPoint point, uint32_t) {
  // Reset first, so that a press beside the indicators leaves no key from an earlier press and
  // toggles nothing.
  pressedNote = kNoNote;
  if (!laidOut) return;
  const int32_t width = IndicatorWidth(), height = IndicatorHeight();
  for (int32_t note = startNote; note < startNote + kDegrees; ++note) {
    const ZRect key = upperRects[note];
    // The click area is centred on the key's upper rectangle and computed apart from IndicatorX,
    // so a change to the placement has to be made in both. If areas overlap, the highest note
    // wins, because the loop runs on after a hit.
    const int32_t left = key.left + ((key.right - key.left) - width) / 2;
    const ZRect indicator(left, 0, left + width, height);
    if (Contains(indicator, point)) {
      pressedNote = note;
      pressedRect = indicator;
    }
  }
  if (pressedNote == kNoNote) return;
  const int32_t degree = pressedNote - startNote;
  // The bit is flipped before the write, so the indicator changes even when no element is bound.
  flags.flip(size_t(degree));
  WriteFlag(ignoredNotes.Get(), degree, flags.test(size_t(degree)));
  Invalidate();
}

void MorwickIgnoreKeysView::MouseUp(ZPoint, uint32_t) {}

void MorwickIgnoreKeysView::MouseMoved(ZPoint, uint32_t) {}

}  // namespace tarvo
