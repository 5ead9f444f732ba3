/*
 * Keeps an editable text and a float element in step. Element values come in through
 * HandleZMessage, are held in shownValue and are formatted by SetValueText; typed text goes out
 * through CommitText, which parses it and checks it against the element's limits. After an
 * accepted write the text is not rewritten on the spot, but when the change notice comes back.
 * formattedText links the two directions, as it tells an edited text from an untouched one.
 */
#include "ZFloatEdit.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "ZElement.h"
#include "ZException.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

ZFloatEdit::ZFloatEdit(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZTextEdit(xml, looper), trailingPrecision(-1), shownValue(0.0f) {
  if (xml) trailingPrecision = xml->GetIntAttribute("trailingprecision");
}

ZFloatEdit::~ZFloatEdit() {}

boost::shared_ptr<ZXMLElement> ZFloatEdit::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZFloatEdit::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }
ZString ZFloatEdit::GetClassNameString() { return ZString("ZFloatEditClass"); }

void ZFloatEdit::AttachedToWindow() { UpdateText(); }

void ZFloatEdit::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what != ZELEMENTCHANGED && message->what != ZATTACHEDTOELEMENT) {
    ZTextEdit::HandleZMessage(message);
    return;
  }
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  const float value = element->GetZFloat();
  // A notice that brings the value already shown leaves the text alone, so it does not overwrite
  // what is being typed.
  if (value == shownValue) return;
  shownValue = value;
  UpdateText();
}

void ZFloatEdit::SetFocus(bool take) {
  ZTextEdit::SetFocus(take);
  if (!take) CommitText();
}

bool ZFloatEdit::AcceptsText(ZString typed) {
  // One character at a time: a longer string is refused whole, which also lets the two-byte buffer
  // below hold the character and its terminator.
  if (typed.IsNull() || typed.Length() != 1) return false;
  char bytes[2] = {0, 0};
  if (!typed.GetCString(bytes)) return false;
  const uint8_t c = uint8_t(bytes[0]);
  // 8 and 127 are the backspace and delete codes; without them typed text could not be corrected.
  if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 8 || c == 127) return true;
  if (c == 13 || c == 3) {
    // Commits before the focus is given up. The key then falls through to false, so it never
    // enters the text.
    CommitText();
    if (GetWindow()) GetWindow()->SetFocusView(nullptr);
  }
  return false;
}

void ZFloatEdit::SetTrailingPrecision(int32_t precision) {
  trailingPrecision = precision;
  Invalidate();
}

std::string ZFloatEdit::Format(double value, int32_t precision) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(precision < 0 ? 6 : precision);
  out << value;
  return out.str();
}

bool ZFloatEdit::Parse(const std::string& text, float* value) {
  if (text.empty()) return false;
  // A sign, digits and at most one '.'; no exponent, grouping or other decimal mark.
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9')
      digits = true;
    else if (text[j] == '.' && !point)
      point = true;
    else
      return false;
  }
  // Refuses a lone sign or point, such as "-" or ".", which passes the character check above.
  if (!digits) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double parsed = 0.0;
  in >> parsed;
  if (in.fail()) return false;
  const float result = float(parsed);
  // A long run of digits can exceed what a float holds; it is refused here and `value` stays
  // untouched.
  if (!std::isfinite(result)) return false;
  *value = result;
  return true;
}

void ZFloatEdit::SetValueText(float value) {
  // Remembered as the mark of an unedited text, which CommitText compares with the field's bytes.
  // Text set by another route would count as an edit.
  formattedText = Format(double(value), trailingPrecision);
  SetText(ZString(formattedText));
  if (!IsAnimated()) Invalidate();
}

void ZFloatEdit::UpdateText() { SetValueText(shownValue); }

void ZFloatEdit::CommitText() {
  boost::shared_ptr<ZElement> element = GetElement();
  // The value as shown, not edited since: writing it back would store the display's rounding.
  if (Bytes() == formattedText) return;
  float typed = 0.0f;
  const bool parsed = Parse(Bytes(), &typed);
  if (!element) {
    // Nothing to write to: the text shows the last value again.
    UpdateText();
    return;
  }
  if (parsed && element->Min() <= typed && typed <= element->Max()) {
    element->SetZFloat(typed, false);
    return;
  }
  // Reads the element again, since its value may have changed after the last notice was handled.
  shownValue = element->GetZFloat();
  UpdateText();
}

}  // namespace tarvo
