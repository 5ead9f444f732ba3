// NamedFiles: the files one command names, its inputs and its outputs, compared before any work
// starts so that an output never destroys an input or another output: `editor in.wav`, an OUT
// that is a link to IN, a chunk saved over OUT. Two names clash when they lead to the same file:
// the same device and inode once links are followed, or, for a file that does not exist yet, the
// same place in the same folder. An empty name is left to the code that opens it.
//
// "-" names a standard stream: the standard input as an input, the standard output as an output.
// A stream that is an ordinary file is that file (`render - in.wav < in.wav`, `render in.wav - >>
// in.wav`); a pipe, a terminal or a device clashes with nothing, and two outputs on the standard
// output are left to the program, which refuses them itself.
//
// A folder read as a whole (a bundle the command loads: its library, its signed resources, its
// pictures) takes no output at any depth, whatever the output's name or links.
//
// A picture output (an editor's or a window's PNG, a snapshot) replaces only a PNG or makes a new
// file: `editor in.wav` names the input the user meant to play, and would turn it into a picture.
//
// Thread rule: a value; any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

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
  // A folder the command reads whole ("--bundle", the bundle it loads).
  void InputFolder(const std::string& role, const std::string& path);
  // The descriptors "-" stands for (by default 0 and 1, the process's standard streams).
  void SetStandardStreams(int input, int output);
  // Raises FileClash for the first output that leads to the same file as an input or as an
  // output named before it, that lies inside an input folder ("OUT 'x' lies inside --bundle 'B',
  // which the command reads"), or for a picture output that leads to a file holding something
  // else ("OUT 'in.wav' holds no PNG picture; a picture replaces only a PNG or makes a new file").
  void Check() const;

 private:
  struct Named {
    std::string role;
    std::string name;
    bool output;
    bool picture;
    bool folder;
  };
  std::vector<Named> fNamed;
  int fStandardInput = 0;
  int fStandardOutput = 1;
};

// When a picture output's name ends in an extension other than ".png" (`editor x.wav`), a line that
// says it is written as a PNG all the same; otherwise empty.
std::string PictureNameWarning(const std::string& name);

}  // namespace host
}  // namespace tarvo
