// The picture a host program draws through a scratch file (a snapshot, the editor's PNG). The
// scratch file used to be made in /tmp whatever TMPDIR said, and was left there when drawing
// raised. Now it is made under TMPDIR and is gone however the drawing ends, and the picture's
// output is written only from a drawing that succeeded.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "OutputFile.h"
#include "ScratchFile.h"
#include "TempFolder.h"

using tarvo::host::OutputFile;
using tarvo::host::WriteDrawnPicture;
using tarvo::test::TempFolder;

namespace {

const std::string kPNG = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";

TEST(ScratchFileTest, APictureIsDrawnUnderTMPDIRAndTheScratchFileIsGoneHoweverTheDrawingEnds) {
  const auto drawn = [](const std::string& path) { return bool(std::ofstream(path, std::ios::binary) << kPNG); };
  const struct {
    const char* what;
    std::function<bool(const std::string&)> draw;
    std::string tmpdir;  // TMPDIR, a name inside the test's folder; empty: the folder itself
    std::string says;    // the failure, <OUT> and <TMPDIR> standing for their paths; empty: written
  } rows[] = {
      {"drawn", drawn, "", ""},
      // What the drawing itself raises passes on as it is.
      {"drawing raises", [](const std::string&) -> bool { throw std::runtime_error("the view failed"); }, "",
       "the view failed"},
      {"drawing fails", [](const std::string&) { return false; }, "",
       "cannot write '<OUT>': the window could not be drawn"},
      {"nothing drawn", [](const std::string&) { return true; }, "",
       "cannot write '<OUT>': the window could not be drawn"},
      {"TMPDIR names no folder", drawn, "gone",
       "cannot write '<OUT>': no temporary file in '<TMPDIR>': No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;  // TMPDIR while it exists
    const std::string tmpdir = row.tmpdir.empty() ? folder.Path() : folder / row.tmpdir;
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const std::string out = folder / "shot.png";
    std::string scratch, said;
    std::ostringstream standardOutput;
    try {
      OutputFile output(out, standardOutput);
      WriteDrawnPicture(output, [&](const std::string& path) {
        scratch = path;
        EXPECT_TRUE(TempFolder::Exists(path));
        return row.draw(path);
      });
    } catch (const std::runtime_error& e) {
      said = e.what();
    }
    if (row.says.empty()) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(TempFolder::Read(out), kPNG);
      EXPECT_EQ(scratch.rfind(folder / "tarvo-picture-", 0), 0u) << scratch;
      EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"shot.png"}) << "no scratch file left";
      continue;
    }
    std::string says = row.says;
    for (const auto& named : {std::make_pair(std::string("<OUT>"), out), std::make_pair(std::string("<TMPDIR>"), tmpdir)})
      if (says.find(named.first) != std::string::npos) says.replace(says.find(named.first), named.first.size(), named.second);
    EXPECT_EQ(said, says);
    EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{}) << "no scratch file and no picture";
  }
}

}  // namespace
