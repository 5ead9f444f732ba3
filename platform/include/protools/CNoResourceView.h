// The library's outer view of an editor that no view resource describes: a plain CCustomView at
// (0, 0) of the given size, whose subviews the plug-in adds.
#pragma once

#include "protools/CCustomView.h"

class CNoResourceView : public CCustomView {
 public:
  CNoResourceView(int16_t width, int16_t height);
  ~CNoResourceView() override;
};
