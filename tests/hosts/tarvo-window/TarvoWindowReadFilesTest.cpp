// tarvo-window's outputs against the files the settings name, which it reads beside those it is
// given: the resource key that verifies RESOURCE, and the preferences' folder, where a view's
// store is read and written.
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "TarvoWindow.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "ZXMLDocument.h"

namespace {
namespace readfiles {

using tarvo::test::TempFolder;

// OUTPUT, or a script's snapshot, named over the resource key used to be refused only as a file
// that holds no PNG picture, and one made in the preferences' folder was written with status 0.
// Each is now refused as a clash with the file the setting names: status 2, one line naming both,
// and the key as it was.
TEST(TarvoWindowReadFilesTest, AnOutputOverTheResourceKeyOrInThePreferencesIsAClash) {
  TempFolder folder;
  const std::string key =
      folder.Write("key.pem", TempFolder::Read(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem"));
  const std::string resource = folder.Write(
      "windows.xml", tarvo::test::SignWithBuildKey(std::string(tarvo::ZXMLDocument::kDeclaration) +
                                                   "\n<app>\n<windowtype name=\"panel\">\n<rect left=\"0\" top=\"0\" "
                                                   "width=\"40\" height=\"30\" />\n</windowtype>\n</app>\n"));
  const std::string prefs = folder / "prefs";
  ASSERT_EQ(mkdir(prefs.c_str(), 0755), 0);
  const std::string shot = folder.Write("shot.txt", "snapshot " + key + "\n");
  setenv("CANTOREL_RESOURCE_KEY", key.c_str(), 1);
  setenv("CANTOREL_PREFERENCES_DIR", prefs.c_str(), 1);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } rows[] = {
      {{resource, "panel", key}, "OUTPUT '" + key + "' and CANTOREL_RESOURCE_KEY '" + key + "' are the same file"},
      {{resource, "panel", folder / "out.png", shot},
       "snapshot, script line 1 '" + key + "' and CANTOREL_RESOURCE_KEY '" + key + "' are the same file"},
      {{resource, "panel", prefs + "/panel.png"},
       "OUTPUT '" + prefs + "/panel.png' lies inside the preferences '" + prefs +
           "', whose files the command reads and writes"},
  };
  const std::string keyBytes = TempFolder::Read(key);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[2]);
    std::ostringstream out, err;
    EXPECT_EQ(tarvo::RunTarvoWindow(row.args, out, err), 2);
    EXPECT_EQ(err.str(), "tarvo-window: " + row.says + "\n");
    EXPECT_EQ(TempFolder::Read(key), keyBytes);
    EXPECT_EQ(TempFolder::Entries(prefs).size(), 0u);
  }
  unsetenv("CANTOREL_RESOURCE_KEY");
  unsetenv("CANTOREL_PREFERENCES_DIR");
}

}  // namespace readfiles
}  // namespace
