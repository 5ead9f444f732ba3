// ZFont: a font description that views keep and hand to their drawing context: typeface, height
// in points and a bold flag. The two further style flags exist for the layout of the class and
// stay false.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZString.h"

namespace tarvo {

class ZXMLElement;

class ZFont {
 public:
  ZFont(const ZString& typeface, int32_t height, bool bold);
  virtual ~ZFont();

  // "Arial", 12 points, not bold: every view's font until its XML names another.
  static ZFont* CreateDefault();
  // From a `font` element: `typeface` (text) and `height` (points, -1 when absent), not bold. An
  // element without `typeface` gives the default typeface, "Arial".
  static ZFont* CreateFromXML(const boost::shared_ptr<ZXMLElement>& element);

  virtual ZString GetTypeface() const;
  virtual bool GetStyleFlag3() const;
  virtual bool IsBold() const;
  virtual bool GetStyleFlag2() const;
  virtual int32_t GetHeight() const;
  virtual void SetBold(bool isBold);
  virtual void SetHeight(int32_t points);
  virtual void OnChanged();  // after every setter; nothing here

 private:
  int32_t mHeight;  // points
  bool mBold;
  bool mStyleFlag2;
  bool mStyleFlag3;
  ZString mTypeface;
};

}  // namespace tarvo
