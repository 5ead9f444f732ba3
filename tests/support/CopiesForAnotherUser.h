// The programs of the build as another user runs them: a test that acts as another user (a command
// that starts with setpriv giving a user other than root, SharedFolderScene.h) runs copies of what
// it names in the build folder, made in a folder that user can reach, since the build folder may
// lie where only its owner may enter (a clone in a home of mode 700, as Debian makes homes).
//
// ChildProcess, which starts every such command, asks for the copies; a test writes its command as
// before. The copies are made once per test process, the first time a command needs them, in a
// folder of root's that anyone may enter and nobody else may write to (so the trust rule takes them
// as it takes the build's own), and go when the process ends:
//   - every word that names a file or folder inside the build folder (a program, a bundle, a
//     library) names its copy instead, at the same place below the copies' folder; with a program
//     the build's bundles are copied too, which it finds beside itself when none is named;
//   - the build's shared libraries that a copied program or library loads are copied as well, and
//     the command's environment names their folders (LD_LIBRARY_PATH), since the library path the
//     build wrote into a program leads into the build folder.
// A command that switches to no other user, or to root, is run as it is.
//
// Thread rule: any thread; the copies are made under a lock.
#pragma once

#include <string>
#include <vector>

namespace tarvo {
namespace test {

// Where setpriv starts a program as another user.
const char kSetpriv[] = "/usr/bin/setpriv";

class CopiesForAnotherUser {
 public:
  // Whether `command` switches to a user other than root: setpriv with a --reuid other than 0.
  static bool SwitchesUser(const std::vector<std::string>& command);
  // The copy of `path`, when it names something in the build folder, made now where it is not
  // made yet; any other path as it is. For a scene that links to the build's files for another
  // user to follow.
  static std::string Reachable(const std::string& path);
  // `command` with every word that names something in the build folder naming its copy.
  static std::vector<std::string> Words(const std::vector<std::string>& command);
  // The environment `environment` (NAME=VALUE entries) with LD_LIBRARY_PATH leading to the copies of
  // the build's libraries first.
  static std::vector<std::string> Environment(char** environment);
};

}  // namespace test
}  // namespace tarvo
