// Carbon stand-in, test control: the font files activated for this process (carbon/ATSFont.h), as
// the text stand-in and the tests read them.
//
// ATSFontActivateFromFileSpecification adds a container with its file's path and context;
// ATSFontDeactivate takes it out again. The text stand-in loads the files listed for the local
// context; tests check what the application activated and gave back.
//
// Thread rule: any thread.
#pragma once

#include <string>
#include <vector>

#include "carbon/ATSFont.h"

namespace carbon {

struct ActiveFont {
  ATSFontContainerRef container;
  std::string path;  // UTF-8 POSIX path of the file
  ATSFontContext context;
};

class ActiveFonts {
 public:
  // The containers active now, in order of activation.
  static std::vector<ActiveFont> List();
};

}  // namespace carbon
