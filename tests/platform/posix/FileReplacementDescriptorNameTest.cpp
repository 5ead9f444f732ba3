// The system's replacement of a file (posix/FileReplacement.h) given a name of a descriptor
// (/dev/stdout, /proc/self/fd/N, and what leads there): refused wherever the walk meets the
// system's link, whatever the descriptor stands for; and the links that are no such names still
// followed as before.
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "posix/FileReplacement.h"

using posix::FileReplacement;
using posix::ReplaceError;
using namespace tarvo::test;

namespace {

// What a descriptor stands for, holding "earlier" as the save begins.
enum class Behind { kFile, kRemovedFile, kMemfd, kPipe };

// The memfd's name, and the path its link's text would name if it were taken for one.
const char kMemfdName[] = "cantorel-descriptor-name-test";
const std::string kMemfdText = std::string("/memfd:") + kMemfdName + " (deleted)";

// A descriptor open for writing on what `behind` says, in `folder` where it has a name.
class HeldDescriptor {
 public:
  HeldDescriptor(Behind behind, const std::string& folder) : fBehind(behind) {
    if (behind == Behind::kPipe) {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
      fOther = ends[0];
      fDescriptor = ends[1];
    } else if (behind == Behind::kMemfd) {
      fDescriptor = memfd_create(kMemfdName, MFD_CLOEXEC);
    } else {
      const std::string path = folder + "/take.xml";
      fDescriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (behind == Behind::kRemovedFile) unlink(path.c_str());
    }
    if (!WriteAll(fDescriptor, "earlier")) Close();
  }
  ~HeldDescriptor() { Close(); }
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;

  int Get() const { return fDescriptor; }
  // What it holds, read through it (a pipe: from its other end, drained).
  std::string Held() const {
    std::string held;
    char bytes[64];
    const int from = fBehind == Behind::kPipe ? fOther : fDescriptor;
    for (ssize_t n; (n = fBehind == Behind::kPipe ? read(from, bytes, sizeof bytes)
                                                  : pread(from, bytes, sizeof bytes, off_t(held.size()))) > 0;)
      held.append(bytes, size_t(n));
    return held;
  }

 private:
  void Close() {
    if (fDescriptor >= 0) close(fDescriptor);
    if (fOther >= 0) close(fOther);
    fDescriptor = fOther = -1;
  }
  Behind fBehind;
  int fDescriptor = -1;
  int fOther = -1;  // a pipe's reading end
};

// `pattern` with {PID}, {N} and {CURRENT} put in.
std::string Filled(std::string pattern, pid_t pid, int descriptor, const std::string& current) {
  const std::pair<std::string, std::string> fills[] = {
      {"{PID}", std::to_string(pid)}, {"{N}", std::to_string(descriptor)}, {"{CURRENT}", current}};
  for (const auto& fill : fills)
    for (size_t at; (at = pattern.find(fill.first)) != std::string::npos;)
      pattern.replace(at, fill.first.size(), fill.second);
  return pattern;
}

// A save of the name whose text used to be followed: of a file, the file replaced by the path
// its link read (or, when it had been moved, a file of that name made in its stead); of a removed
// file, "take.xml (deleted)" made beside it; of a memfd, "/memfd:NAME (deleted)" made in the root
// folder; of a pipe, the pipe written. Now the walk refuses a link in /proc's file system outside
// /proc itself, wherever it meets one: by the name given, through /dev/stdout (a link to one),
// through a link of the saver's own, from the current folder in /proc. Nothing is made anywhere
// and the descriptor holds what it held.
TEST(FileReplacementDescriptorNameTest, ANameOfADescriptorIsRefusedAndNothingIsMadeOrWritten) {
  const struct {
    const char* what;
    const char* name;     // as given to the save
    const char* link;     // the system's link the save refuses (Target())
    const char* current;  // the current folder during the save; empty: a folder of the test's
  } rows[] = {
      {"/dev/stdout, standard output the descriptor", "/dev/stdout", "/proc/{PID}/fd/1", ""},
      {"/proc/self/fd/N", "/proc/self/fd/{N}", "/proc/{PID}/fd/{N}", ""},
      {"/proc/PID/fd/N", "/proc/{PID}/fd/{N}", "/proc/{PID}/fd/{N}", ""},
      {"/dev/fd/N", "/dev/fd/{N}", "/proc/{PID}/fd/{N}", ""},
      {"a link of the saver's own to /dev/stdout", "{CURRENT}/out.xml", "/proc/{PID}/fd/1", ""},
      {"N from the current folder /proc/self/fd", "{N}", "{N}", "/proc/self/fd"},
  };
  const struct {
    const char* what;
    Behind behind;
  } kinds[] = {{"a file", Behind::kFile},
               {"a removed file", Behind::kRemovedFile},
               {"a memfd", Behind::kMemfd},
               {"a pipe", Behind::kPipe}};
  for (const auto& kind : kinds) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", the descriptor " + kind.what);
      // The folder of the descriptor's file, and the current folder of the save beside it.
      TempFolder root;
      const std::string folder = root / "folder", current = root / "current";
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      ASSERT_EQ(mkdir(current.c_str(), 0700), 0);
      HeldDescriptor held(kind.behind, folder);
      ASSERT_GE(held.Get(), 0);
      ASSERT_EQ(symlink("/dev/stdout", (current + "/out.xml").c_str()), 0);

