// bayrender: renders an audio file through the pitch-correction bay without a plug-in host, for
// working on the engine. It builds what the plug-in runs: a signal looper whose input bay feeds an
// output network holding the bay "PsolaBay" (as many channels as the file has, 1 or 2) and whose
// output bay is drained in host buffers of one engine block (512 frames at 44.1 kHz, the rate
// times 0.0116 at others); sets the bay's elements from the command line; renders the
// file offline, reading IN and writing OUT a host buffer at a time so that its memory does not
// grow with the file; and writes the result with the graph's latency removed, so that output
// frame k lines up with input frame k. The output has the input's rate and format.
//
//   bayrender IN OUT [NAME=VALUE ...] [--pitch FILE.csv]
//
// A discrete element takes a value name or an index (pitchCorrectionOnOff=On, key=A, scale=2), a
// float element a number (pitchCorrectionTime=0), by the rule of every host program
// (CommandLineValue.h): an index becomes the nearest item of the list, a number is brought into
// the element's range unless it has none of its own (the scale index), the bay takes each value
// as it takes a user's edit, and the value the element then holds is printed when it differs from
// the one given (currentScaleIndex=2.9 takes 2, the scale's index). With --pitch, one CSV row
// per engine block: the time of the input rendered so far (s), "inputPitch", "outputPitch" and
// "correctionMeter" as the bay read them out after that block.
//
// IN "-" is the standard input; OUT or FILE.csv "-" the standard output (what the program says
// then goes to the error stream). Everything else is checked before the outputs are opened (a FIFO
// waits there for its reader); they are opened before the render (OutputFile.h) and appear whole
// or not at all, the readings only once OUT has: bad arguments or an unknown element or value
// (status 2), an input that cannot be used (one at a rate the engine does not process soundly,
// MorwickSampleRates.h, among them) or an output that cannot be written (status 1) end
// with a line on the error stream and leave nothing (a command line of the wrong shape with the
// usage's first line after it).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

extern const char* const kBayRenderUsage;

// Exit statuses.
enum BayRenderStatus { kRenderDone = 0, kRenderFileError = 1, kRenderUsageError = 2 };

// Runs the program with its arguments (without the program name). The latency and the time taken
// go to `out`, messages to `err`. Answers a BayRenderStatus.
int RunBayRender(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace host
}  // namespace tarvo
