// The files a command reads beside those it is given, each against every output it names: the
// resource key that CANTOREL_RESOURCE_KEY names, the preferences' folder, and the files of a
// bundle that reaches them through its own links. cantorel-host and cantorel-auhost as whole
// processes, as a user starts them from a shell.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostBundles.h"
#include "SharedFolderScene.h"
#include "TempFolder.h"
#include "ToneFile.h"

namespace {
namespace readfiles {

using namespace tarvo::test;

const std::string kHost = CANTOREL_HOST_PROGRAM;
const std::string kAUHost = CANTOREL_AUHOST_PROGRAM;
// The build's bundles sit side by side at the top of its folder.
const std::string kBuild = kBundle.substr(0, kBundle.rfind('/'));
const std::string kUnitBundle = kBuild + "/CantorelAU.bundle";

// Every ordinary file under `folder`, links followed, by what it is (device and inode), its size and
// the time it was last written: a file replaced, written, made or gone shows.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status;
    if (entry.is_regular_file() && stat(entry.path().c_str(), &status) == 0)
      files[entry.path().string()] = std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
                                     std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) +
                                     "." + std::to_string(status.st_mtim.tv_nsec);
  }
  return files;
}

// A copy of the build's bundle `built` as "NAME.bundle" in `folder`, whose Contents/Linux and
// Contents/Resources are its links to "NAME-lin" and "NAME-res" beside it, as a bundle kept with
// its parts apart is laid out: Contents/Linux -> ../../NAME-lin.
std::string LinkedCopy(const TempFolder& folder, const std::string& built, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string bundle = folder / (name + ".bundle");
  fs::create_directories(bundle + "/Contents");
  fs::copy(built + "/Contents/Info.ini", bundle + "/Contents/Info.ini");
  fs::copy(built + "/Contents/Linux", folder / (name + "-lin"), fs::copy_options::recursive);
  fs::copy(built + "/Contents/Resources", folder / (name + "-res"), fs::copy_options::recursive);
  fs::create_directory_symlink("../../" + name + "-lin", bundle + "/Contents/Linux");
  fs::create_directory_symlink("../../" + name + "-res", bundle + "/Contents/Resources");
  return bundle;
}

