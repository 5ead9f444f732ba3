// OutputFile: a file that a host program makes (a render's audio, a saved chunk, a table of
// readings), found and checked before the work that fills it starts, so that an output that
// cannot be written fails at once, and written through the framework's safe save (ZSafeSave.h),
// the one the plug-in's presets go through, so that nothing but an ordinary file is replaced.
// The name is walked once (WalkedName.h; a command's NamedFiles walks each of its names when it
// names it), and everything the output does is done through that walk: the name is never walked
// or opened by its path again.
//
// What the name leads to decides how it is written:
//   "-"                     standard output (the stream the program was given), written through
//                           as the bytes come
//   a descriptor's name     /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N or a name of
//                           the user's that leads to one (WalkedName.h): written through that
//                           descriptor (a copy of it) as the bytes come, as "-" is, whatever it
//                           refers to (a file, a pipe, a terminal, a file without a name); never
//                           replaced. Another user's link to one in a folder others may write to
//                           is refused, as such a link to a file is
//   a symbolic link         followed to its end: the target is written, the link stays
//   an ordinary file, or nothing yet
//                           replaced whole: the bytes go to a new file of this output's own in the
//                           target's folder, which takes the target's place at Commit; an existing
//                           file keeps its mode, ACL and extended attributes (and its owner and
//                           group where the program may set them; its other names, hard links,
//                           keep the earlier bytes), and what the save refuses is refused here,
//                           before anything is written: a file the program may not write, a mount
//                           point, an append-only or immutable file or folder, another user's file,
//                           FIFO or link in a folder others may write to (/tmp), a name
//                           whose folder takes no new file (the message names the folder)
//   a FIFO, a character device
//                           written through in place as the bytes come: opened now (a FIFO waits
//                           for its reader), through the folder the walk found it in, never
//                           through a link
//   anything else           refused (a folder, a block device, a socket)
//
// A replaced file's bytes reach the target only at Commit, so a program that fails half-way, or
// that a signal ends, leaves it as it was; the new file goes with an OutputFile destroyed without
// Commit, with a signal the program took (SignalCleanup.h), or else at the next save of the name.
// A stream holds nothing: its bytes go out as they come, in constant memory, and what went out
// before a failure stays out (the whole-or-nothing promise is a file's only). Failures raise
// std::runtime_error "cannot write 'NAME': reason", NAME as the user gave it.
//
// Thread rule: one thread at a time; message side only, never the audio thread.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace tarvo {
class ZSafeSave;
}

namespace tarvo {
namespace host {

class SignalCleanup;
class WalkedName;

class OutputFile {
 public:
  // Opens what the walk of `name` found, to write it. `standardOutput` is what "-" names.
  OutputFile(const std::string& given, std::shared_ptr<const WalkedName> name, std::ostream& standardOutput);
  // The same for a name walked here.
  OutputFile(const std::string& name, std::ostream& standardOutput);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Name() const { return fName; }
  bool IsStandardOutput() const { return fKind == kStandardOutput; }
  // Written through: no seeking, and the bytes come only through Write.
  bool IsStream() const { return fKind != kReplaced; }
  // Whether the bytes reach the program's standard output (descriptor 1): "-", or a name that
  // leads to the very file, pipe, terminal or device it is (/dev/stdout). A program's own lines
  // then go elsewhere.
  bool IsOnStandardOutput() const { return fKind == kStandardOutput || fOnStandardOutput; }
  // A replaced target's new file, open for writing and seeking; -1 for a stream.
  int Descriptor() const { return fDescriptor; }

  // Appends bytes: to the new file, or through to the stream.
  void Write(const void* bytes, size_t count);
  // Makes the output appear whole: the new file is flushed to the disk and takes the target's
  // place; a stream is flushed (a FIFO or device closed).
  void Commit();

 private:
  enum Kind { kStandardOutput, kReplaced, kWrittenThrough, kDescriptor };

  // Takes the descriptor `name` stands for, when it stands for one; false otherwise.
  bool OpenNamedDescriptor(const WalkedName& name);
  // Begins the save of the file the walk found.
  void OpenSaved(const WalkedName& name);

  std::runtime_error Failure(const std::string& reason) const;

  std::string fName;                          // as the user gave it
  std::unique_ptr<SignalCleanup> fCleanup;    // the new file, should a signal end the program
  std::unique_ptr<ZSafeSave> fSave;           // the file's save; null for the standard output
                                              // and a descriptor
  Kind fKind = kReplaced;
  int fDescriptor = -1;              // the new file, the FIFO or device, or the descriptor's copy; owned
  bool fOnStandardOutput = false;    // the FIFO, device or descriptor reaches what descriptor 1 does
  std::ostream* fStandardOutput;
};

// Why an OutputFile of `name` would be refused, in its words ("there is no folder 'x'", "descriptor
// 7 is not open"); empty when it would not be. A file of a script's save dialog is saved by the
// same safe save.
std::string Unwritable(const WalkedName& name);
// The same for a name walked here.
std::string Unwritable(const std::string& name);
// Raises what an OutputFile of `name` would raise when the save refuses it ("cannot write 'NAME':
// reason"), opening nothing and leaving nothing: for a check before any work, the reading of an
// input included. Nothing for "-".
void CheckWritable(const std::string& given, const std::shared_ptr<const WalkedName>& name);

}  // namespace host
}  // namespace tarvo
