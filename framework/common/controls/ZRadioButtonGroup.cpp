/*
 * Presents the values of a discrete element as a box of radio buttons and keeps them in step with
 * it. ElementAttached builds one button for each value, in index order. A press comes back as
 * ZRADIOBUTTONPRESSED, Choose writes the index to the element, and the element's change notice
 * leads to FollowElement, which lights the matching button. The element thus remains the one
 * source of the choice, and a change made elsewhere takes the same last step as a click.
 */
#include "ZRadioButtonGroup.h"

#include "ZBitmap.h"
#include "ZBox.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZRadioButton.h"
#include "ZXMLElement.h"

namespace tarvo {

// A name's position here is its index in bitmaps, for reading and writing XML alike, so the order
// must agree with the constants that ElementAttached uses.
const char* const ZRadioButtonGroup::kBitmapNames[kBitmapCount] = {"off", "on", "disabled_off", "disabled_on", "pressed",
                                                                    "over"};

ZRadioButtonGroup::ZRadioButtonGroup(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper),
      orientation(ZRadioButton::kVertical),
      buttonBounds(0, 0, 0, 0),
      labelLocation(ZRadioButton::kLabelRight) {
  if (!xml) return;
  // The orientation also brings its usual label place, right for vertical and below for
  // horizontal. An absent or unknown value keeps the vertical setting from the initialisers.
  if (xml->AttributeEquals("orient", "vertical")) {
    orientation = ZRadioButton::kVertical;
    labelLocation = ZRadioButton::kLabelRight;
  } else if (xml->AttributeEquals("orient", "horizontal")) {
    orientation = ZRadioButton::kHorizontal;
    labelLocation = ZRadioButton::kLabelBelow;
  }
  // Read after the orientation so that it can override the label place just chosen: horizontal
  // with "right" keeps the row but puts the labels beside the pictures.
  if (xml->AttributeEquals("labellocation", "below"))
    labelLocation = ZRadioButton::kLabelBelow;
  else if (xml->AttributeEquals("labellocation", "right"))
    labelLocation = ZRadioButton::kLabelRight;
  // A bitmap of unknown type is ignored, and a later one of the same type replaces the earlier.
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    for (int type = 0; type < kBitmapCount; ++type)
      if (child->AttributeEquals("type", kBitmapNames[type]))
        bitmaps[type].reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
  }
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    if (!rect->AttributeEquals("name", "buttonbounds")) continue;
    const int32_t left = rect->GetIntAttribute("left");
    const int32_t top = rect->GetIntAttribute("top");
    // Left 5, top 5, width 80 and height 20 become the rectangle 5, 5, 85, 25. ElementAttached
    // takes just the width and height from it, while the corner is kept for writing back.
    buttonBounds = ZRect(left, top, left + rect->GetIntAttribute("width"), top + rect->GetIntAttribute("height"));
  }
}

ZRadioButtonGroup::~ZRadioButtonGroup() {}

ZString ZRadioButtonGroup::GetClassNameString() { return ZString("ZRadioButtonGroupClass"); }

boost::shared_ptr<ZXMLElement> ZRadioButtonGroup::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> header = ZControl::ExtractHeader();
  if (orientation == ZRadioButton::kVertical)
    header->SetAttribute("orient", "vertical");
  else if (orientation == ZRadioButton::kHorizontal)
    header->SetAttribute("orient", "horizontal");
  if (labelLocation == ZRadioButton::kLabelBelow)
    header->SetAttribute("labellocation", "below");
  else if (labelLocation == ZRadioButton::kLabelRight)
    header->SetAttribute("labellocation", "right");
  return header;
}

void ZRadioButtonGroup::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  ZControl::ExtractBody(element);
  // Types without a bitmap are left out, so reading the XML again leaves them empty too.
  for (int type = 0; type < kBitmapCount; ++type)
    if (bitmaps[type]) bitmaps[type]->WriteXML(element, kBitmapNames[type]);
  boost::shared_ptr<ZXMLElement> rect(new ZXMLElement("rect"));
  rect->SetAttribute("name", "buttonbounds");
  rect->SetIntAttribute("left", buttonBounds.left);
  rect->SetIntAttribute("top", buttonBounds.top);
  // Stored as extents because the constructor reads width and height, not right and bottom.
  rect->SetIntAttribute("width", buttonBounds.right - buttonBounds.left);
  rect->SetIntAttribute("height", buttonBounds.bottom - buttonBounds.top);
  element->AddChild(rect, 0);
}

