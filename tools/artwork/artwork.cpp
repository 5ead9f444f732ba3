// tarvo-artwork <picture folder> <contact sheet>: draws every picture of the artwork table into the
// folder and the contact sheet beside it, each written whole through the walk of its name, as the
// programs' outputs are (Artwork.h). Exit status 1 when something cannot be written; 2, before
// anything is written, when the contact sheet is one of the pictures, however it is named.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Artwork.h"
#include "PrintableText.h"

namespace {

using tarvo::host::Say;

const char* const kUsage =
    "usage: tarvo-artwork <picture folder> <contact sheet.png>\n"
    "Draws every picture that the resources name into the folder, as PNG, and a contact sheet of\n"
    "them all. Status 1 when something cannot be written or the command line is bad, 2 when the\n"
    "contact sheet is one of the pictures (nothing is written then).\n";

// Each message line starts with the program's name: a folder's or picture's name may hold bytes
// that a terminal would take for controls (tarvo::host::Say).
const char kProgram[] = "tarvo-artwork: ";
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::string failed;
  tarvo::artwork::PictureFolder pictures;
  if (!tarvo::artwork::WalkPictures(argv[1], &pictures, &failed)) {
    Say(std::cerr, kProgram, failed);
    return 1;
  }
  const posix::PathEnd sheet = posix::WalkPath(argv[2]);
  const std::string clash = tarvo::artwork::SheetClash(pictures, argv[2], sheet);
  if (!clash.empty()) {
    Say(std::cerr, kProgram, clash);
    return 2;
  }
  if (!tarvo::artwork::WritePictures(pictures, &failed) ||
      !tarvo::artwork::WriteContactSheet(sheet, argv[2], &failed)) {
    Say(std::cerr, kProgram, failed);
    return 1;
  }
  return 0;
}