      const std::string answer = AnswerAsUser(geteuid(), getegid(), [&] {
        const std::string name = Filled(row.name, getpid(), held.Get(), current);
        if (dup2(held.Get(), STDOUT_FILENO) < 0 || chdir(*row.current ? row.current : current.c_str()) != 0)
          return std::string("(no set-up)");
        FileReplacement replacement;
        if (replacement.Begin(name) && (replacement.InPlace() || WriteAll(replacement.Descriptor(), "new")) &&
            replacement.Commit())
          return std::string("saved");
        if (replacement.Failure().error != ReplaceError::kDescriptorLink)
          return "error " + std::to_string(int(replacement.Failure().error)) + " at " + replacement.Target();
        const std::string link = Filled(row.link, getpid(), held.Get(), current);
        return replacement.Target() == link ? std::string("refused") : "refused at " + replacement.Target();
      });
      EXPECT_EQ(answer, "refused");
      EXPECT_EQ(held.Held(), "earlier");
      if (kind.behind == Behind::kFile) {
        EXPECT_EQ(TempFolder::Read(folder + "/take.xml"), "earlier");
      }
      EXPECT_EQ(TempFolder::Entries(folder),
                kind.behind == Behind::kFile ? std::set<std::string>{"take.xml"} : std::set<std::string>{});
      EXPECT_EQ(TempFolder::Entries(current), std::set<std::string>{"out.xml"});
      struct stat made;
      if (lstat(kMemfdText.c_str(), &made) == 0) {
        ADD_FAILURE() << kMemfdText << " was made";
        unlink(kMemfdText.c_str());
      }
    }
  }
}

// The links that are no names of descriptors are followed as before, to the file they name, which
// is replaced while the link stays: a link's text absolute or relative, and one that passes
// through /proc/self, the system's own link in /proc whose text ("PID") is a name there.
TEST(FileReplacementDescriptorNameTest, AnOrdinaryLinkToAFileIsStillFollowedAndTheFileReplaced) {
  const struct {
    const char* what;
    const char* text;  // the link's; {TAKE}: the file's path
  } rows[] = {
      {"an absolute text", "{TAKE}"},
      {"a relative text", "take.xml"},
      {"a text through /proc/self", "/proc/self/../..{TAKE}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string take = folder.Write("take.xml", "earlier");
    std::string text = row.text;
    if (text.find("{TAKE}") != std::string::npos) text.replace(text.find("{TAKE}"), 6, take);
    ASSERT_EQ(symlink(text.c_str(), (folder / "link.xml").c_str()), 0);

    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(folder / "link.xml")) << int(replacement.Failure().error);
    EXPECT_EQ(replacement.Target(), take);
    ASSERT_TRUE(WriteAll(replacement.Descriptor(), "new"));
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(TempFolder::Read(take), "new");
    char read[PATH_MAX];
    const ssize_t length = readlink((folder / "link.xml").c_str(), read, sizeof read);
    EXPECT_EQ(std::string(read, size_t(std::max<ssize_t>(length, 0))), text);
    EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"take.xml", "link.xml"}));
  }
}

}  // namespace
