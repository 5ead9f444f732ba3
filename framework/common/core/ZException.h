// ZException: the one exception type of the framework and the product. It carries a code (see
// the table below), a message for the user and the raising statement's file and line.
//
//   -1  general failure (bad or missing input, wrong type, unknown name, failed platform call)
//   -2  operation not implemented by this class ("Implement ...")
//    0  misuse of a file or audio-data interface
//    2  a DSP object or sample buffer cannot be made
//    4  an XML resource does not begin with the XML declaration
//    5  an XML resource's signature does not verify
//    7  the user cancelled an offline render
//
// Raised by value, caught by reference. Entry points from the host or the platform catch it,
// call Report and carry on.
#pragma once

#include "ZString.h"

namespace tarvo {

class ZException {
 public:
  ZException(int code, const ZString& message, const ZString& file, int line);
  virtual ~ZException();

  // Shows a non-fatal stop alert "An exception has occurred" with the message and the code.
  virtual void Report();

  int GetCode() const { return code; }
  const ZString& GetMessage() const { return message; }
  const ZString& GetFile() const { return file; }
  int GetLine() const { return line; }

  // The explanation text that Report shows, bounded to the report buffer (4095 bytes and a NUL).
  std::string FormatReport() const;

 private:
  int code;
  ZString message;
  ZString file;
  int line;
};

}  // namespace tarvo

// Raises a ZException from the current source line.
#define ZTHROW(code, message) throw ::tarvo::ZException((code), ::tarvo::ZString(message), ::tarvo::ZString(__FILE__), __LINE__)
