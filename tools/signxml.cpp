// tarvo-signxml PRIVATE_KEY IN OUT: signs the XML resource IN into OUT (written whole or not at all).
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "ResourceSigner.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tarvo-signxml PRIVATE_KEY IN OUT\n");
    return 2;
  }
  try {
    const std::string signedText =
        tarvo::SignResource(tarvo::ReadWholeFile(argv[2]), tarvo::ReadWholeFile(argv[1]));
    const std::string out = argv[3];
    const size_t slash = out.rfind('/');
    if (slash != std::string::npos) mkdir(out.substr(0, slash).c_str(), 0755);
    const std::string tmp = out + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + out);
    bool ok = std::fwrite(signedText.data(), 1, signedText.size(), f) == signedText.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
      std::remove(tmp.c_str());
      throw std::runtime_error("cannot write " + out);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo-signxml: %s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
