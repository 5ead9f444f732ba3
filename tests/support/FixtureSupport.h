// The fixtures in a test program's data folder. Only the test programs include this header: the
// folder is theirs (TEST_DATA_DIR), the support library has none.
#pragma once

#include <string>

#include "TempFolder.h"

namespace tarvo {
namespace test {

// The bytes of the fixture of that name.
inline std::string ReadFixture(const std::string& name) {
  return TempFolder::Read(std::string(TEST_DATA_DIR) + "/" + name);
}

}  // namespace test
}  // namespace tarvo
