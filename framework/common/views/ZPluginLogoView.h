// ZPluginLogoView: the product-name artwork, which a click swaps for the program's version as
// text for ten seconds. It is a label whose text is the version string, "V major.minor.sub.build"
// from its `version` element, drawn bold.
//
// Each click toggles between logo and version and restarts one 10-second window timer; when that
// timer fires the view stops it and shows the logo. Timers of other views pass by untouched.
// Leaving the window, the view stops its timer and shows the logo again.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZStringView.h"
#include "carbon/CarbonEvents.h"

namespace tarvo {

class ZBitmap;

class ZPluginLogoView : public ZStringView {
 public:
  static constexpr uint64_t kVersionShowMicroseconds = 10000000;

  // The label XML, then `productnamebitmap` ("resource": the PNG of the logo) and `version`
  // ("major", "minor", "sub", "build", taken as text; missing ones read X, Y, Z and bbbb).
  // Without a `version` element the text is "V X.Y.Z.bbb". The view's font is made bold.
  ZPluginLogoView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Stops a running timer while the view still has its window.
  ~ZPluginLogoView() override;

  ZString GetClassNameString() override;  // "ZPluginLogoViewClass"
  // Stops a running timer and goes back to the logo: a window timer outlives neither the view's
  // place in the window nor the window itself.
  void DetachedFromWindow() override;
  // The version text in the bounds, or the logo at (0, 0); nothing without a logo.
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  // True, back to the logo, for the view's own timer only.
  bool HandleTimer(EventLoopTimerRef timer) override;

  bool IsShowingVersion() const { return showingVersion; }
  EventLoopTimerRef GetTimer() const { return timer; }  // null when none runs
  ZBitmap* GetLogo() const { return logo.get(); }

 private:
  bool showingVersion;
  EventLoopTimerRef timer;         // the running window timer, or null
  boost::shared_ptr<ZBitmap> logo;  // null unless the XML names one
};

}  // namespace tarvo
