// The framework's save (ZSafeSave.h) as far as the system's replacement beneath it does not say:
// the chosen file's type, and that every writer refuses what the replacement refuses, in words that
// name it.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZSafeSave.h"
#include "carbon/FileFaults.h"
#include "corefoundation/CFPreferences.h"

namespace {

using tarvo::test::TempFolder;

// A file's Finder information as stored: type code, then creator, 8 bytes.
std::string SavedFinderBytes(const std::string& path) {
  FSRef ref;
  FSCatalogInfo info{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
      FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
    return "?";
  return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
}

void GiveFinderBytes(const std::string& path, const char* typeAndCreator) {
  FSRef ref;
  FSCatalogInfo info{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  std::memcpy(info.finderInfo, typeAndCreator, 8);
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
}

// The chosen file's type used to be given by its name once the new file had taken the earlier
// one's place, and a type that could not be given went unnoticed: the save said it had succeeded
// with the earlier file's type on the new bytes. Now the new file has the type before it takes the
// name (the earlier file's creator beside it), and a type that cannot be given fails the save and
// leaves the earlier file as it was, its type too.
TEST(ZSafeSaveTest, TheChosenTypeIsTheNewFilesBeforeItTakesTheNameAndOneThatCannotBeGivenFailsTheSave) {
  TempFolder folder;
  boost::shared_ptr<tarvo::ZFiletype> type(new tarvo::ZFiletype);
  type->SetExtension("xml");
  type->macType = tarvo::ZFiletype::TypeCode("PRST");
  // The type kept by the file object alone, as a save dialog hands the chosen file over.
  const boost::shared_ptr<tarvo::ZFile> chosen = tarvo::test::FileAt(folder / "take.xml");
  chosen->SetFiletype(type);
  const std::string take = folder.Write("take.xml", "earlier");
  GiveFinderBytes(take, "OLD tarv");

  carbon::FileFaults::Arm(carbon::FileCall::kSetCatalogInfo, dskFulErr);
  std::string said;
  try {
    tarvo::ZSafeSave::Write(chosen, "new", 3);
  } catch (const tarvo::ZException& e) {
    said = e.GetMessage().ToStdString();
  }
  carbon::FileFaults::Clear();
  EXPECT_EQ(said, "The file's type could not be given to the new file (the disk is full).");
  EXPECT_EQ(TempFolder::Read(take), "earlier");
  EXPECT_EQ(SavedFinderBytes(take), "OLD tarv");
  EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"take.xml"});

  tarvo::ZSafeSave::Write(chosen, "new", 3);
  EXPECT_EQ(TempFolder::Read(take), "new");
  EXPECT_EQ(SavedFinderBytes(take), "PRSTtarv");

  const boost::shared_ptr<tarvo::ZFile> fresh = tarvo::test::FileAt(folder / "fresh.xml");
  fresh->SetFiletype(type);
  tarvo::ZSafeSave::Write(fresh, "made", 4);
  EXPECT_EQ(SavedFinderBytes(folder / "fresh.xml"), std::string("PRST\0\0\0\0", 8));
  EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"take.xml", "fresh.xml"}));
}

