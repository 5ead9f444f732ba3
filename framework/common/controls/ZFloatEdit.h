// ZFloatEdit: a number field. Its text shows the bound float element's value in fixed-point
// notation ("trailingprecision" decimals, 6 when absent or negative, '.' as the decimal point in
// every locale). Digits, '.', '-' and '+' can be typed; Return or Enter and every loss of the focus
// commit: a number within the element's Min..Max (both included) is written, anything else
// (not a number, out of range) restores the element's value. The text is read with '.' as the
// decimal point, as it is shown, whatever the locale. Element changes rewrite the text.
//
// Without a bound element a commit only restores the text of the last value shown. A commit of the
// text as last formatted (not edited since) writes nothing, so the display's rounding never
// reaches the element: a restored entry, or a focus lost after a precise value was typed, leaves
// the element's value whole.
//
// Thread rule: the thread that runs the window's Carbon events.
#pragma once

#include <string>

#include "ZTextEdit.h"

namespace tarvo {

class ZFloatEdit : public ZTextEdit {
 public:
  // The text field's XML, then "trailingprecision" (-1 when absent).
  ZFloatEdit(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZFloatEdit() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // ZException -2
  // "ZELEMENTCHANGED" and "ZATTACHEDTOELEMENT": the text follows a changed element value.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZFloatEditClass"
  void AttachedToWindow() override;       // UpdateText
  void SetFocus(bool take) override;      // losing the focus commits
  // One character of the number set; Return or Enter commit and leave the window without focus.
  bool AcceptsText(ZString text) override;

  virtual void SetTrailingPrecision(int32_t precision);  // no reformatting until UpdateText
  virtual void SetValueText(float value);
  virtual void UpdateText();
  virtual void CommitText();

  // The fixed-point text of a value ("%.*f" with '.' whatever the locale).
  static std::string Format(double value, int32_t precision);
  // The whole text as a number with '.' as the decimal point; false for anything else.
  static bool Parse(const std::string& text, float* value);

  int32_t GetTrailingPrecision() const { return trailingPrecision; }
  float GetShownValue() const { return shownValue; }

 private:
  int32_t trailingPrecision;
  float shownValue;
  std::string formattedText;  // the text SetValueText last made
};

}  // namespace tarvo
