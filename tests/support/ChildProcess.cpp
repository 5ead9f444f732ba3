/*
 * Starts other programs with posix_spawn, or a copy of the test process with fork, and waits for
 * their ends by process id. A ChildProcess gets its streams, signal state and environment before
 * the program runs, then is signalled or waited for. Pipe supplies descriptors for those streams,
 * and WriteAll feeds them. The fork functions run a test body in the copy and turn its outcome
 * into an exit status.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CopiesForAnotherUser.h"

extern char** environ;

namespace tarvo {
namespace test {

ChildProcess::ChildProcess(const std::vector<std::string>& command, int in, int out, int err) {
  // A command run as another user runs copies of the build's programs that user can reach.
  const bool anotherUser = CopiesForAnotherUser::SwitchesUser(command);
  const std::vector<std::string> arguments = anotherUser ? CopiesForAnotherUser::Words(command) : command;
  // These pointers lead into the strings of `arguments`, which therefore must stay unchanged until
  // posix_spawn returns.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  std::vector<char*> envp;
  if (anotherUser) {
    // Comes after Words, which makes the copies: only then does LibraryPath know the folders to
    // put into LD_LIBRARY_PATH.
    environment = CopiesForAnotherUser::Environment(environ);
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int given[3] = {in, out, err};
  for (int stream = 0; stream < 3; ++stream) {
    if (given[stream] >= 0)
      posix_spawn_file_actions_adddup2(&actions, given[stream], stream);
    else
      posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // The child starts with the default handling of every signal, as a shell in the foreground
  // gives a command, whatever the test process was started with (nohup, a background job).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A spawned program inherits the caller's signal mask, so without an empty one a signal blocked
  // here would stay blocked there.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // posix_spawn returns the error number itself, 0 for success. The throw comes after both destroy
  // calls, and since no object then exists, the destructor never calls kill with fPid still -1,
  // which would address every process it may signal.
  const int failed =
      posix_spawn(&fPid, argv[0], &actions, &attributes, argv.data(), anotherUser ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) throw std::runtime_error("cannot start " + arguments[0]);
}

ChildProcess::~ChildProcess() {
  // Killing first keeps Wait from blocking on a child that would run on.
  if (!fWaited) {
    kill(fPid, SIGKILL);
    Wait();
  }
}

void ChildProcess::Signal(int signal) { kill(fPid, signal); }

ChildProcess::End ChildProcess::Wait() {
  End end;
  struct rusage usage = {};
  // wait4 gives the usage of this child, not the maximum over all children as getrusage would. A
  // handled signal can interrupt the wait, which then starts again.
  while (wait4(fPid, &end.status, 0, &usage) < 0 && errno == EINTR) {
  }
  fWaited = true;
  end.peakKB = usage.ru_maxrss;
  return end;
}

Pipe::Pipe() {
  int ends[2];
  // Close-on-exec keeps spare ends out of spawned programs; a write end left open in one would
  // keep the reader from ever seeing end of file. The dup2 in ChildProcess yields descriptors
  // without that flag.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  read = ends[0];
  write = ends[1];
}

Pipe::~Pipe() {
  CloseRead();
  CloseWrite();
}

void Pipe::CloseRead() {
  if (read >= 0) close(read);
  // The -1 makes a second close, or the destructor's, do nothing, as the number may by then belong
  // to another file.
  read = -1;
}

void Pipe::CloseWrite() {
  if (write >= 0) close(write);
  write = -1;
}

bool WriteAll(int descriptor, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: after 4096 of 10000 bytes, the next starts at byte 4096 with
    // 5904 left.
    done += size_t(n);
  }
  return true;
}

pid_t StartForkedTest(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action;
      // Numbers that sigaction refuses are passed over, and handlers the test process installed
      // stay. With SA_SIGINFO set, sa_handler is not the member in use, so it is not read.
      if (sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN)
        std::signal(signal, SIG_DFL);
    }
    // No exception may leave this block, or the copy would go on running the caller's test. _exit
    // skips exit handlers, static destructors and the flushing of stdio buffers inherited from the
    // test process.
    try {
      body();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  return child;
}

int WaitForForkedTest(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int StatusOfForkedTest(const std::function<void()>& body) { return WaitForForkedTest(StartForkedTest(body)); }

}  // namespace test
}  // namespace tarvo
