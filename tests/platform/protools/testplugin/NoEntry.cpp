// A library in bundle form that exports no entry point.
extern "C" int NoEntryPresent() { return 1; }