// The environment's setting `name` set to `value` while this lives.
struct Setting {
  Setting(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
  ~Setting() { unsetenv(name); }
  const char* name;
};

// Runs `arguments` with its error stream in `errors`: its status as a shell shows it, -1 when it
// ended otherwise.
int ExitStatus(const std::vector<std::string>& arguments, const std::string& errors) {
  const int status = StatusWithErrorsIn(arguments, errors);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `text` with each "{NAME}" in it replaced by what `words` gives NAME.
std::string Filled(const std::string& text, const std::map<std::string, std::string>& words) {
  std::string filled;
  for (size_t at = 0; at < text.size();) {
    const size_t open = text.find('{', at), close = text.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return filled + text.substr(at);
    filled += text.substr(at, open - at) + words.at(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return filled;
}

// What a command of these tests works on, in a folder of its own: the linked copy of the product's
// bundle, the resource key (the build's public key) that CANTOREL_RESOURCE_KEY names and a link to
// it, IN, a script, and the preferences' folder that CANTOREL_PREFERENCES_DIR names.
struct Fixture {
  Fixture()
      : bundle(LinkedCopy(folder, kBundle, "Cantorel")),
        key(folder.Write("key.pem", TempFolder::Read(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem"))),
        keySetting("CANTOREL_RESOURCE_KEY", key),
        preferences("CANTOREL_PREFERENCES_DIR", folder / "prefs") {
    symlink("key.pem", (folder / "key-link.pem").c_str());
    ToneFile(0.1, 1).Write(folder / "in.wav");
    mkdir((folder / "prefs").c_str(), 0755);
  }
  // The words of the rows: {key}, {b} the bundle, {root} the folder, {in}, {script}.
  std::map<std::string, std::string> Words() const {
    return {{"key", key},
            {"b", bundle},
            {"root", folder.Path()},
            {"in", folder / "in.wav"},
            {"script", folder / "script.txt"}};
  }
  TempFolder folder;
  std::string bundle, key;
  Setting keySetting, preferences;
};

// A render OUT, a saved chunk, the editor's picture, a script's snapshot and a preset its dialog
// saves, each named over the resource key (the build's public key, which the command verifies its
// resources with), over a link to it, into the preferences' folder, or over a file of a bundle that
// reaches its library and its resources through its own links, by the bundle's path or by the
// file's own. The key used to be replaced by a render or a chunk (status 0, with a warning of its
// name, and the next command verified nothing; a picture, a snapshot or a preset over it was
// refused only for what the key holds), a preferences' store too, and so were the bundle's
// library, signed resource and picture (status 0; the next render found no ELF header, or could
// not initialise its instance): only a name beneath the bundle's folder was refused. Now each is
// refused with status 2 and one line naming both, before anything is read or written, and every
// file is as it was.
TEST(CantorelHostReadFilesTest, AnOutputOverTheResourceKeyOrALinkedBundlesFileIsRefusedAndChangesNothing) {
  struct Row {
    const char* what;
    std::vector<std::string> arguments;  // after the program: {key} the key, {b} the linked
                                         // bundle, {root} the folder ({root}/prefs the
                                         // preferences'), {script} a script of `script`'s line
    std::string script;                  // with "click 684 38" after it for a dialog's file
    std::string says;                    // after "PROGRAM: "
  };
  const std::string key = "CANTOREL_RESOURCE_KEY '{key}'";
  const std::string inside = "' lies inside the bundle '{b}', which the command reads";
  const Row rows[] = {
      {"a render over the key", {"render", "{in}", "{key}"}, "", "OUT '{key}' and " + key + " are the same file"},
      {"a render over a link to the key",
       {"render", "{in}", "{root}/key-link.pem"},
       "",
       "OUT '{root}/key-link.pem' and " + key + " are the same file"},
      {"a saved chunk over the key",
       {"render", "{in}", "{root}/out.wav", "--save-chunk", "{key}"},
       "",
       "--save-chunk '{key}' and " + key + " are the same file"},
      {"a render into the preferences",
       {"render", "{in}", "{root}/prefs/org.tarvo.cantorel.prefs"},
       "",
       "OUT '{root}/prefs/org.tarvo.cantorel.prefs' lies inside the preferences '{root}/prefs', whose files the "
       "command reads and writes"},
      {"the editor's picture over the key", {"editor", "{key}"}, "", "OUT '{key}' and " + key + " are the same file"},
      {"a snapshot over the key",
       {"editor", "{root}/editor.png", "--events", "{script}"},
       "snapshot {key}",
       "snapshot, script line 1 '{key}' and " + key + " are the same file"},
      {"a saved preset over the key",
       {"editor", "{root}/editor.png", "--events", "{script}"},
       "dialog save {key}",
       "dialog save, script line 1 '{key}' and " + key + " are the same file"},
      {"a render over the library, by the bundle's path",
       {"--bundle", "{b}", "render", "{in}", "{b}/Contents/Linux/libCantorel.so"},
       "",
       "OUT '{b}/Contents/Linux/libCantorel.so" + inside},
      {"a render over the library, by its own path",
       {"--bundle", "{b}", "render", "{in}", "{root}/Cantorel-lin/libCantorel.so"},
       "",
       "OUT '{root}/Cantorel-lin/libCantorel.so" + inside},
      {"a new file beside the library",
       {"--bundle", "{b}", "render", "{in}", "{root}/Cantorel-lin/new.wav"},
       "",
       "OUT '{root}/Cantorel-lin/new.wav" + inside},
      {"a saved chunk over a signed resource",
       {"--bundle", "{b}", "render", "{in}", "{root}/out.wav", "--save-chunk",
        "{b}/Contents/Resources/morwick_rtas.xml"},
       "",
       "--save-chunk '{b}/Contents/Resources/morwick_rtas.xml" + inside},
      {"the editor's picture over a picture of the bundle",
       {"--bundle", "{b}", "editor", "{root}/Cantorel-res/morwick_logo.png"},
       "",
       "OUT '{root}/Cantorel-res/morwick_logo.png" + inside},
      {"a snapshot over a picture of the bundle",
       {"--bundle", "{b}", "editor", "{root}/editor.png", "--events", "{script}"},
       "snapshot {b}/Contents/Resources/morwick_logo.png",
       "snapshot, script line 1 '{b}/Contents/Resources/morwick_logo.png" + inside},
      {"a saved preset over a signed resource",
       {"--bundle", "{b}", "editor", "{root}/editor.png", "--events", "{script}"},
       "dialog save {root}/Cantorel-res/morwick_rtas.xml",
       "dialog save, script line 1 '{root}/Cantorel-res/morwick_rtas.xml" + inside},
  };
  TempFolder streams;  // what each command says, apart from the files it names
  std::unique_ptr<Fixture> fixture(new Fixture);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::map<std::string, std::string> words = fixture->Words();
    const bool dialog = row.script.rfind("dialog", 0) == 0;
    fixture->folder.Write("script.txt", Filled(row.script, words) + (dialog ? "\nclick 684 38\n" : "\n"));
    std::vector<std::string> arguments = {kHost};
    for (const std::string& argument : row.arguments) arguments.push_back(Filled(argument, words));
    const std::map<std::string, std::string> before = FilesUnder(fixture->folder.Path());
    EXPECT_EQ(ExitStatus(arguments, streams / "stderr"), 2);
    EXPECT_EQ(TempFolder::Read(streams / "stderr"), "cantorel-host: " + Filled(row.says, words) + "\n");
    if (FilesUnder(fixture->folder.Path()) == before) continue;
    ADD_FAILURE() << "a file changed";
    // The next row starts from whole files again.
    fixture.reset();
    fixture.reset(new Fixture);
  }
}

// The linked copy is a bundle that loads and renders, verified with the key the setting names, and
// cantorel-auhost's editor is held to the same rule for the test unit's bundle, which holds the
// view's resources, and for the key. Its picture used to replace a picture of the unit's through its
// Resources link, with status 0.
TEST(CantorelHostReadFilesTest, TheLinkedBundleRendersAndTheAudioUnitsEditorKeepsOffItsUnitsFilesAndTheKey) {
  TempFolder streams;
  const Fixture fixture;
  const std::string unit = LinkedCopy(fixture.folder, kUnitBundle, "CantorelAU");
  const std::string out = fixture.folder / "out.wav";
  EXPECT_EQ(ExitStatus({kHost, "--bundle", fixture.bundle, "render", fixture.folder / "in.wav", out}, streams / "err"),
            0)
      << TempFolder::Read(streams / "err");
  EXPECT_TRUE(TempFolder::Exists(out));

  const std::string picture = unit + "/Contents/Resources/morwick_logo.png";
  ASSERT_TRUE(TempFolder::Exists(picture));
  const struct {
    std::string out;
    std::string says;
  } rows[] = {
      {picture, "OUT '" + picture + "' lies inside the unit's bundle '" + unit + "', which the command reads"},
      {fixture.key, "OUT '" + fixture.key + "' and CANTOREL_RESOURCE_KEY '" + fixture.key + "' are the same file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.out);
    const std::map<std::string, std::string> before = FilesUnder(fixture.folder.Path());
    EXPECT_EQ(ExitStatus({kAUHost, "--unit", unit, "editor", row.out}, streams / "err"), 2);
    EXPECT_EQ(TempFolder::Read(streams / "err"), "cantorel-auhost: " + row.says + "\n");
    EXPECT_TRUE(FilesUnder(fixture.folder.Path()) == before) << "every file as it was";
  }
}

}  // namespace readfiles
}  // namespace
