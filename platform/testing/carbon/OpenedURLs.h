// Carbon stand-in, test control: the recorder behind Launch Services (carbon/LaunchServices.h).
// Every URL that LSOpenCFURLRef accepted is kept, as its string, in order (and printed to stderr
// when asked), where tests and the host program read it; nothing is ever launched.
//
// Thread rule: any thread.
#pragma once

#include <string>
#include <vector>

namespace carbon {

class OpenedURLs {
 public:
  // The URLs opened since the last Clear, as their strings, oldest first.
  static std::vector<std::string> List();
  static void Clear();
  static void SetPrintToStderr(bool print);
};

}  // namespace carbon
