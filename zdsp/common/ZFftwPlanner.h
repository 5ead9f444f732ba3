// MakeFftwPlannerThreadSafe: FFTW's planner is shared by every plan in the process, ours and the
// vector library's. Call it before planning: the first call makes the planner serialise itself,
// whichever code plans.

#pragma once

namespace tarvo {

void MakeFftwPlannerThreadSafe();

}  // namespace tarvo
