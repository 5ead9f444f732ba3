#include "OutputFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SignalCleanup.h"
#include "WalkedName.h"
#include "ZException.h"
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

std::string Unwritable(const WalkedName& name) {
  if (name.Given().empty()) return "no file is named";
  if (name.NamedDescriptor() >= 0) return name.DescriptorUnusable(O_WRONLY);
  return InLine(ZSafeSave::Refusal(name.Given(), name.End()));
}

std::string Unwritable(const std::string& name) { return Unwritable(WalkedName(name)); }

void CheckWritable(const std::string& given, const std::shared_ptr<const WalkedName>& name) {
  if (given == "-") return;
  const std::string reason = Unwritable(*name);
  if (!reason.empty()) throw WriteFailure(given, reason);
}

OutputFile::OutputFile(const std::string& name, std::ostream& standardOutput)
    : OutputFile(name, std::make_shared<const WalkedName>(name), standardOutput) {}

OutputFile::OutputFile(const std::string& given, std::shared_ptr<const WalkedName> name,
                       std::ostream& standardOutput)
    : fName(given), fStandardOutput(&standardOutput) {
  if (given == "-") {
    fKind = kStandardOutput;
    return;
  }
  if (given.empty()) throw Failure("no file is named");
  if (!OpenNamedDescriptor(*name)) OpenSaved(*name);
}

bool OutputFile::OpenNamedDescriptor(const WalkedName& name) {
  if (name.NamedDescriptor() < 0) return false;
  std::string reason;
  fDescriptor = name.CopyDescriptor(O_WRONLY, &reason);
  if (fDescriptor < 0) throw Failure(reason);
  fKind = kDescriptor;
  fOnStandardOutput = posix::SameFile(fDescriptor, STDOUT_FILENO);
  return true;
}

void OutputFile::OpenSaved(const WalkedName& name) {
  try {
    fSave.reset(new ZSafeSave(name.Given(), name.End()));
  } catch (const ZException& e) {
    throw Failure(MessageOf(e));
  }
  fKind = fSave->WritesInPlace() ? kWrittenThrough : kReplaced;
  if (fKind == kReplaced) {
    fCleanup.reset(new SignalCleanup(fSave->Folder(), fSave->NewName()));
    // The new file as the save made it, never opened again by its name.
    fDescriptor = fcntl(fSave->Descriptor(), F_DUPFD_CLOEXEC, 0);
  } else {
    fDescriptor = fSave->OpenInPlace(O_WRONLY);
  }
  if (fDescriptor < 0) throw Failure(posix::Reason(errno));
  fOnStandardOutput = fKind == kWrittenThrough && posix::SameFile(fDescriptor, STDOUT_FILENO);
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