// A user's scratch space "~/scratch -> TMP/scratch" in a sticky folder anyone may write to, where
// another user planted "TMP/scratch" as a link to the user's private folder, used to lead every
// writer there: a preset, a render, a chunk or a picture saved as "~/scratch/victim.wav" replaced
// the private file, and preferences kept in "~/scratch" made their file beside it. Now each writer
// refuses, as root and as another user, with a message that names the planted link; the private
// folder is as it was.
TEST(ZSafeSaveTest, EveryWriterRefusesALinkPlantedBeyondTheSaversOwnLinkAndNamesIt) {
  if (!tarvo::test::MayActAsAnotherUser())
    GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  using tarvo::test::AnswerAsUser;
  const auto said = [](const std::function<void()>& save) {
    try {
      save();
    } catch (const tarvo::ZException& e) {
      return e.GetMessage().ToStdString();
    }
    return std::string("saved");
  };
  struct Writer {
    const char* what;
    std::function<std::string(const std::string& scratch)> save;  // what the writer says
  };
  const Writer writers[] = {
      {"a preset (the whole save at once)",
       [&](const std::string& scratch) {
         return said([&] { tarvo::ZSafeSave::Write(tarvo::test::FileAt(scratch + "/victim.wav"), "new", 3); });
       }},
      {"a render, a chunk or a picture (the save streamed)",
       [&](const std::string& scratch) { return said([&] { tarvo::ZSafeSave save(scratch + "/victim.wav"); }); }},
      {"the check before a render's work",
       [](const std::string& scratch) { return tarvo::ZSafeSave::Refusal(scratch + "/victim.wav"); }},
      {"preferences kept in the scratch space",
       [](const std::string& scratch) {
         setenv("CANTOREL_PREFERENCES_DIR", scratch.c_str(), 1);
         CFPreferencesSetAppValue(CFSTR("volume"), CFSTR("11"), CFSTR("com.example.saves"));
         return std::string(CFPreferencesAppSynchronize(CFSTR("com.example.saves")) ? "saved" : "not saved");
       }},
  };
  const struct {
    uid_t saver, planter;
  } casts[] = {{0, tarvo::test::kOtherUser}, {tarvo::test::kOtherUser, tarvo::test::kThirdUser}};
  for (const auto& cast : casts) {
    for (const Writer& writer : writers) {
      SCOPED_TRACE(std::string(writer.what) + (cast.saver == 0 ? ", as root" : ", as another user"));
      TempFolder root;
      ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);
      for (const auto& made :
           {std::make_pair("tmp", 01777), std::make_pair("home", 0700), std::make_pair("private", 0700)}) {
        const std::string folder = root / made.first;
        ASSERT_EQ(mkdir(folder.c_str(), mode_t(made.second)), 0);
        ASSERT_EQ(chmod(folder.c_str(), mode_t(made.second)), 0);
        const uid_t owner = made.first == std::string("tmp") ? 0 : cast.saver;
        ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
      }
      const std::string victim = root.Write("private/victim.wav", "private bytes");
      ASSERT_EQ(chown(victim.c_str(), cast.saver, cast.saver), 0);
      ASSERT_EQ(symlink((root / "tmp/scratch").c_str(), (root / "home/scratch").c_str()), 0);
      ASSERT_EQ(lchown((root / "home/scratch").c_str(), cast.saver, cast.saver), 0);
      ASSERT_EQ(symlink((root / "private").c_str(), (root / "tmp/scratch").c_str()), 0);
      ASSERT_EQ(lchown((root / "tmp/scratch").c_str(), cast.planter, cast.planter), 0);

      const std::string answer =
          AnswerAsUser(cast.saver, cast.saver, [&] { return writer.save(root / "home/scratch"); });
      if (std::string(writer.what).compare(0, 11, "preferences") == 0) {
        EXPECT_EQ(answer, "not saved");
      } else {
        EXPECT_EQ(answer, "The symbolic link '" + (root / "tmp/scratch") +
                              "' is another user's, in a sticky folder that anyone may write to; it is not followed.");
      }
      EXPECT_EQ(TempFolder::Read(victim), "private bytes");
      EXPECT_EQ(TempFolder::Entries(root / "private"), std::set<std::string>{"victim.wav"});
      EXPECT_EQ(TempFolder::Entries(root / "tmp"), std::set<std::string>{"scratch"});
    }
  }
}

// A preset saved as /dev/stdout (a save dialog's answer) used to follow the text of the link that
// /dev/stdout leads to, /proc/PID/fd/1: with the standard output a file, the file at the path the
// text read was replaced, and the save said it had saved. Now every writer refuses a name of a
// descriptor, by /dev/stdout or /proc/self/fd/N, in words that name it as given and say why; the
// file behind the descriptor is as it was, and nothing is made beside it.
TEST(ZSafeSaveTest, EveryWriterRefusesANameOfADescriptorInWordsThatNameIt) {
  const std::function<std::string(const std::string&)> writers[] = {
      [](const std::string& name) {
        tarvo::ZSafeSave::Write(tarvo::test::FileAt(name), "new", 3);
        return std::string("saved");
      },
      [](const std::string& name) {
        tarvo::ZSafeSave save(name);
        return std::string("begun");
      },
      [](const std::string& name) { return tarvo::ZSafeSave::Refusal(name); },
  };
  for (const auto& writer : writers) {
    for (const bool byStandardOutput : {true, false}) {
      TempFolder folder;
      const std::string take = folder.Write("take.xml", "earlier");
      const int descriptor = open(take.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(descriptor, 0);
      const std::string name = byStandardOutput ? "/dev/stdout" : "/proc/self/fd/" + std::to_string(descriptor);
      SCOPED_TRACE(name);
      const std::string said = tarvo::test::AnswerAsUser(geteuid(), getegid(), [&] {
        if (dup2(descriptor, STDOUT_FILENO) < 0) return std::string("(no standard output)");
        std::string answer;
        try {
          answer = writer(name);
        } catch (const tarvo::ZException& e) {
          answer = e.GetMessage().ToStdString();
        }
        const std::string own = "/proc/" + std::to_string(getpid()) + "/";
        if (answer.find(own) != std::string::npos) answer.replace(answer.find(own), own.size(), "/proc/PID/");
        return answer;
      });
      close(descriptor);
      EXPECT_EQ(said, "'" + name + "' is a name of a descriptor (the system's link '/proc/PID/fd/" +
                          (byStandardOutput ? std::string("1") : std::to_string(descriptor)) +
                          "'), not of a file: a saved file is written by its name, not through a descriptor.");
      EXPECT_EQ(TempFolder::Read(take), "earlier");
      EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"take.xml"});
    }
  }
}

}  // namespace
