// tarvo-window: opens one window type of a signed XML resource in a window of the host simulator,
// plays a script of user actions and waits on the virtual clock, and writes the window as a PNG.
// It is how a person looks at views and controls before they sit in an editor.
//
//   tarvo-window RESOURCE WINDOWTYPE OUTPUT.png [SCRIPT]
//
// RESOURCE is a signed XML file (a bundle's Contents/Resources/NAME.xml); WINDOWTYPE names a
// `windowtype` element anywhere in it, built as the class its "class" attribute names
// ("ZWindowClass" when absent). The script holds one action a line; a word beginning with '#'
// starts a comment (except the character `key` types), and blank lines are skipped. The script is
// that of hosts/common/EventScript.h, read whole before any of it is played; here a `click` presses
// and leaves the button down until `release`, so that a script can hold a key. Points are in the
// window's content coordinates and must lie inside it.
// The window is painted after each action and once more at the end, written whole or not at all,
// and its size as it then stands is printed. No file the command or the script writes may be one
// it reads or another it writes (NamedFiles.h); an OUTPUT named as another kind of file (x.wav)
// gets a warning. --help prints the whole usage and ends with status 0.
//
// Exit status: 0 written; 1 a bad command line, resource, window type or script line; 2 an output
// that names an input or another output, or a PNG (OUTPUT or a snapshot) that could not be
// written. Failures are one line on `err`.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tarvo {

class ZApp;

// Switches the process's clock to virtual time. `addClasses` may register further view and window
// classes with the application before the window is built (tests register recording views).
int RunTarvoWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(ZApp&)>& addClasses = {});

}  // namespace tarvo
