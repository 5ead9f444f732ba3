/*
 * Keeps a fixed table of scale factors with their prefix letters and looks entries up by factor.
 */
#include "protools/DisplayPrefix.h"

namespace {
const DisplayPrefix kPrefixes[] = {
    {1e-12, "p"}, {1e-9, "n"}, {1e-6, "u"}, {1e-3, "m"}, {1.0, ""}, {1e3, "k"},
    {1e6, "M"},   {1e9, "G"},  {1e12, "T"}, {1e15, "P"}, {1e18, "E"},
};
}  // namespace

const DisplayPrefix* DisplayPrefixesBegin() { return kPrefixes; }
const DisplayPrefix* DisplayPrefixesEnd() { return kPrefixes + sizeof kPrefixes / sizeof kPrefixes[0]; }

// Compares exactly, so a computed factor that is slightly off is not found; a miss gives the end
// pointer, never null.
const DisplayPrefix* FindDisplayPrefix(double factor) {
  for (const DisplayPrefix* p = DisplayPrefixesBegin(); p != DisplayPrefixesEnd(); ++p)
    if (p->factor == factor) return p;
  return DisplayPrefixesEnd();
}
