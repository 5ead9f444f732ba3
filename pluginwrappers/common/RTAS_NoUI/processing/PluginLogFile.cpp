#include "PluginLogFile.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <unistd.h>

#include "posix/FileReplacement.h"
#include "posix/PathWalk.h"

namespace {

// The descriptor lines go through, -1 for none.
std::atomic<int> gDescriptor{-1};
std::mutex gOpenLock;  // guards Opened(); taken by Use alone

// Every descriptor opened, by the name it was opened for (-1: refused), closed when the plug-in is
// unloaded: no line is written from then on.
struct OpenedFiles {
  std::map<std::string, int> byName;
  ~OpenedFiles() {
    gDescriptor.store(-1);
    for (const auto& opened : byName)
      if (opened.second >= 0) close(opened.second);
  }
};

std::map<std::string, int>& Opened() {
  static OpenedFiles opened;
  return opened.byName;
}

// Why the append to the walk `end` of a log's name was refused, in the walk's words where the
// walk refused it.
std::string WhyNot(const posix::PathEnd& end, const posix::ReplaceFailure& failure) {
  if (end.kind == posix::PathKind::kRefused) return posix::Unreached(end);
  switch (failure.error) {
    case posix::ReplaceError::kFolder:
      return "it is a folder";
    case posix::ReplaceError::kNotAFile:
    case posix::ReplaceError::kProcessLink:
      return "it is neither a file, a FIFO nor a device";
    case posix::ReplaceError::kPlantedFile:
      return "the file is another user's, in a sticky folder that others may write to; it is not written";
    case posix::ReplaceError::kPlantedFifo:
      return "the FIFO is another user's, in a sticky folder that others may write to; it is not written";
    default:
      return posix::Reason(failure.number);
  }
}

int Open(const std::string& name) {
  const posix::PathEnd end = posix::WalkPath(name);
  posix::ReplaceFailure failure;
  const int opened = posix::OpenToAppend(end, 0666, &failure);
  if (opened < 0)
    std::fprintf(stderr, "Cantorel: the log file '%s' takes no lines: %s\n", name.c_str(), WhyNot(end, failure).c_str());
  return opened;
}

}  // namespace

void PluginLogFile::Use(const char* name) {
  if (!name || !*name) {
    gDescriptor.store(-1);
    return;
  }
  std::lock_guard<std::mutex> guard(gOpenLock);
  auto found = Opened().find(name);
  if (found == Opened().end()) found = Opened().emplace(name, Open(name)).first;
  gDescriptor.store(found->second);
}

void PluginLogFile::Append(const std::string& log, const std::string& text) {
  const int descriptor = gDescriptor.load();
  if (descriptor < 0) return;
  std::string line = log + ": " + text;
  if (line.back() != '\n') line += '\n';
  // One write for the line, so that lines of several threads do not mix; one the descriptor
  // cannot take now is dropped.
  (void)!write(descriptor, line.data(), line.size());
}
