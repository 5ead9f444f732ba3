// A program started as a user starts it from a shell: its own process, its standard streams given
// as descriptors (none given: /dev/null), its end and peak memory read as a shell and
// /usr/bin/time read them. For the tests of what only a whole process shows: signals, the standard
// streams, peak memory.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo {
namespace test {

class ChildProcess {
 public:
  // `command[0]` is the program's path. A descriptor of -1 gives the child /dev/null there. A
  // command that acts as another user runs copies of the build's programs that the user can reach
  // (CopiesForAnotherUser.h).
  explicit ChildProcess(const std::vector<std::string>& command, int in = -1, int out = -1, int err = -1);
  // Waits for the child if the test has not.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  struct End {
    int status = 0;     // as waitpid gives it
    long peakKB = 0;    // the child's peak resident memory, kB
  };
  void Signal(int signal);
  End Wait();

 private:
  pid_t fPid = -1;
  bool fWaited = false;
};

// A pipe whose ends are closed with the object; either end may be closed early.
struct Pipe {
  Pipe();
  ~Pipe();
  void CloseRead();
  void CloseWrite();
  int read = -1;
  int write = -1;
};

// Runs `body` in a copy of the test process made by fork (no new program: the test's objects are
// there), where every signal the test process ignores has its default handling, as a shell in the
// foreground gives a command. The copy then ends with status 0, or 1 when `body` throws. Answers
// its end as waitpid gives it: for what only the end of a process shows, such as a signal's.
int StatusOfForkedTest(const std::function<void()>& body);
// The same in two halves, for copies that run beside the test: the copy's process id, and its end.
pid_t StartForkedTest(const std::function<void()>& body);
int WaitForForkedTest(pid_t child);

// Writes all of `bytes` to the descriptor (waiting while a pipe is full); false on failure.
bool WriteAll(int descriptor, const std::string& bytes);

}  // namespace test
}  // namespace tarvo
