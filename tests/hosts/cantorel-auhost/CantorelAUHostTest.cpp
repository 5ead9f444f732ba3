#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelAUHost.h"
#include "TempFolder.h"

using tarvo::test::TempFolder;

namespace {

struct HostRun {
  int status;
  std::string out, err;
};

HostRun Host(std::vector<std::string> args) {
  args.insert(args.begin(), {"--unit", CANTOREL_AU_BUNDLE, "--view", CANTOREL_VIEW_BUNDLE});
  std::ostringstream out, err;
  int status = tarvo::host::RunCantorelAUHost(args, CANTOREL_AUHOST_PROGRAM, out, err);
  return {status, out.str(), err.str()};
}

// The unit's editor opens in a compositing host window, takes the settings, and a drag of its
// knob is one gesture on the parameter the knob shows.
TEST(CantorelAUHostTest, WritesTheUnitsEditorAndPrintsTheGesturesOfADrag) {
  TempFolder folder;
  std::string events = folder.Write("drag.txt", "click 150 100\ndrag 150 90 # up\ndrag 150 80\nrelease 150 80\n");
  HostRun run = Host({"editor", folder / "editor.png", "--set", "pitchCorrectionTime=100", "--events", events, "--compositing"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Gesture   begin pitchCorrectionTime\nGesture   end pitchCorrectionTime\nPresets   0\n");
  EXPECT_TRUE(TempFolder::Exists(folder / "editor.png"));
}

TEST(CantorelAUHostTest, FailuresAreOneLineWithTheirStatus) {
  TempFolder folder;
  std::string badEvents = folder.Write("bad.txt", "hover 1 2\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      {{"editor"}, 2, "cantorel-auhost: editor needs OUT\n"},
      {{"editor", folder / "a.png", "--set", "nowhere=1"}, 3, "cantorel-auhost: the unit has no parameter named 'nowhere'\n"},
      {{"editor", folder / "a.png", "--set", "pitchCorrectionTime=fast"}, 3,
       "cantorel-auhost: 'fast' is not a number (pitchCorrectionTime=fast)\n"},
      {{"editor", folder / "a.png", "--events", badEvents}, 3,
       "cantorel-auhost: " + badEvents + ":1: cannot read 'hover 1 2'\n"},
      {{"editor", folder / "a.png", "--unit", folder / "Missing.bundle"}, 1,
       "cantorel-auhost: no bundle at " + (folder / "Missing.bundle") + "\n"},
  };
  for (const Row& row : rows) {
    HostRun run = Host(row.args);
    EXPECT_EQ(run.status, row.status) << row.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.err);
  }
}

}  // namespace
