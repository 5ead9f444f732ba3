// tarvo-keygen KEYDIR GENERATED_SOURCE
//
// Makes the resource signing key pair once per build folder: KEYDIR/resource_private.pem and
// KEYDIR/resource_public.pem (the PKCS #1 RSA public-key form, 2048 bits). An existing pair is
// kept. Writes GENERATED_SOURCE, which compiles the public key into the program as the default
// verification key; the file is rewritten only when its text changes.
//
// Each name is walked once (posix/PathWalk.h), as the programs' files are, and its file read and
// written through what the walk holds: KEYDIR, walked as a folder, then each key walked from it, and
// GENERATED_SOURCE, walked whole, so that a link of /proc's before its last name
// (/proc/self/cwd/key.cpp, /dev/fd/N/key.cpp) is the folder the process holds. KEYDIR, and
// GENERATED_SOURCE's folder, are made when they are the last name missing, through the walk of
// their path.
// Another user's link planted on the way in a folder that others may write to is refused in the
// walk's words, before any key is made.
//
// A key pair decides what a build trusts, as a library decides what runs: KEYDIR and its keys are
// held to the trust rule (posix/Trust.h) before any key in it is read or made, status 1 (another
// user's key folder, or one in a folder others may write to, gives no key). And GENERATED_SOURCE
// is compared with the keys by what each is (posix::SameEnd), however it is named
// ("keys/../keys/resource_private.pem", /proc/self/cwd/..., /dev/fd/N/..., a link): one that is
// a key is refused before anything is written, status 2, and a KEYDIR made for the command goes
// again.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "PrintableText.h"
#include "posix/FileReplacement.h"
#include "posix/PathWalk.h"
#include "posix/Trust.h"

namespace {

using tarvo::host::Say;

// A key or the generated source is a few kilobytes.
const size_t kMostTextBytes = 64 * 1024;

// Each message line starts with the program's name: KEYDIR, GENERATED_SOURCE and the folders a
// refusal names may hold bytes that a terminal would take for controls (tarvo::host::Say).
const char kProgram[] = "tarvo-keygen: ";

const char kPrivateName[] = "resource_private.pem";
const char kPublicName[] = "resource_public.pem";

// The folder `path` names, walked once as a folder (posix::WalkFolder: /proc/self/cwd and
// /dev/fd/N stand for the folders the process holds, as they do with a name after them); when it is
// the last name missing, made (mode `mode` less the umask) by `made` in the folder the walk of its
// path found and then walked from there, never through its path again. With `untrusted` given,
// the folder it would be made in, and then the folder, are held to the trust rule (posix/Trust.h):
// nothing is made when it breaks it, and `untrusted` says why. Not kFolder, with `why` set, when
// there is no such folder.
posix::PathEnd FolderMadeWhenMissing(const std::string& path, mode_t mode, posix::MadeFolder* made, std::string* why,
                                     std::string* untrusted = nullptr) {
  posix::PathEnd end = posix::WalkFolder(path);
  if (posix::IsMissing(end)) {
    const posix::PathEnd place = posix::WalkPath(path);
    if (place.kind == posix::PathKind::kNothing) {
      if (untrusted && !(*untrusted = posix::Untrusted(place)).empty()) return posix::PathEnd();
      if (!made->Make(place, mode) && errno != EEXIST) {
        *why = posix::Reason(errno);
        return posix::PathEnd();
      }
      end = posix::WalkPath(place.name + "/", place.folder.Get(), place.folderPath);
    }
  }
  if (end.kind != posix::PathKind::kFolder)
    *why = end.kind == posix::PathKind::kRefused ? posix::Unreached(end) : posix::Reason(ENOTDIR);
  else if (untrusted)
    *untrusted = posix::Untrusted(end);
  return end;
}

std::string Encode(EVP_PKEY* key, int selection, const char* structure) {
  OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr);
  unsigned char* data = nullptr;
  size_t size = 0;
  std::string out;
  if (ctx && OSSL_ENCODER_to_data(ctx, &data, &size)) out.assign(reinterpret_cast<char*>(data), size);
  OPENSSL_free(data);
  OSSL_ENCODER_CTX_free(ctx);
  return out;
}

std::string CppString(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    out += "      \"" + text.substr(start, end - start) + "\\n\"\n";
    start = end + 1;
  }
  return out;
}
}  // namespace

