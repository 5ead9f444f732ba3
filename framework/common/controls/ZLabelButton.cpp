/*
 * Draws a text label over a bitmap button's picture, with text and colour picked from the button's
 * state at each drawing. The constructor fills the texts, frame, colours and alignment from the
 * XML once the base has read its own keys, and ExtractBody writes them back under the same names.
 * Draw lets the base paint first and then asks ChooseColor and ChooseText. The result of that
 * choice is not stored, so a state change needs just an invalidation to show.
 */
#include "ZLabelButton.h"

#include "ZXMLElement.h"

namespace tarvo {

// The order must follow the Text enum: the constructor and ExtractBody both use the enum value as
// index, so a swapped pair would put one state's text into another's slot.
const char* const ZLabelButton::kTextNames[kTextCount] = {
    "text",      "on_text", "press_text", "disabledOff_text", "disabledOn_text", "over_text", "pressedWhileOn_text",
    "pressedWhileOff_text"};

namespace {

const ZColor kGreen = {0, 255, 0, 255};

void WriteColor(boost::shared_ptr<ZXMLElement> parent, const ZColor& color, const char* name) {
  boost::shared_ptr<ZXMLElement> child = ZColorToXML("color", color);
  child->SetAttribute("name", name);
  parent->AddChild(child, 0);
}

}  // namespace

ZLabelButton::ZLabelButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZBitmapButton(xml, looper),
      labelFrame(0, 0, 0, 0),
      onColor(kGreen),
      offColor(kGreen),
      disabledColor(kGreen),
      alignment(1) {
  if (!xml) return;
  // Without a label child the texts stay null, ChooseText returns null and Draw leaves the base's
  // picture as it is.
  if (boost::shared_ptr<ZXMLElement> label = xml->GetNamedChild("label", 0)) {
    for (int i = 0; i < kTextCount; ++i)
      if (boost::shared_ptr<ZString> value = label->GetStringAttribute(kTextNames[i])) texts[i] = *value;
    // An absent or unknown value keeps the initial 1, which is why ExtractBody writes no align for
    // a left-aligned label.
    if (label->AttributeEquals("align", "right"))
      alignment = 2;
    else if (label->AttributeEquals("align", "left"))
      alignment = 1;
    else if (label->AttributeEquals("align", "center"))
      alignment = 0;
  }
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    if (!rect->AttributeEquals("name", "labelframe")) continue;
    const int32_t left = rect->GetIntAttribute("left");
    const int32_t top = rect->GetIntAttribute("top");
    // The XML holds a size while ZRect holds edges: left 10 and width 50 give right 60, and
    // ExtractBody subtracts again. The loop does not stop at a match, so the last labelframe wins.
    labelFrame = ZRect(left, top, left + rect->GetIntAttribute("width"), top + rect->GetIntAttribute("height"));
  }
  for (int i = 0; i < xml->CountNamedChildren("color"); ++i) {
    boost::shared_ptr<ZXMLElement> color = xml->GetNamedChild("color", i);
    if (color->AttributeEquals("name", "labeloncolor"))
      onColor = ZColorFromXML(*color);
    else if (color->AttributeEquals("name", "labeloffcolor"))
      offColor = ZColorFromXML(*color);
    else if (color->AttributeEquals("name", "disabledcolor"))
      disabledColor = ZColorFromXML(*color);
  }
}

ZLabelButton::~ZLabelButton() {}

ZString ZLabelButton::GetClassNameString() { return ZString("ZLabelButtonClass"); }

void ZLabelButton::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  boost::shared_ptr<ZXMLElement> label(new ZXMLElement("label"));
  // The plain text is written even when null, as an empty string; the other texts are left out
  // while null, so they stay not given on reading back. The temporary string behind c_str() lives
  // until the call is over.
  label->SetAttribute("text", texts[kText].IsNull() ? "" : texts[kText].ToStdString().c_str());
  for (int i = kOnText; i < kTextCount; ++i)
    if (!texts[i].IsNull()) label->SetAttribute(kTextNames[i], texts[i].ToStdString().c_str());
  if (alignment == 0)
    label->SetAttribute("align", "center");
  else if (alignment == 2)
    label->SetAttribute("align", "right");
  element->AddChild(label, 0);

  boost::shared_ptr<ZXMLElement> frame(new ZXMLElement("rect"));
  frame->SetAttribute("name", "labelframe");
  frame->SetIntAttribute("left", labelFrame.left);
  frame->SetIntAttribute("top", labelFrame.top);
  frame->SetIntAttribute("width", labelFrame.right - labelFrame.left);
  frame->SetIntAttribute("height", labelFrame.bottom - labelFrame.top);
  element->AddChild(frame, 0);

  WriteColor(element, onColor, "labeloncolor");
  WriteColor(element, offColor, "labeloffcolor");
  WriteColor(element, disabledColor, "disabledcolor");
  ZBitmapButton::ExtractBody(element);
}

void ZLabelButton::ElementChanged(ZElementId element) {
  ZBitmapButton::ElementChanged(element);
  // The text may follow the element where the bitmap does not (same picture on and off).
  if (IsAttached()) Invalidate();
}

ZColor ZLabelButton::ChooseColor() {
  // Disabled outranks on here, while ChooseText tries on_text first: a disabled button that is on
  // and has an on_text shows that text in disabledColor.
  if (!IsEnabled()) return disabledColor;
  return IsOn() ? onColor : offColor;
}

ZString ZLabelButton::ChooseText() {
  const bool on = IsOn();
  const bool disabled = !IsEnabled();
  const bool pressedNow = IsPressed();
  const bool over = IsMouseOver();
  const struct {
    bool holds;
    Text text;
  } rows[] = {
      {on, kOnText},
      {pressedNow, kPressText},
      {!on && disabled, kDisabledOffText},
      {on && disabled, kDisabledOnText},
      {over, kOverText},
      {on && pressedNow, kPressedWhileOnText},
      {!on && pressedNow, kPressedWhileOffText},
      {true, kText},
  };
  // A row whose condition holds but whose text is null is passed over. With just over_text and
  // pressedWhileOn_text given, a pressed button that is on shows over_text while the pointer is
  // over it, and pressedWhileOn_text otherwise.
  for (const auto& row : rows)
    if (row.holds && !texts[row.text].IsNull()) return texts[row.text];
  return ZString();
}

void ZLabelButton::Draw(const ZRect& rect) {
  // The picture must come first, or it would cover the label.
  ZBitmapButton::Draw(rect);
  SetPenColor(ChooseColor());
  const ZString text = ChooseText();
  if (!text.IsNull()) DrawText(text, labelFrame, false, alignment, true);
}

}  // namespace tarvo