void ZRadioButtonGroup::AttachedToWindow() {
  if (radioBox) radioBox->SetSize(GetBoundsRect().right - GetBoundsRect().left, GetBoundsRect().bottom - GetBoundsRect().top);
}

void ZRadioButtonGroup::ElementAttached() {
  // A new element may have other values, so the old box goes with its buttons and a fresh one is
  // filled. Without an element the new box stays empty.
  if (radioBox) {
    RemoveSubview(radioBox);
    radioBox.reset();
  }
  const ZRect bounds = GetBoundsRect();
  radioBox.reset(new ZBox("radiobox", bounds, orientation, 2, GetAppLooper()));
  AddSubview(radioBox, false);
  boost::shared_ptr<ZElement> element = GetElement();
  for (int i = 0; element && i < element->CountDiscreteValues(); ++i) {
    // The button keeps this message for its lifetime and posts it at each press, so every button
    // needs its own, carrying its own index.
    boost::shared_ptr<ZMessage> press(new ZMessage(ZRADIOBUTTONPRESSED));
    press->AddItem("button", int32_t(i));
    boost::shared_ptr<ZString> name = element->GetDiscreteString(i);
    const ZString label = name ? *name : ZString();
    // The string must be a named local: the pointer from c_str is passed to the constructor and is
    // valid only while the string lives.
    const std::string text = label.ToStdString();  // empty when it has no Mac Roman form
    boost::shared_ptr<ZRadioButton> button(new ZRadioButton(
        text.c_str(), press, label, bitmaps[kOff], bitmaps[kOn], bitmaps[kDisabledOff], bitmaps[kDisabledOn],
        bitmaps[kOver], bitmaps[kPressed], this, orientation, labelLocation, GetAppLooper()));
    button->SetFont(GetFont());
    button->SetPenColor(GetPenColor());
    // Replaces the size the button worked out in its constructor with the one from the XML.
    button->SetSize(buttonBounds.right - buttonBounds.left, buttonBounds.bottom - buttonBounds.top);
    // The order of adding matters: FollowElement takes a button's position in the box as its value
    // index. No button is turned on here.
    radioBox->AddSubview(button, false);
  }
  radioBox->SetSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void ZRadioButtonGroup::FollowElement() {
  if (radioBox) {
    // The former choice is turned off before the new one is lit. When the value goes from 1 to 3,
    // the broadcast clears button 1 without the group having to remember it.
    boost::shared_ptr<ZMessage> off(new ZMessage(ZRADIOOFF));
    radioBox->BroadcastMessage(off);
  }
  boost::shared_ptr<ZElement> element = GetElement();
  const int32_t value = element ? element->GetDiscrete() : 0;
  if (!radioBox) return;
  for (int i = 0; i < radioBox->CountSubviews(); ++i) {
    boost::shared_ptr<ZView> view;
    radioBox->GetSubview(view, i);
    ZRadioButton* button = dynamic_cast<ZRadioButton*>(view.get());
    if (!button) continue;
    // A value beyond the last button matches none, and the group then shows no choice.
    if (i == value) button->SetOn(true);
    if (element) button->SetEnabled(true);
  }
}

void ZRadioButtonGroup::Choose(boost::shared_ptr<ZMessage> message) {
  int32_t index = 0;
  // A message without the index is an error and raises an exception, whereas a missing element is
  // accepted: the press was queued, and the element may have gone since.
  if (!message->FindItem("button", index)) ZTHROW(-1, "Button not found");
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  // The list may have shrunk since the buttons were built; an index it no longer holds is ignored.
  if (index < 0 || index >= element->CountDiscreteValues()) return;
  // No button is touched here; the lit one changes when the element's notice reaches
  // FollowElement.
  element->SetDiscrete(index, false);
}

void ZRadioButtonGroup::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZATTACHEDTOELEMENT:
    case ZELEMENTCHANGED: FollowElement(); return;
    case ZENABLE:
    case ZDISABLE:
      // Passes the same message on to the buttons and stops there, so the base class does not see
      // it for the group itself.
      if (radioBox) radioBox->BroadcastMessage(message);
      return;
    case ZRADIOBUTTONPRESSED: Choose(message); return;
    default: ZControl::HandleZMessage(message);
  }
}

// The group has no picture of its own; what the user sees is drawn by the buttons in the box.
void ZRadioButtonGroup::Draw(const ZRect&) {}

}  // namespace tarvo
