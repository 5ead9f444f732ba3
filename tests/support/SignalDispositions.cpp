/*
 * Takes a snapshot of what the process does with each signal, puts each entry into words, and
 * compares two snapshots by those words. A host's mix of dispositions can be set first, so that a
 * guest's changes show between the two snapshots. Entry n belongs to signal n, so entry 0 stays
 * unused.
 */
#include "SignalDispositions.h"

#include <cstdio>
#include <cstring>

namespace tarvo {
namespace test {

namespace {

// The flags a program chooses (the C library adds SA_RESTORER of its own to any action it sets).
const int kChosenFlags = SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_SIGINFO | SA_NOCLDSTOP | SA_NOCLDWAIT;

// The words are the whole comparison: a default or ignored signal is described by that alone, so
// its flags and mask do not count as a difference.
std::string Describe(const struct sigaction& action) {
  char text[160];
  const void* handler = (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<const void*>(action.sa_sigaction)
                                                       : reinterpret_cast<const void*>(action.sa_handler);
  std::string mask;
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&action.sa_mask, signal) == 1) mask += " " + std::to_string(signal);
  std::snprintf(text, sizeof text, "handler %p flags %#x mask {%s }", action.sa_handler == SIG_DFL ? nullptr : handler,
                unsigned(action.sa_flags & kChosenFlags), mask.c_str());
  return action.sa_handler == SIG_DFL ? "default" : action.sa_handler == SIG_IGN ? "ignored" : text;
}

}  // namespace

void TakeDispositions(SignalDispositions* dispositions) {
  for (int signal = 1; signal < NSIG; ++signal) {
    // sigaction fails for numbers the C library reserves; their zeroed entries then read the same
    // in both snapshots.
    std::memset(&dispositions->of[signal], 0, sizeof dispositions->of[signal]);
    sigaction(signal, nullptr, &dispositions->of[signal]);
  }
}

std::string FirstDifference(const SignalDispositions& before, const SignalDispositions& after) {
  for (int signal = 1; signal < NSIG; ++signal) {
    const std::string was = Describe(before.of[signal]), is = Describe(after.of[signal]);
    if (was != is) return "signal " + std::to_string(signal) + ": " + was + ", now " + is;
  }
  return std::string();
}

void SetHostDispositions(void (*handler)(int)) {
  const int flagSets[] = {SA_RESTART, SA_RESTART | SA_ONSTACK, SA_NODEFER, 0};
  int turn = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    // Those a program cannot change, those of faults (the sanitizers' own), and those the tests'
    // own children and timers use stay as they are.
    if (signal == SIGKILL || signal == SIGSTOP || signal == SIGSEGV || signal == SIGBUS || signal == SIGILL ||
        signal == SIGFPE || signal == SIGTRAP || signal == SIGABRT || signal == SIGCHLD || signal == SIGSYS ||
        (signal > SIGSYS && signal < SIGRTMIN))
      continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // The counter moves only for signals that get this far, and is already raised when the flags
    // are picked: turns 0, 3, 6 and 9 compute 1/3, 4/3, 7/3 and 10/3, giving flag sets 0, 1, 2 and
    // 3.
    switch (turn++ % 3) {
      case 0:
        action.sa_handler = handler;
        action.sa_flags = flagSets[(turn / 3) % 4];
        // A mask that is not empty, so that losing it shows in the description.
        sigaddset(&action.sa_mask, SIGUSR2);
        break;
      case 1:
        action.sa_handler = SIG_IGN;
        break;
      default:
        action.sa_handler = SIG_DFL;
        break;
    }
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace test
}  // namespace tarvo
