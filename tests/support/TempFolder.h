// A fresh folder for a test, removed with everything in it when the test ends. While it exists
// TMPDIR names it, so temporary files made through the platform land in it too.
#pragma once

#include <boost/shared_ptr.hpp>
#include <set>
#include <string>

namespace tarvo {

class ZFile;

namespace test {

// A ZFile (closed) naming the path.
boost::shared_ptr<ZFile> FileAt(const std::string& path);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path; }
  // The path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  // Writes (replacing) a file inside the folder and answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole contents of a file; empty when it cannot be read.
  static std::string Read(const std::string& path);
  static bool Exists(const std::string& path);
  // The names in a folder, without "." and ".."; empty when it cannot be read.
  static std::set<std::string> Entries(const std::string& folder);
  // Removes a folder and everything in it.
  static void RemoveAll(const std::string& path);

 private:
  std::string path;
  std::string savedTmpdir;
  bool hadTmpdir;
};

// A folder as a file dialog answers it: walked once (posix/PathWalk.h), and named by the system's
// link to the descriptor that walk holds (/proc/self/fd/N) for as long as the object lives.
class WalkedFolder {
 public:
  explicit WalkedFolder(const std::string& path);
  ~WalkedFolder();
  WalkedFolder(const WalkedFolder&) = delete;
  WalkedFolder& operator=(const WalkedFolder&) = delete;

  const std::string& Path() const { return link; }
  // The path of a name inside the folder, through the link.
  std::string operator/(const std::string& name) const { return link + "/" + name; }

 private:
  int descriptor;
  std::string link;
};

}  // namespace test
}  // namespace tarvo
