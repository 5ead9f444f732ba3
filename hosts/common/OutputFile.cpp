#include "OutputFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "ZException.h"
#include "SignalCleanup.h"
#include "ZSafeSave.h"
#include "corefoundation/CFString.h"

namespace tarvo {
namespace host {
namespace {

// Writes all of the bytes to a descriptor; answers an empty string or the reason for failure.
std::string WriteAll(int descriptor, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t n = ::write(descriptor, bytes + done, count - done);
    if (n >= 0)
      done += size_t(n);
    else if (errno != EINTR)
      return std::strerror(errno);
  }
  return std::string();
}

// The safe save's sentence as the rest of a program's line: "A folder has that name." as "a folder
// has that name" (a word in capitals, "FIFO", keeps them).
std::string InLine(std::string sentence) {
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  if (sentence.size() > 1 && (sentence[1] == ' ' || std::islower(static_cast<unsigned char>(sentence[1]))))
    sentence[0] = char(std::tolower(static_cast<unsigned char>(sentence[0])));
  return sentence;
}

std::string MessageOf(const ZException& e) {
  return e.GetMessage().GetCFString() ? InLine(__CFStringToUTF8(e.GetMessage().GetCFString())) : std::string();
}

}  // namespace

std::string Unwritable(const std::string& name) {
  if (name.empty()) return "no file is named";
  return InLine(ZSafeSave::Refusal(name));
}

OutputFile::OutputFile(const std::string& name, std::ostream& standardOutput)
    : fName(name), fStandardOutput(&standardOutput) {
  if (name == "-") {
    fKind = kStandardOutput;
    return;
  }
  if (name.empty()) throw Failure("no file is named");
  try {
    fSave.reset(new ZSafeSave(name));
  } catch (const ZException& e) {
    throw Failure(MessageOf(e));
  }
  fKind = fSave->WritesInPlace() ? kWrittenThrough : kReplaced;
  if (fKind == kReplaced) {
    fCleanup.reset(new SignalCleanup(fSave->WritePath()));
    // The new file as the save made it, never opened again by its name.
    fDescriptor = fcntl(fSave->Descriptor(), F_DUPFD_CLOEXEC, 0);
  } else {
    do
      fDescriptor = open(fSave->WritePath().c_str(), O_WRONLY | O_CLOEXEC);
    while (fDescriptor < 0 && errno == EINTR);
  }
  if (fDescriptor < 0) throw Failure(std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (fDescriptor >= 0) close(fDescriptor);
}

std::runtime_error OutputFile::Failure(const std::string& reason) const {
  std::string line = "cannot write '" + fName + "': " + reason;
  for (char& c : line)
    if (c == '\n') c = ' ';
  return std::runtime_error(line);
}

void OutputFile::Write(const void* bytes, size_t count) {
  const char* data = static_cast<const char*>(bytes);
  if (fKind == kStandardOutput) {
    fStandardOutput->write(data, std::streamsize(count));
    if (!*fStandardOutput) throw Failure("the standard output did not take it");
    return;
  }
  if (fDescriptor < 0) throw Failure("it is already complete");
  const std::string reason = WriteAll(fDescriptor, data, count);
  if (!reason.empty()) throw Failure(reason);
}

void OutputFile::Commit() {
  if (fKind == kStandardOutput) {
    fStandardOutput->flush();
    if (!*fStandardOutput) throw Failure("the standard output did not take it");
    return;
  }
  const int descriptor = fDescriptor;
  fDescriptor = -1;
  if (descriptor >= 0 && close(descriptor) != 0) throw Failure(std::strerror(errno));
  try {
    fSave->Commit();
  } catch (const ZException& e) {
    throw Failure(MessageOf(e));
  }
}

}  // namespace host
}  // namespace tarvo
