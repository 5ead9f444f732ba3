// cantorel-auhost: opens the test Audio Unit and its Carbon view as an Audio Unit host does, through
// the Component Manager only, and writes the editor as a PNG.
//
//   cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE]
//                   [--compositing]
//
// Both bundles are registered (by default the ones beside the program's build), the unit and the
// view are opened, and the view is created in a host window of the host simulator: a compositing
// one, or one without compositing with the view at (10, 10); the window is then fitted to the
// editor. The settings set the unit's parameters named by the view's names for them (NAME as the
// editor binds it) before the events of FILE are played. FILE is the script of user actions that
// `cantorel-host editor --events` reads (EventScript.h): one action a line, points in the window's
// content coordinates and inside it, e.g.
//   click X Y     drag X1 Y1 X2 Y2 [STEPS]     wait SECONDS     key TEXT     snapshot FILE.png
// ('#' starts a comment). The script is read whole before either bundle is loaded; a bad line is
// one message naming it. The editor is drawn after each action; the window is written as OUT.png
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
