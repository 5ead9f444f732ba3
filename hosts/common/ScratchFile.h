// ScratchFile: a file that a host program writes only to read it back, because what fills it
// writes to nothing but a path (a window or an editor drawn as PNG). It is made empty and private
// in the temporary folder (TMPDIR when that is set and not empty, else /tmp), whose name is walked
// once (posix/PathWalk.h: another user's link planted on the way is refused, "no temporary file in
// 'FOLDER': the symbolic link ..."), and made through the walk's descriptor of it: with no name
// at all where the file system makes such files (O_TMPFILE), so that it is written through the
// name of its descriptor (/proc/self/fd/N) and goes with its last descriptor, whatever ends the
// program, and leaves nothing in a folder that lets no file go again (an append-only one).
// Elsewhere it is a named file that is removed when the ScratchFile goes, however the scope ends,
// or by a signal that ends the program (SignalCleanup.h); such a file is not made in an
// append-only folder, where it could not go again: that is refused.
//
// WriteDrawnPicture is the one use of it the programs share: a picture drawn into a scratch file,
// then handed to its output whole. Nameless is the other kind of scratch file: one that a program
// writes and reads through its descriptor alone (a piped input copied so that it can seek).
//
// Thread rule: one thread at a time, the host's main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "posix/PathWalk.h"

namespace tarvo {
namespace host {

class OutputFile;
class SignalCleanup;

class ScratchFile {
 public:
  // Makes the file: without a name, or as "FOLDER/STEM-XXXXXX". Raises std::runtime_error "no
  // temporary file in 'FOLDER': reason".
  explicit ScratchFile(const std::string& stem);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The name to write the file by: its descriptor's, or its own.
  const std::string& Path() const { return fPath; }
  // Every byte the file holds now; empty when it cannot be read.
  std::string Bytes() const;

  // The folder scratch and spool files go to: TMPDIR when set and not empty, else /tmp.
  static std::string TemporaryFolder();
  // Raises what the constructor raises when no scratch file can be made now, or one with no room
  // for kPictureRoom bytes ("no temporary file in 'FOLDER': No space left on device"): one is made,
  // the room reserved in it, and it goes at once. For a check before any work that will need one.
  static void CheckFolder();
  // The room a picture is drawn in: a window's PNG (the editor's, 760 x 548, takes some 75 KB;
  // this holds the raw pixels of a window of 1024 x 1024).
  static constexpr long kPictureRoom = 4L << 20;

  // A new empty file in the temporary folder that no name leads to, open for reading and writing
  // (close-on-exec), owned by the caller: made without a name, or named "STEM-XXXXXX" and its name
  // removed at once. Raises what the constructor raises.
  static int Nameless(const std::string& stem);

 private:
  int fDescriptor = -1;                      // the file, open for reading and writing
  std::string fPath;
  posix::Descriptor fFolder;                 // a named file's folder, where its name is removed at
  std::string fName;                         // the end; none for a file without a name
  std::unique_ptr<SignalCleanup> fCleanup;   // removes a named file should a signal end the program
};

// Runs `draw` with the path of a scratch file, and writes what it drew to `output` and commits it.
// Raises std::runtime_error "cannot write 'NAME': reason" when there is no scratch file, or when
// `draw` answers false or draws nothing ("the window could not be drawn"); what `draw` raises passes
// on. The scratch file is gone either way, and `output` is left uncommitted on any failure.
void WriteDrawnPicture(OutputFile& output, const std::function<bool(const std::string& path)>& draw);

}  // namespace host
}  // namespace tarvo
