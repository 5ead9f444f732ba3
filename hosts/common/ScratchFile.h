// ScratchFile: a file that a host program writes only to read it back, because what fills it
// writes to nothing but a path (a window or an editor drawn as PNG). It is made empty and private
// in the temporary folder (TMPDIR when that is set and not empty, else /tmp) and removed when the
// ScratchFile goes, however the scope ends; while it exists a signal that ends the program removes
// it (SignalCleanup.h).
//
// WriteDrawnPicture is the one use of it the programs share: a picture drawn into a scratch file,
// then handed to its output whole.
//
// Thread rule: one thread at a time, the host's main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tarvo {
namespace host {

class OutputFile;
class SignalCleanup;

class ScratchFile {
 public:
  // Makes "FOLDER/STEM-XXXXXX". Raises std::runtime_error "no temporary file in 'FOLDER': reason".
  explicit ScratchFile(const std::string& stem);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return fPath; }
  // Every byte the file holds now; empty when it cannot be read.
  std::string Bytes() const;

  // The folder scratch and spool files go to: TMPDIR when set and not empty, else /tmp.
  static std::string TemporaryFolder();
  // Raises what the constructor raises when no scratch file can be made now, or one with no room
  // for kPictureRoom bytes ("no temporary file in 'FOLDER': No space left on device"): one is made,
  // the room reserved in it, and removed at once. For a check before any work that will need one.
  static void CheckFolder();
  // The room a picture is drawn in: a window's PNG (the editor's, 760 x 548, takes some 75 KB;
  // this holds the raw pixels of a window of 1024 x 1024).
  static constexpr long kPictureRoom = 4L << 20;

 private:
  std::string fPath;
  std::unique_ptr<SignalCleanup> fCleanup;  // removes the file should a signal end the program
};

// Runs `draw` with the path of a scratch file, and writes what it drew to `output` and commits it.
// Raises std::runtime_error "cannot write 'NAME': reason" when there is no scratch file, or when
// `draw` answers false or draws nothing ("the window could not be drawn"); what `draw` raises passes
// on. The scratch file is gone either way, and `output` is left uncommitted on any failure.
void WriteDrawnPicture(OutputFile& output, const std::function<bool(const std::string& path)>& draw);

}  // namespace host
}  // namespace tarvo
