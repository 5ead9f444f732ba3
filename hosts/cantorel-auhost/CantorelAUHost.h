// cantorel-auhost: opens the test Audio Unit and its Carbon view as an Audio Unit host does, through
// the Component Manager only, and writes the editor as a PNG.
//
//   cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE]
//                   [--compositing]
//
// Both bundles are registered (by default the ones beside the program's build), the unit and the
// view are opened, and the view is created in a host window of the host simulator: a compositing
// one, or one without compositing with the view at (10, 10). The settings set the unit's
// parameters named by the view's names for them (NAME as the editor binds it) before the events
// of FILE are played: one action a line, points in the window's content coordinates,
//   click X Y     release X Y     move X Y     drag X Y     wait SECONDS
// ('#' starts a comment). The editor is drawn after each action; the window is written as OUT.png
// and each gesture the view reported is printed ("begin NAME", "end NAME"), then the number of
// presets the unit heard of.
//
// Exit status: 0 done; 1 a bundle did not load or a component failed a call; 2 a bad command line;
// 3 a file, name or value that cannot be used, or OUT cannot be written. Failures are one line on
// the error stream, "cantorel-auhost: ...".
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

int RunCantorelAUHost(const std::vector<std::string>& args, const std::string& programPath, std::ostream& out,
                      std::ostream& err);

}  // namespace host
}  // namespace tarvo
