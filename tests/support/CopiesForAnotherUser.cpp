#include "CopiesForAnotherUser.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "TempFolder.h"

namespace tarvo {
namespace test {

namespace {

namespace fs = std::filesystem;

// The build folder whose programs the tests run, with a slash after it.
const std::string kBuild = std::string(TARVO_BINARY_DIR) + "/";

bool InBuild(const std::string& path) { return path.compare(0, kBuild.size(), kBuild) == 0; }

// The copies' folder and what is in it; removed by the process that made it when it ends (a copy
// of the process made by fork ends without running this).
class Copies {
 public:
  ~Copies() {
    if (!fFolder.empty() && getpid() == fMaker) TempFolder::RemoveAll(fFolder);
  }

  // The copy of `path`, inside the build folder, made with what it loads where it is not made yet.
  std::string Of(const std::string& path) {
    std::lock_guard<std::mutex> held(fLock);
    if (fFolder.empty()) Start();
    return Copy(path);
  }

  std::string LibraryPath() {
    std::lock_guard<std::mutex> held(fLock);
    std::string path;
    for (const std::string& folder : fLibraryFolders) path += (path.empty() ? "" : ":") + folder;
    return path;
  }

 private:
  // A folder of root's in the system's temporary folder, which anyone may enter: the test process
  // is root, as only root starts a program as another user.
  void Start() {
    std::string pattern = "/tmp/tarvo-another-user-XXXXXX";
    if (!mkdtemp(&pattern[0]) || chmod(pattern.c_str(), 0755) != 0)
      throw std::runtime_error("cannot make a folder for the copies another user runs");
    fFolder = pattern;
    fMaker = getpid();
  }

  std::string Copy(const std::string& path) {
    const std::string copy = fFolder + "/" + path.substr(kBuild.size());
    if (!fCopied.insert(path).second) return copy;
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy(path, copy,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::skip_existing);
    // The folders made on the way may be entered by anyone, as the build's are.
    for (fs::path up = fs::path(copy).parent_path(); up.string().size() > fFolder.size(); up = up.parent_path())
      chmod(up.c_str(), 0755);
    // A program of the build finds the build's own bundles beside it, when none is named.
    if (fs::is_regular_file(path) && access(path.c_str(), X_OK) == 0 && path.find(".so") == std::string::npos)
      for (const fs::directory_entry& entry : fs::directory_iterator(kBuild))
        if (entry.is_directory() && entry.path().extension() == ".bundle") Copy(entry.path().string());
    if (fs::is_directory(path)) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file() && !entry.is_symlink()) CopyLibrariesOf(entry.path().string());
    } else {
      CopyLibrariesOf(path);
    }
    return copy;
  }

  // The build's libraries that the program or library `path` loads, as the system's loader finds
  // them (ldd): each copied, and its folder's copy on the library path.
  void CopyLibrariesOf(const std::string& path) {
    char magic[SELFMAG] = {};
    if (!std::ifstream(path, std::ios::binary).read(magic, SELFMAG) || std::memcmp(magic, ELFMAG, SELFMAG) != 0) return;
    const std::string command = "ldd '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> listed(popen(command.c_str(), "r"), pclose);
    if (!listed) return;
    std::vector<std::string> libraries;
    char line[4096];
    while (std::fgets(line, sizeof line, listed.get())) {
      const char* arrow = std::strstr(line, "=> ");
      if (!arrow) continue;
      std::string library = arrow + 3;
      library = library.substr(0, library.find(" ("));
      if (InBuild(library)) libraries.push_back(library);
    }
    for (const std::string& library : libraries) {
      const std::string copy = Copy(library);
      fLibraryFolders.insert(fs::path(copy).parent_path().string());
    }
  }

  std::mutex fLock;
  std::string fFolder;
  pid_t fMaker = 0;
  std::set<std::string> fCopied;          // build paths copied
  std::set<std::string> fLibraryFolders;  // the copies' folders of the libraries
};

Copies& TheCopies() {
  static Copies copies;
  return copies;
}

}  // namespace

bool CopiesForAnotherUser::SwitchesUser(const std::vector<std::string>& command) {
  bool setpriv = false;
  for (const std::string& word : command) {
    if (word == kSetpriv) setpriv = true;
    if (setpriv && word.compare(0, 8, "--reuid=") == 0 && word != "--reuid=0") return true;
  }
  return false;
}

std::string CopiesForAnotherUser::Reachable(const std::string& path) {
  struct stat status;
  return InBuild(path) && lstat(path.c_str(), &status) == 0 ? TheCopies().Of(path) : path;
}

std::vector<std::string> CopiesForAnotherUser::Words(const std::vector<std::string>& command) {
  std::vector<std::string> words;
  for (const std::string& word : command) words.push_back(Reachable(word));
  return words;
}

std::vector<std::string> CopiesForAnotherUser::Environment(char** environment) {
  const std::string path = TheCopies().LibraryPath();
  std::string earlier;
  std::vector<std::string> entries;
  for (char** entry = environment; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) == 0)
      earlier = *entry + 16;
    else
      entries.push_back(*entry);
  }
  const std::string joined = path + (!path.empty() && !earlier.empty() ? ":" : "") + earlier;
  if (!joined.empty()) entries.push_back("LD_LIBRARY_PATH=" + joined);
  return entries;
}

}  // namespace test
}  // namespace tarvo
