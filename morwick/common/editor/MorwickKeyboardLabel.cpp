/*
 * Keeps a text line that names the selected key and scale, followed by an arrow. The constructor
 * reads the names of the two elements from the XML, DocumentChanged binds them in the current
 * document, and ElementChanged composes the text afresh from both, whichever of them changed.
 */
#include "MorwickKeyboardLabel.h"

#include "ZDocument.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The name of the selected item; null when the index names no item.
ZString SelectedName(ZElement* element) {
  const int index = element->GetDiscrete();
  // The index is checked against both ends before the lookup. Null, unlike an empty string, tells
  // ElementChanged to leave this part out.
  if (index < 0 || index >= element->CountDiscreteValues()) return ZString();
  boost::shared_ptr<ZString> name = element->GetDiscreteString(index);
  return name ? *name : ZString();
}

}  // namespace

MorwickKeyboardLabel::MorwickKeyboardLabel(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZStringView(xml, looper) {
  for (int i = 0; xml && i < xml->CountNamedChildren("element"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("element", i);
    key.ReadName(child, "startingnote");
    scale.ReadName(child, "scale");
  }
}

MorwickKeyboardLabel::~MorwickKeyboardLabel() {}

ZString MorwickKeyboardLabel::GetClassNameString() { return ZString("MorwickKeyboardLabelClass"); }

void MorwickKeyboardLabel::ElementChanged(ZElementId element) {
  ZString text("");
  if (key.Is(element) || scale.Is(element)) {
    // Both names are read before the text changes, so an element of the wrong type leaves it.
    const ZString keyName = key.Get() ? SelectedName(key.Get()) : ZString();
    const ZString scaleName = scale.Get() ? SelectedName(scale.Get()) : ZString();
    text.Append(keyName.IsNull() ? ZString("") : keyName);
    // The blank is added only between two names: "C" and "Major" give "C Major ->", a missing key
    // gives "Major ->" and a missing scale "C ->".
    if (!keyName.IsNull() && !scaleName.IsNull()) text.Append(ZString(" "));
    if (!scaleName.IsNull()) text.Append(scaleName);
  }
  text.Append(ZString(" ->"));
  SetText(text);
}

void MorwickKeyboardLabel::DetachFromElement() {
  key.Release();
  scale.Release();
  ZStringView::DetachFromElement();
}

void MorwickKeyboardLabel::DocumentChanged() {
  // Both old bindings are released before either name is bound again, so key and scale do not
  // refer to different documents.
  key.Release();
  scale.Release();
  key.Bind(GetDocument(), this);
  scale.Bind(GetDocument(), this);
}

void MorwickKeyboardLabel::DocumentClosed() {
  key.Release();
  scale.Release();
}

}  // namespace tarvo
