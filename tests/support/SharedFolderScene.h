// A shared folder as the tests of whole programs plant in it: the program run as root while a
// second user plants, and as a second user while a third plants, in a scene of a sticky temporary
// folder, the user's home and private folders, a public input and a folder for the program's own
// temporary files. Only test programs that link the host programs' common code include this header
// (ToneFile.h); each runs only where MayActAsAnotherUser (FileAttributes.h).
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "CopiesForAnotherUser.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "ToneFile.h"

namespace tarvo {
namespace test {

// Who runs the program, and who plants in the shared folder.
struct Cast {
  const char* what;
  uid_t saver, planter;
};

// Runs `body` as root (a second user plants) and as a second user (a third plants), where setpriv
// is here to start the program as another user; a cast left out says so.
inline void ForEachCast(const std::function<void(const Cast&)>& body) {
  const Cast casts[] = {{"as root", 0, kOtherUser}, {"as another user", kOtherUser, kThirdUser}};
  for (const Cast& cast : casts) {
    if (cast.saver != 0 && access(kSetpriv, X_OK) != 0) {
      std::printf("  (not run %s: no %s here)\n", cast.what, kSetpriv);
      continue;
    }
    body(cast);
  }
}

// The words that start a program as `saver`: none for root, setpriv for another user (kSetpriv),
// who runs copies of the build's programs and bundles that user can reach (CopiesForAnotherUser.h).
inline std::vector<std::string> AsSaver(uid_t saver) {
  if (saver == 0) return {};
  return {kSetpriv, "--reuid=" + std::to_string(saver), "--regid=" + std::to_string(saver), "--clear-groups", "--"};
}

// The words that start `command` as `saver` from the folder `current`, with descriptor 9 open on the
// folder `held` (for names of /dev/fd/9/): a shell between them that goes there first.
inline std::vector<std::string> AsSaverIn(uid_t saver, const std::string& current, const std::string& held,
                                          const std::vector<std::string>& command) {
  std::vector<std::string> words = AsSaver(saver);
  for (const std::string& word : {std::string("/bin/sh"), std::string("-c"),
                                  std::string("cd \"$0\" && exec 9<\"$1\" && shift && exec \"$@\""), current, held})
    words.push_back(word);
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

// Runs `arguments` (a program, as AsSaver starts it) with its error stream in the file `errors`,
// and answers its end as waitpid gives it; -1 when that file cannot be made.
inline int StatusWithErrorsIn(const std::vector<std::string>& arguments, const std::string& errors) {
  const int descriptor = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return -1;
  ChildProcess child(arguments, -1, -1, descriptor);
  close(descriptor);
  return child.Wait().status;
}

// `text` with every word of `words` (a placeholder and what stands for it) replaced: the folders,
// users and groups of a scene in a row's expected words.
inline std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& words) {
  for (const auto& word : words)
    for (size_t at = 0; (at = text.find(word.first, at)) != std::string::npos; at += word.second.size())
      text.replace(at, word.first.size(), word.second);
  return text;
}

// "~/scratch -> TMP/scratch", the user's scratch space in the sticky temporary folder, and
// "TMP/scratch -> private", another user's link to the user's private folder, which holds the
// user's private file "victim.wav". The input "pub/in.wav" anyone may read; the program's own
// temporary files go to "work", where anyone may write.
struct Scene {
  explicit Scene(uid_t saver, uid_t planter) {
    chmod(root.Path().c_str(), 0755);
    for (const auto& made : {std::make_pair("tmp", 01777), std::make_pair("home", 0700),
                             std::make_pair("private", 0700), std::make_pair("pub", 0755),
                             std::make_pair("work", 0777)}) {
      const std::string folder = root / made.first;
      mkdir(folder.c_str(), mode_t(made.second));
      chmod(folder.c_str(), mode_t(made.second));
      const uid_t owner = made.first == std::string("tmp") ? 0 : saver;
      chown(folder.c_str(), owner, owner);
    }
    victim = root.Write("private/victim.wav", "private bytes");
    chown(victim.c_str(), saver, saver);
    ToneFile(0.1, 1).Write(root / "pub/in.wav");
    chmod((root / "pub/in.wav").c_str(), 0644);
    symlink((root / "tmp/scratch").c_str(), (root / "home/scratch").c_str());
    lchown((root / "home/scratch").c_str(), saver, saver);
    symlink((root / "private").c_str(), (root / "tmp/scratch").c_str());
    lchown((root / "tmp/scratch").c_str(), planter, planter);
    setenv("TMPDIR", (root / "work").c_str(), 1);  // until the root folder goes
  }
  TempFolder root;
  std::string victim;
};

}  // namespace test
}  // namespace tarvo
