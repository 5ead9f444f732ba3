// The bundles the host program's tests load, where the build put them. Only that test program
// includes this header: its build defines CANTOREL_BUNDLE and TESTGAIN_BUNDLE.
#pragma once

#include <string>

namespace tarvo {
namespace test {

// The product's bundle.
const std::string kBundle = CANTOREL_BUNDLE;
// The test plug-in's gain bundle.
const std::string kTestGain = TESTGAIN_BUNDLE;

}  // namespace test
}  // namespace tarvo
