// NamedFiles: the files one command names, its inputs and its outputs, each walked once as it is
// named (WalkedName.h) and compared before any work starts so that an output never destroys an
// input or another output: `editor in.wav`, an OUT that is a link to IN, a chunk saved over OUT, a
// name longer than the system takes that leads to IN. Two names clash when their walks end at the
// same file: the same device and inode, or, for a file that does not exist yet, the same name in
// the same folder. A name whose walk was refused, and an empty name, are left to the code that
// opens it, which says why. The command then reads and writes each file through its walk
// (Walked), never by its name again: its inputs and outputs, the bundle it loads
// (posix/BundleCode.h), the files its script names and answers its dialogs with.
//
// "-" names a standard stream: the standard input as an input, the standard output as an output.
// It, and a name of a descriptor (/dev/stdout, /dev/fd/N: WalkedName.h), is what its descriptor
// refers to, whatever that is: an ordinary file (`render - in.wav < in.wav`, `render in.wav - >>
// in.wav`), a pipe (`cat in.wav | render - /dev/stdin`, `render in.wav - --save-chunk /dev/stdout
// | player`), a socket, a terminal or a device. Two outputs on one stream clash as two on one file
// do.
//
// The null device (/dev/null, by any name or descriptor: the character device 1:3) keeps nothing:
// an output there destroys nothing, so it clashes with no input or output and is no stream the
// program's lines must leave. `render in.wav /dev/null >/dev/null 2>&1`, OUT and both streams one
// device, renders (it used to be refused, the refusal itself going to /dev/null unseen).
//
// A bundle the command loads takes no output at any depth, whatever the output's name or links, nor
// over anything its code reads of its own where the bundle's links lead (Contents/Linux ->
// ../../lin: its library, its signed resources, its pictures, corefoundation::BundleReach). The
// files the settings name are compared as the command's own (the resource key as an input), and
// a folder of stores (the preferences, where a store is made when first written) takes no output.
//
// A picture output (an editor's or a window's PNG, a snapshot) replaces only a PNG or makes a new
// file: `editor in.wav` names the input the user meant to play, and would turn it into a picture.
// What it holds is read only when the save would replace it: a name the save refuses (another
// user's link in a sticky folder) is never opened, and one that is a stream is written through.
//
// Thread rule: a value; any thread.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "WalkedName.h"

namespace tarvo {
namespace host {

// The null device's numbers on Linux (MEM_MAJOR of <linux/major.h>, minor 3).
constexpr unsigned kNullDeviceMajor = 1;
constexpr unsigned kNullDeviceMinor = 3;

// An output that names an input or another output. what(): one line naming both, e.g.
// "OUT 'copy.wav' and IN 'in.wav' are the same file".
class FileClash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NamedFiles {
 public:
  // `role` says where the name came from ("IN", "OUT", "--save-chunk", "script line 4").
  void Input(const std::string& role, const std::string& name);
  void Output(const std::string& role, const std::string& name);
  // An output that is a PNG picture.
  void Picture(const std::string& role, const std::string& name);
  // A bundle the command loads ("--bundle", the build's own).
  void InputFolder(const std::string& role, const std::string& path);
  // A folder whose files the command may read and write by names of its own ("the preferences").
  void StoreFolder(const std::string& role, const std::string& path);
  // The walk of `name` as it was named here (a name named twice is walked once); one not named
  // here is walked now.
  std::shared_ptr<const WalkedName> Walked(const std::string& name) const;
  // The descriptors "-" stands for (by default 0 and 1, the process's standard streams), and the
  // error stream (by default 2).
  void SetStandardStreams(int input, int output, int error = 2);
  // Raises FileClash for the first output that leads to the same file (pipe, socket, device) as an
  // input or as an output named before it ("--save-chunk '/dev/stdout' and OUT (the standard
  // output) are the same pipe"; when the output is a file the shell emptied for it, as in
  // `render - - < x.wav > x.wav`, the line says so), that lies inside a bundle or leads to a file
  // its code reads ("OUT 'x' lies inside --bundle 'B', which the command reads"), that lies in a
  // folder of stores ("OUT 'P/x.prefs' lies inside the preferences 'P', whose files the command
  // reads and writes"), or for a picture output that leads to a file holding something else ("OUT
  // 'in.wav' holds no PNG picture; a picture replaces only a PNG or makes a new file").
  void Check() const;

  // Whether an output is "-" or leads to what the standard output refers to.
  bool WritesStandardOutput() const;
  // Whether an output other than "-" leads to what the error stream refers to.
  bool WritesErrorStream() const;

 private:
  struct Named {
    std::string role;
    std::string name;
    bool output;
    bool picture;
    bool folder;  // a bundle
    bool stores;  // a folder of stores
    std::shared_ptr<const WalkedName> walked;
  };
  void Add(const std::string& role, const std::string& name, bool output, bool picture, bool folder,
           bool stores = false);
  // Whether an output (other than "-", unless `dash`) leads where `descriptor` does.
  bool Reaches(int descriptor, bool dash) const;

  std::vector<Named> fNamed;
  int fStandardInput = 0;
  int fStandardOutput = 1;
  int fStandardError = 2;
};

// Where a command's own lines go once its outputs are known, so that they never mix with what it
// writes: with the standard output an output, the lines it prints there (its summary) go to the
// error stream, which the answer is then; with the error stream an output, every line goes to the
// standard output (`err` writes into `out`'s buffer from then on, for the rest of the command:
// its caller restores `err`), which the answer is. With both, FileClash: nothing is left for
// them.
std::ostream& RouteMessages(const NamedFiles& files, std::ostream& out, std::ostream& err);

// Gives a stream back the buffer it had when this was made, when this goes: for the entry point
// of a command whose lines RouteMessages may send elsewhere, which prints its last line (a
// failure's) before this goes.
class StreamKept {
 public:
  explicit StreamKept(std::ostream& stream) : fStream(stream), fBuffer(stream.rdbuf()) {}
  ~StreamKept() { fStream.rdbuf(fBuffer); }
  StreamKept(const StreamKept&) = delete;
  StreamKept& operator=(const StreamKept&) = delete;

 private:
  std::ostream& fStream;
  std::streambuf* fBuffer;
};

// When a picture output's name ends in an extension other than ".png" (`editor x.wav`), a line that
// says it is written as a PNG all the same; otherwise empty.
std::string PictureNameWarning(const std::string& name);

}  // namespace host
}  // namespace tarvo
