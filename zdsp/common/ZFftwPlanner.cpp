/*
 * Lets any thread ask for FFTW's self-locking planner; repeated calls cost nothing more.
 */
#include "ZFftwPlanner.h"

#include <fftw3.h>

#include <mutex>

namespace tarvo {

void MakeFftwPlannerThreadSafe() {
  static std::once_flag once;
  std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

}  // namespace tarvo
