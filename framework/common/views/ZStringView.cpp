/*
 * Shows label text through a cached bitmap. Draw renders the text once and then only copies the
 * bitmap; a change of text, colour, font or alignment drops it and invalidates, so the next Draw
 * renders anew. Measuring is separate: it needs the window's drawing context, so the sizes are 0
 * until attachment, and they feed the minimum and maximum size the view reports.
 */
#include "ZStringView.h"

#include "ZAppServices.h"
#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const int32_t kSlack = 15;  // pixels a label may grow beyond its text

}  // namespace

ZStringView::ZStringView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), textWidth(0), textHeight(0), alignment(kAlignUnset), truncate(false) {
  boost::shared_ptr<ZXMLElement> label = xml ? xml->GetNamedChild("label", 0) : boost::shared_ptr<ZXMLElement>();
  if (!label) return;
  if (boost::shared_ptr<ZString> value = label->GetStringAttribute("text")) text = *value;
  if (label->AttributeEquals("align", "right"))
    alignment = kZTextRight;
  else if (label->AttributeEquals("align", "left"))
    alignment = kZTextLeft;
  else if (label->AttributeEquals("align", "center"))
    alignment = kZTextCentre;
  if (label->HasAttribute("key")) {
    ZString localized;
    ZAppServices* app = GetAppServices();
    // The localized string replaces the `text` attribute only when the lookup succeeds; otherwise
    // that text stays as the fallback.
    if (app && app->GetLocalizedString(label->GetIntAttribute("key"), localized)) text = localized;
  }
}

ZStringView::~ZStringView() {}

ZString ZStringView::GetClassNameString() { return ZString("ZStringViewClass"); }
const char* ZStringView::GetClassName() { return "ZStringViewClass"; }

void ZStringView::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  boost::shared_ptr<ZXMLElement> label(new ZXMLElement("label"));
  label->SetStringAttribute("text", text);
  // Indexed by the alignment value itself, so the order must follow the values from kZTextCentre
  // to kZTextRight. A value outside that range writes no attribute.
  static const char* const words[] = {"center", "left", "right"};
  if (alignment >= kZTextCentre && alignment <= kZTextRight) label->SetAttribute("align", words[alignment]);
  element->AddChild(label, 0);
  ZView::ExtractBody(element);
}

void ZStringView::Measure() {
  ZWindow* window = GetWindow();
  boost::shared_ptr<ZDrawingContext> context = window ? window->GetDrawingContext() : boost::shared_ptr<ZDrawingContext>();
  if (!context) return;
  // The measurements depend on the font, so it is set first. Without a context the method has
  // already returned and the previous sizes stay.
  context->SetFont(GetFont());
  textWidth = context->GetTextWidth(text);
  textHeight = context->GetTextHeight(text);
}

void ZStringView::AttachedToWindow() { Measure(); }

// The bitmap was made with the drawing context of this attachment, so it is not carried over to
// the next one.
void ZStringView::DetachedFromWindow() { textBitmap.reset(); }

void ZStringView::Draw(const ZRect&) {
  if (!textBitmap) {
    textBitmap.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
    textBitmap->SetTruncateText(truncate);
    textBitmap->SetFont(GetFont());
    textBitmap->SetForeColor(GetPenColor());
    textBitmap->DrawText(text, textBitmap->GetBounds(), false, alignment, true);
    textBitmap->SetTruncateText(false);
  }
  DrawBitmapAtPoint(textBitmap, ZPoint(0, 0));
}

// Text 80 pixels wide gives a width between 80 and 95.
int32_t ZStringView::GetMinWidth() { return textWidth; }
int32_t ZStringView::GetMaxWidth() { return textWidth + kSlack; }
int32_t ZStringView::GetMinHeight() { return textHeight; }
int32_t ZStringView::GetMaxHeight() { return textHeight + kSlack; }

void ZStringView::SetTextColor(ZColor color) {
  SetPenColor(color);
  textBitmap.reset();
  Invalidate();
}

void ZStringView::SetTextFont(boost::shared_ptr<ZFont> newFont) {
  SetFont(newFont);
  textBitmap.reset();
  Invalidate();
}

void ZStringView::SetText(const ZString& newText) {
  if (newText.IsNull()) return;
  text = newText;
  // Before attachment there is no window to measure with; AttachedToWindow measures the text then.
  if (IsAttached()) Measure();
  textBitmap.reset();
  Invalidate();
}

void ZStringView::SetTruncate(bool on) { truncate = on; }

void ZStringView::SetTextAlign(int32_t value) {
  alignment = value;
  textBitmap.reset();
  Invalidate();
}

}  // namespace tarvo
