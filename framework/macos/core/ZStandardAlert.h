// The standard alert of the framework: a modal stop alert with a message and an explanation.
#pragma once

#include "ZString.h"

namespace tarvo {

// Shows the alert and waits until the user dismisses it; with `fatal` set the process then ends.
// The kind is not used: every alert is a stop alert. Answers true once dismissed.
bool ShowStandardAlert(int kind, bool fatal, const ZString& message, const ZString& explanation);

}  // namespace tarvo
