#include "ZException.h"

#include <cstdio>
#include <vector>

#include "ZAppServices.h"

namespace tarvo {

namespace {
const size_t kReportBufferSize = 4096;
const char kReportFormat[] =
    "%s\nCode %d. You should close the plugin and remove it from any inserts before trying to use it again";
}  // namespace

ZException::ZException(int code, const ZString& message, const ZString& file, int line)
    : code(code), message(message), file(file), line(line) {}

ZException::~ZException() = default;

std::string ZException::FormatReport() const {
  // A message without a Mac OS Roman form (or a null one) leaves its place empty.
  std::vector<char> text(size_t(message.GetCStringSize()) + 1, '\0');
  if (message.GetCStringSize() == 0 || !message.GetCString(text.data())) text[0] = '\0';
  char report[kReportBufferSize];
  // A message too long for the buffer is cut: snprintf writes at most 4095 bytes and a NUL.
  std::snprintf(report, sizeof report, kReportFormat, text.data(), code);
  return report;
}

void ZException::Report() {
  ZAppServices::Alert(3, false, ZString("An exception has occurred"), ZString(FormatReport()));
}

}  // namespace tarvo
