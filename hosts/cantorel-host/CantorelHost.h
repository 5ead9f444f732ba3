// cantorel-host: drives the Cantorel plug-in bundle from the command line as a Pro Tools host
// does: it loads the bundle with dlopen and reaches it only through its exported entry point.
//
//   cantorel-host [--bundle PATH] COMMAND [ARGUMENTS] [OPTIONS]
//
// Commands:
//   types      the plug-in group (maker, names) and its effect types in the group's order: id, kind,
//              every form of the name, product id, category, input, output and side-chain formats,
//              page table
//   controls   the host controls of one type: number, every form of the name, id, the element each
//              sets, kind, range and default
//   render     an audio file through one type into another, with controls, elements, presets,
//              chunks, MIDI notes, the buffer size and the bypass as the options say
//   editor     the editor of one type in a host window of the host simulator, after the controls
//              set, written as PNG
//
// The usage text (kCantorelHostUsage) says what each option does. Without --bundle the program
// loads the Cantorel.bundle of the build it belongs to. No arguments show the usage line and where
// --help is; --help shows the whole usage. Whatever cannot be done ends with one line on the error
// stream and a status of HostFailure.h; the alerts the plug-in shows go to the error stream as
// they come, and those of a failed command before its line (not when CANTOREL_PRINT_ALERTS is
// "0"), each once. The files a command names are compared before anything is read (NamedFiles.h:
// no output over an input, a standard stream's file or inside the bundle). Everything else is
// checked before OUT and a saved chunk are opened (a FIFO waits there for its reader), and they
// are opened before the render (OutputFile.h) and written whole or not at all, the chunk only
// once OUT is; with either on the standard output ("-"), what the program reports goes to the
// error stream.
//
// While a command runs, the platform clock is in virtual time and moves with the audio rendered
// (InstanceRender.h); the clock it found is put back afterwards.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "HostFailure.h"

namespace tarvo {
namespace host {

extern const char* const kCantorelHostUsage;

// The Cantorel.bundle that belongs to the program at `programPath` (a path to the executable):
// where the build puts it, relative to the program.
std::string DefaultBundlePath(const std::string& programPath);

// Runs the program with its arguments (without the program name); `defaultBundle` is loaded when
// no --bundle is given. Results go to `out`, messages to `err`. Answers a CantorelHostStatus.
int RunCantorelHost(const std::vector<std::string>& arguments, const std::string& defaultBundle, std::ostream& out,
                    std::ostream& err);

}  // namespace host
}  // namespace tarvo
