// Carbon stand-in, test control: the font files activated for this process (carbon/ATSFont.h), as
// the text stand-in and the tests read them.
//
// ATSFontActivateFromFileSpecification adds a container with its file's bytes, read whole as it
// activates, and its context; ATSFontDeactivate takes it out again. The text stand-in loads the
// fonts listed for the local context from those bytes, never from the file again (what has its
// name later is not the font activated); tests check what the application activated and gave back.
//
// Thread rule: any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "carbon/ATSFont.h"

namespace carbon {

struct ActiveFont {
  ATSFontContainerRef container;
  // The file as the system described it when activated (its path, through the descriptor it was
  // read by): a description, never opened.
  std::string path;
  ATSFontContext context;
  std::shared_ptr<const std::string> bytes;  // the whole file
};

class ActiveFonts {
 public:
  // The containers active now, in order of activation.
  static std::vector<ActiveFont> List();
};

}  // namespace carbon
