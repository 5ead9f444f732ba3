// The library's table of display prefixes for continuous controls: a value shows as value / factor
// followed by the prefix ("1.5k" for 1500). The entries run from pico (1e-12) to exa (1e18) in
// ascending order; a control takes a contiguous range of them.
#pragma once

struct DisplayPrefix {
  double factor;
  const char* prefix;
};

// The first entry and the one past the last.
const DisplayPrefix* DisplayPrefixesBegin();
const DisplayPrefix* DisplayPrefixesEnd();
// The entry of that factor (exactly), or DisplayPrefixesEnd() when there is none.
const DisplayPrefix* FindDisplayPrefix(double factor);
