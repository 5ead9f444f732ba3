// tarvo-artwork <picture folder> <contact sheet>: draws every picture of the artwork table into the
// folder and the contact sheet beside it, each written whole through the walk of its name, as the
// programs' outputs are (Artwork.h). Exit status 1 when something cannot be written.
#include <cstdio>
#include <cstring>
#include <string>

#include "Artwork.h"

namespace {
const char* const kUsage =
    "usage: tarvo-artwork <picture folder> <contact sheet.png>\n"
    "Draws every picture that the resources name into the folder, as PNG, and a contact sheet of\n"
    "them all. Status 1 when something cannot be written or the command line is bad.\n";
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
  if (!tarvo::artwork::WriteAll(argv[1], &failed) || !tarvo::artwork::WriteContactSheet(argv[2], &failed)) {
    std::fprintf(stderr, "tarvo-artwork: %s\n", failed.c_str());
    return 1;
  }
  return 0;
}
