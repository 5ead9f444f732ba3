// tarvo-peak-memory REPORT PROGRAM [ARGUMENT ...]: runs the program as a child of this small
// process and writes its peak resident memory in kB to REPORT; ends with the program's status.
//
// Why a process of its own: Linux counts into a process's peak the memory of the process it was
// forked or spawned from, up to its exec; a test program (with the address sanitizer's shadow
// memory) would dwarf what is measured. Forked from this small process, the program's peak is its
// own, as /usr/bin/time reports it.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tarvo-peak-memory REPORT PROGRAM [ARGUMENT ...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (wait4(child, &status, 0, &usage) < 0) return 1;
  if (std::FILE* report = std::fopen(argv[1], "w")) {
    std::fprintf(report, "%ld\n", usage.ru_maxrss);
    std::fclose(report);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
