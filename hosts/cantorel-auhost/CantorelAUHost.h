// cantorel-auhost: opens the test Audio Unit and its Carbon view as an Audio Unit host does, through
// the Component Manager only, and writes the editor as a PNG.
//
//   cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE]
//                   [--compositing | --at X,Y]
//   cantorel-auhost [--unit PATH] parameters
//
// parameters opens the unit alone and lists each of its parameters by the name --set takes, in
// the unit's order, with the values it takes and its default.
//
// Both bundles are registered (by default the ones beside the program's build), the unit and the
// view are opened, and the view is created in a host window of the host simulator (a compositing
// one with --compositing), at the content's top-left as cantorel-host places its editor, or at
// --at X,Y (refused with --compositing, where it would do nothing); the window is then fitted to
// the editor. The settings set the unit's parameters named by the view's names for them (NAME as
// the editor binds it) before the events of FILE are played: an indexed parameter takes one of its
// value names or an index, any other a number; a value is taken as the unit takes it (into the
// range, the nearest item of a list), the value taken printed when it differs
// ("Set       NAME=GIVEN took VALUE"), NaN and infinities refused with status 2; a name the unit has no
// parameter of is refused with the nearest names (NearNames.h) and every name it takes. FILE is the
// script of user actions every host program reads (EventScript.h), points in the window's content
// coordinates and inside it. The script is read whole before either bundle is loaded, and no file
// the command or the script writes may be one it reads, another it writes or lie inside either
// bundle (NamedFiles.h). The editor is drawn after each action; the window is written as OUT.png
// (with a warning when its name ends in another extension) and each gesture the view reported is
// printed ("begin NAME", "end NAME"), then the number of presets the unit heard of.
//
// --help prints the whole usage and ends with status 0.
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
