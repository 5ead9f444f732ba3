/*
 * Puts extended copies of the passwd and group files over the system's by bind mounts that only a
 * started process sees. The constructor writes both copies, then tries the mounts once through
 * AnswerAs and keeps the reason for a failure in fWhy, which Here reports. Around does the mounts
 * in a shell for another program, AnswerAs in a copy of the test process.
 */
#include "UserDatabase.h"

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileAttributes.h"

namespace tarvo {
namespace test {

const std::vector<std::string> kSharingUsers = {"u2001:x:2001:2001::/:/bin/sh", "u2003:x:2003:2003::/:/bin/sh"};
const std::vector<std::string> kSharingGroups = {"u2001:x:2001:",     "u2003:x:2003:",     "r15:x:3105:root",
                                                 "r15a:x:3106:u2001", "r15b:x:3106:u2003", "r16a:x:3107:u2003",
                                                 "r16b:x:3107:u2001", "p15a:x:3108:u2001", "p15b:x:3108:u2001"};

std::vector<std::string> CastGroups() {
  const passwd* other = getpwuid(kOtherUser);
  if (!other) return {};
  return {"cast-own:x:" + std::to_string(kOwnGroupOfOther) + ":" + other->pw_name};
}

gid_t CastPrivateGroup(uid_t saver) { return saver == 0 ? GroupNoOneElseIsIn(0) : kOwnGroupOfOther; }

namespace {

const char kUnshare[] = "/usr/bin/unshare";

// Puts `from` in the place of `onto` for this process's mount namespace; false with errno set.
bool Over(const std::string& from, const char* onto) {
  return mount(from.c_str(), onto, nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace

UserDatabase::UserDatabase(const std::vector<std::string>& users, const std::vector<std::string>& groups) {
  const auto joined = [](const char* system, const std::vector<std::string>& lines) {
    // A system file without a final newline would otherwise run its last entry into the first
    // added line.
    std::string text = TempFolder::Read(system);
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (const std::string& line : lines) text += line + "\n";
    return text;
  };
  fUsers = fFolder.Write("passwd", joined("/etc/passwd", users));
  fGroups = fFolder.Write("group", joined("/etc/group", groups));
  // Read by every user the programs run as, as the system's are.
  chmod(fFolder.Path().c_str(), 0755);
  if (!MayActAsAnotherUser())
    fWhy = "mounting needs root";
  else if (access(kUnshare, X_OK) != 0)
    fWhy = std::string("no ") + kUnshare + " here";
  else {
    // The body answers nothing, so any text that comes back is the reason the mounts failed.
    const std::string tried = AnswerAs(geteuid(), getegid(), [] { return std::string(); });
    if (!tried.empty()) fWhy = tried;
  }
}

bool UserDatabase::Here() const {
  if (!fWhy.empty()) std::printf("  (not run here: %s)\n", fWhy.c_str());
  return fWhy.empty();
}

std::vector<std::string> UserDatabase::Around(const std::vector<std::string>& command) const {
  // After the script, sh takes fUsers as $0 and fGroups as $1. The shift drops $1 alone, so for
  // the command {"prog", "x"} "$@" is then prog x, which exec runs in the shell's place.
  std::vector<std::string> words = {
      kUnshare,
      "--mount",
      "--propagation",
      "private",
      "--",
      "/bin/sh",
      "-c",
      "mount --bind \"$0\" /etc/passwd && mount --bind \"$1\" /etc/group && shift && exec \"$@\"",
      fUsers,
      fGroups};
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

std::string UserDatabase::AnswerAs(uid_t user, gid_t group, const std::function<std::string()>& body) const {
  return AnswerAsUser(geteuid(), getegid(), [&] {
    // Mounting needs root, so it comes before the change of user. Making the whole tree private
    // first keeps the binds from spreading to the machine's namespace. The chain stops at the
    // first failure, so errno is that step's.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        !Over(fUsers, "/etc/passwd") || !Over(fGroups, "/etc/group"))
      return std::string("(no mount namespace here: ") + std::strerror(errno) + ")";
    return user == geteuid() ? body() : AnswerAsUser(user, group, body);
  });
}

}  // namespace test
}  // namespace tarvo
