// What a process does with each signal (its handler or SIG_DFL or SIG_IGN, the flags a program
// chooses and the mask), taken whole, also from a signal handler: for the tests that a guest in a
// process, a plug-in, leaves every signal as its host set it.
#pragma once

#include <csignal>
#include <string>

namespace tarvo {
namespace test {

struct SignalDispositions {
  struct sigaction of[NSIG];
};

// Every signal's disposition now; only sigaction, so a signal handler may call it.
void TakeDispositions(SignalDispositions* dispositions);
// The first signal whose disposition differs, described ("SIGHUP: handler 0x... flags 0x... now
// SIG_DFL ..."); empty when none does.
std::string FirstDifference(const SignalDispositions& before, const SignalDispositions& after);

// Sets a host's choice on the signals that end a process: handled with one of a few flag sets,
// ignored, or left at the default, by turns. `handler` is the host's handler.
void SetHostDispositions(void (*handler)(int));

}  // namespace test
}  // namespace tarvo