const char* const kUsage =
    "usage: tarvo-keygen KEYDIR GENERATED_SOURCE\n"
    "Makes the resource signing key pair KEYDIR/resource_private.pem and resource_public.pem\n"
    "(RSA, 2048 bits) unless both are there, and writes GENERATED_SOURCE, the C++ source that\n"
    "compiles the public key into the programs (rewritten only when its text changes). Keys are\n"
    "taken only from a folder of the user's or root's that nobody else may write to. Status 1 when\n"
    "a key or the source cannot be made or the keys may not be trusted, 2 for a bad command line or\n"
    "a GENERATED_SOURCE that is one of the keys.\n";

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1], out = argv[2];
  std::string why, untrusted;
  // KEYDIR, or the folder it would be made in, then each key, before any key is read or made.
  posix::MadeFolder madeKeys;
  const posix::PathEnd keys = FolderMadeWhenMissing(dir, 0700, &madeKeys, &why, &untrusted);
  const posix::PathEnd privateKey = posix::WalkPath(kPrivateName, keys);
  const posix::PathEnd publicKey = posix::WalkPath(kPublicName, keys);
  for (const posix::PathEnd* key : {&privateKey, &publicKey})
    if (untrusted.empty() && keys.kind == posix::PathKind::kFolder) untrusted = posix::Untrusted(*key);
  if (!untrusted.empty()) {
    Say(std::cerr, kProgram, "cannot use the keys in " + dir + ": " + untrusted + "; no key is taken from there");
    return 1;
  }
  if (keys.kind != posix::PathKind::kFolder) {
    Say(std::cerr, kProgram, "could not write the keys to " + dir + ": " + why);
    return 1;
  }
  // GENERATED_SOURCE, by what it is: neither key.
  posix::PathEnd target = posix::WalkPath(out);
  for (const auto& key : {std::make_pair(&privateKey, kPrivateName), std::make_pair(&publicKey, kPublicName)}) {
    if (!posix::SameEnd(target, *key.first)) continue;
    Say(std::cerr, kProgram, "GENERATED_SOURCE '" + out + "' and the key '" + dir + "/" + key.second + "' are the same file");
    return 2;
  }
  madeKeys.Keep();

  std::string publicPem;
  if (privateKey.kind == posix::PathKind::kFile && publicKey.kind == posix::PathKind::kFile) {
    if (!posix::ReadWhole(publicKey, kMostTextBytes, &publicPem, &why)) {
      Say(std::cerr, kProgram, "could not read " + dir + "/" + kPublicName + ": " + why);
      return 1;
    }
  } else {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    if (!key) {
      Say(std::cerr, kProgram, "could not make an RSA key");
      return 1;
    }
    std::string privatePem = Encode(key, OSSL_KEYMGMT_SELECT_KEYPAIR, "PrivateKeyInfo");
    publicPem = Encode(key, OSSL_KEYMGMT_SELECT_PUBLIC_KEY, "type-specific");
    EVP_PKEY_free(key);
    if (privatePem.empty() || publicPem.empty()) {
      Say(std::cerr, kProgram, "could not make an RSA key");
      return 1;
    }
    // Through the safe save (posix/FileReplacement.h): a new file beside the name, readable by the
    // user alone until it takes the name (a private key is readable by nobody else even while it
    // is written), and removed when anything fails.
    if (!posix::ReplaceWhole(privateKey, privatePem, 0600, &why) ||
        !posix::ReplaceWhole(publicKey, publicPem, 0644, &why)) {
      Say(std::cerr, kProgram, "could not write the keys to " + dir + ": " + why);
      return 1;
    }
  }

  const std::string source =
      "// Generated by tarvo-keygen: the public half of this build's resource signing key.\n"
      "namespace tarvo {\n"
      "const char* ZDefaultResourceKey() {\n"
      "  return\n" + CppString(publicPem) + "      ;\n}\n}  // namespace tarvo\n";
  const size_t slash = out.rfind('/');
  if (posix::IsMissing(target) && target.kind == posix::PathKind::kRefused && slash != std::string::npos) {
    posix::MadeFolder madeSource;
    const posix::PathEnd folder = FolderMadeWhenMissing(out.substr(0, slash == 0 ? 1 : slash), 0755, &madeSource, &why);
    madeSource.Keep();
    if (folder.kind != posix::PathKind::kFolder) {
      Say(std::cerr, kProgram, "could not write " + out + ": " + why);
      return 1;
    }
    target = posix::WalkPath(out.substr(slash + 1), folder);
  }
  std::string earlier;
  if ((target.kind != posix::PathKind::kFile || !posix::ReadWhole(target, kMostTextBytes, &earlier) ||
       earlier != source) &&
      !posix::ReplaceWhole(target, source, 0644, &why)) {
    Say(std::cerr, kProgram, "could not write " + out + ": " + why);
    return 1;
  }
  return 0;
}
