// tarvo-signxml PRIVATE_KEY IN OUT: signs the XML resource IN into OUT (see kUsage).
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "SignalCleanup.h"
#include "NamedFiles.h"
#include "OutputFile.h"
#include "PrintableText.h"
#include "ResourceSigner.h"
#include "WalkedName.h"
#include "ZXMLDocument.h"
#include "posix/PathWalk.h"

namespace {

const char* const kUsage =
    "usage: tarvo-signxml PRIVATE_KEY IN OUT\n"
    "Signs the XML resource IN with the RSA private key in the PEM file PRIVATE_KEY and writes it\n"
    "to OUT: any signature element IN holds is replaced by one over the text before it, which the\n"
    "programs verify with the public key. OUT is written whole or not at all (\"-\" is the standard\n"
    "output), its folder made when it is missing (and taken away again when the command fails); it\n"
    "may be neither the key nor IN. Status 1 when a file cannot be read, signed or written, 2 for a\n"
    "bad command line.\n";

// Names the command's files in `files`, each walked as it is now (NamedFiles.h). False, with the
// clash told, when OUT clashes with another.
bool NamedApart(const std::string& key, const std::string& in, const std::string& out, tarvo::host::NamedFiles* files) {
  *files = tarvo::host::NamedFiles();
  files->Input("PRIVATE_KEY", key);
  files->Input("IN", in);
  files->Output("OUT", out);
  try {
    files->Check();
  } catch (const tarvo::host::FileClash& clash) {
    tarvo::host::Say(std::cerr, "tarvo-signxml: ", clash.what());
    return false;
  }
  return true;
}

// A private key is a few lines of PEM text; a resource holds no more than the programs read of one.
const size_t kMostKeyBytes = 64 * 1024;
const size_t kMostResourceBytes = size_t(tarvo::ZXMLDocument::kMaxOutsideText);

// The whole of what the walk of a name found, read through it; throws std::runtime_error "cannot
// read NAME: reason".
std::string ReadThrough(const tarvo::host::WalkedName& name, size_t most) {
  std::string text, reason;
  const posix::Descriptor file(name.OpenForReading(&reason));
  if (!file || !posix::ReadAll(file.Get(), most, &text, &reason))
    throw std::runtime_error("cannot read " + name.Given() + ": " + reason);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  if (argc != 4) {
    std::cerr << kUsage;
    return 2;
  }
  tarvo::host::SignalCleanup::InstallForProcess();
  const std::string key = argv[1], in = argv[2], out = argv[3];
  tarvo::host::NamedFiles files;
  if (!NamedApart(key, in, out, &files)) return 2;
  // OUT's folder is made only once nothing clashes, so that a refused command leaves none behind.
  // The names were walked with no folder there, so they are walked and checked again with the one
  // made (IN may name the same file in it), and a clash then takes it away.
  const size_t slash = out.rfind('/');
  const std::string outFolder = slash != std::string::npos && slash > 0 ? out.substr(0, slash) : std::string();
  // It is made in the folder the walk of its path found and through that folder's descriptor, so
  // that no link planted on the way leads it elsewhere, and goes again unless kept.
  posix::MadeFolder made;
  if (!outFolder.empty() && made.Make(posix::WalkPath(outFolder), 0755) && !NamedApart(key, in, out, &files)) return 2;
  try {
    // Each file is read through the walk of its name, never opened by its name again.
    const std::string signedText = tarvo::SignResource(ReadThrough(*files.Walked(in), kMostResourceBytes),
                                                       ReadThrough(*files.Walked(key), kMostKeyBytes));
    tarvo::host::OutputFile output(out, files.Walked(out), std::cout);
    output.Write(signedText.data(), signedText.size());
    output.Commit();
    made.Keep();
  } catch (const std::exception& e) {
    tarvo::host::Say(std::cerr, "tarvo-signxml: ", in + ": " + e.what());
    return 1;
  }
  return 0;
}
