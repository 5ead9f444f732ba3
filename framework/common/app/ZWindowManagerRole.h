// ZWindowManagerRole: what the application shell and its document managers ask of the window
// manager, which lives in the user-interface layer above them. ZWindowManager plays it; the
// application holds its window manager through it and so never needs the window classes.
//
// Thread rule: the application's thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace tarvo {

class ZHandler;
class ZWindow;
class ZWindowManager;

class ZWindowManagerRole {
 public:
  virtual ~ZWindowManagerRole() = default;

  // The manager itself: as its class, for the layers that know it, and as the handler that
  // commands and document notices are given to.
  virtual ZWindowManager* AsWindowManager() = 0;
  virtual ZHandler* AsHandler() = 0;
  // The current window; empty when there is none.
  virtual boost::shared_ptr<ZWindow> GetCurrentWindow() = 0;
  // Every window of this manager and of the managers its windows hold is drawn again.
  virtual void InvalidateAllWindows() = 0;
  // Traces the windows, `depth` levels in.
  virtual void DumpWindows(int32_t depth) = 0;
};

}  // namespace tarvo
