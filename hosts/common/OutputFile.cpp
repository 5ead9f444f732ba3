#include "OutputFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DescriptorName.h"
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

// The line as it is: the programs print it through PrintableText, which shows a line feed in a name
// as "\x0A", as it shows every other control character.
std::runtime_error WriteFailure(const std::string& name, const std::string& reason) {
  return std::runtime_error("cannot write '" + name + "': " + reason);
}

std::string MessageOf(const ZException& e) {
  return e.GetMessage().GetCFString() ? InLine(__CFStringToUTF8(e.GetMessage().GetCFString())) : std::string();
}

}  // namespace

std::string Unwritable(const std::string& name) {
  if (name.empty()) return "no file is named";
  const int named = NamedDescriptor(name);
  if (named >= 0) return DescriptorUnwritable(named);
  return InLine(ZSafeSave::Refusal(name));
}

void CheckWritable(const std::string& name) {
  if (name == "-") return;
  const std::string reason = Unwritable(name);
  if (!reason.empty()) throw WriteFailure(name, reason);
}

OutputFile::OutputFile(const std::string& name, std::ostream& standardOutput)
    : fName(name), fStandardOutput(&standardOutput) {
  if (name == "-") {
    fKind = kStandardOutput;
    return;
  }
  if (name.empty()) throw Failure("no file is named");
  if (OpenNamedDescriptor(NamedDescriptor(name))) return;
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
  struct stat written, standard;
  fOnStandardOutput = fKind == kWrittenThrough && fstat(fDescriptor, &written) == 0 &&
                      fstat(STDOUT_FILENO, &standard) == 0 && written.st_dev == standard.st_dev &&
                      written.st_ino == standard.st_ino && written.st_rdev == standard.st_rdev;
}

bool OutputFile::OpenNamedDescriptor(int named) {
  if (named < 0) return false;
  const std::string reason = DescriptorUnwritable(named);
  if (!reason.empty()) throw Failure(reason);
  fDescriptor = fcntl(named, F_DUPFD_CLOEXEC, 0);
  if (fDescriptor < 0) throw Failure(std::strerror(errno));
  fKind = kDescriptor;
  fOnStandardOutput = SameFile(fDescriptor, STDOUT_FILENO);
  return true;
}

OutputFile::~OutputFile() {
  if (fDescriptor >= 0) close(fDescriptor);
}

std::runtime_error OutputFile::Failure(const std::string& reason) const { return WriteFailure(fName, reason); }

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
  if (!fSave) return;
  try {
    fSave->Commit();
  } catch (const ZException& e) {
    throw Failure(MessageOf(e));
  }
}

}  // namespace host
}  // namespace tarvo
