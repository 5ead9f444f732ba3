// The counting replacement of the global allocation functions, shared with the DSP toolkit's
// tests: this program's audio-path test counts what the engine allocates per block with it.
#include "../../zdsp/macos/CountingAllocator.cpp"
