/*
 * Holds a typeface name, a height and a bold flag, and makes fonts from defaults or from XML. Both
 * factories return a raw pointer from new, so the caller owns the font.
 */
#include "ZFont.h"

#include "ZXMLElement.h"

namespace tarvo {

ZFont::ZFont(const ZString& typeface, int32_t height, bool bold)
    : mHeight(height), mBold(bold), mStyleFlag2(false), mStyleFlag3(false), mTypeface(typeface) {}

ZFont::~ZFont() = default;

ZFont* ZFont::CreateDefault() { return new ZFont("Arial", 12, false); }

ZFont* ZFont::CreateFromXML(const boost::shared_ptr<ZXMLElement>& element) {
  if (!element) return CreateDefault();
  boost::shared_ptr<ZString> typeface = element->GetStringAttribute("typeface");
  // Only the typeface has a fallback here: an absent height arrives as -1 and is stored as it is.
  return new ZFont(typeface ? *typeface : ZString("Arial"), element->GetIntAttribute("height"), false);
}

ZString ZFont::GetTypeface() const { return mTypeface; }
bool ZFont::GetStyleFlag3() const { return mStyleFlag3; }
bool ZFont::IsBold() const { return mBold; }
bool ZFont::GetStyleFlag2() const { return mStyleFlag2; }
int32_t ZFont::GetHeight() const { return mHeight; }

void ZFont::SetBold(bool isBold) {
  // The value is stored before OnChanged runs, so an override already reads the new one.
  mBold = isBold;
  OnChanged();
}

void ZFont::SetHeight(int32_t points) {
  mHeight = points;
  OnChanged();
}

void ZFont::OnChanged() {}

}  // namespace tarvo
