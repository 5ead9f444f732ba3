// The signature check of XML resources. A resource carries, after everything it signs, an element
// "<signature" + 7 characters + 512 hexadecimal digits: an RSA-2048 PKCS #1 v1.5 signature over
// the SHA-1 digest of every byte up to and including that '<', with CR and LF left out (so a
// resource verifies whatever its line ends). Only white space may follow the element.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <openssl/decoder.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "ZXMLDocument.h"

namespace tarvo {

// The public key made with the build's key pair (generated source).
const char* ZDefaultResourceKey();

namespace {
const char kSignatureTag[] = "<signature";
const int kSignatureTagLength = 10;
const int kDigitsOffset = 17;  // from the '<' of the element
const int kSignatureBytes = 256;

int FindSignature(const char* text, int length) {
  for (int i = 0; i + kSignatureTagLength <= length; ++i)
    if (text[i] == '<' && std::memcmp(text + i, kSignatureTag, kSignatureTagLength) == 0) return i;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

EVP_PKEY* ReadPublicKey(const std::string& pem) {
  if (pem.empty()) return nullptr;
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA",
                                                            EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  if (!decoder) return nullptr;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.data());
  size_t size = pem.size();
  if (!OSSL_DECODER_from_data(decoder, &data, &size)) key = nullptr;
  OSSL_DECODER_CTX_free(decoder);
  return key;
}

// Decoding a key and fetching a digest cost OpenSSL more than checking a signature does, so each is
// done once per process: the key again only when its text changes (CANTOREL_RESOURCE_KEY may name
// another), the digest once. Any thread; one lock.
// What is cached is freed with the library that holds it (a bundle is unloaded by its host).
struct Cache {
  ~Cache() {
    EVP_PKEY_free(key);
    EVP_MD_free(sha1);
  }
  std::string pem;
  EVP_PKEY* key = nullptr;  // decoded from pem; null when it holds no key
  EVP_MD* sha1 = nullptr;
};
std::mutex gCacheLock;
Cache gCache;

// OpenSSL's own start-up without the machine's configuration file: the check of the product's
// resources depends on nothing of the machine, and reading and applying the file costs more than
// the check. Nor does OpenSSL clean itself up at exit: the cache above is freed after the exit
// handlers would have run. When the process has started OpenSSL already, this changes nothing.
void StartOpenSSL() {
  static const bool started =
      OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  (void)started;
}

// The key of `pem` with a reference of the caller's own, or null.
EVP_PKEY* PublicKey(const std::string& pem) {
  StartOpenSSL();
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (!gCache.key || pem != gCache.pem) {
    EVP_PKEY_free(gCache.key);
    gCache.key = ReadPublicKey(pem);
    gCache.pem = pem;
  }
  if (gCache.key) EVP_PKEY_up_ref(gCache.key);
  return gCache.key;
}

const EVP_MD* Sha1Digest() {
  StartOpenSSL();
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (!gCache.sha1) gCache.sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return gCache.sha1;
}
}  // namespace

std::string ZXMLDocument::ResourcePublicKey() {
  const char* path = std::getenv("CANTOREL_RESOURCE_KEY");
  if (path && *path) {
    // A key that was asked for but cannot be read verifies nothing.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return ZDefaultResourceKey();
}

int ZXMLDocument::SignatureDigest(const char* text, int length, unsigned char digest[20]) {
  if (!text || length <= 0) return -1;
  const int at = FindSignature(text, length);
  if (at < 0) return -1;
  // The signed bytes go to the digest in the runs between line ends, which are left out.
  const EVP_MD* sha1 = Sha1Digest();
  EVP_MD_CTX* context = sha1 ? EVP_MD_CTX_new() : nullptr;
  bool digested = context && EVP_DigestInit_ex(context, sha1, nullptr);
  for (int start = 0; digested && start <= at;) {
    int end = start;
    while (end <= at && text[end] != '\r' && text[end] != '\n') ++end;
    if (end > start) digested = EVP_DigestUpdate(context, text + start, size_t(end - start));
    start = end + 1;
  }
  unsigned int size = 0;
  digested = digested && EVP_DigestFinal_ex(context, digest, &size) && size == 20;
  EVP_MD_CTX_free(context);
  if (!digested) return -1;
  return at;
}

bool ZXMLDocument::VerifySignature(const char* text, int length) {
  unsigned char digest[20];
  const int at = SignatureDigest(text, length, digest);
  if (at < 0) return false;

  // The 512 digits, strictly hexadecimal.
  const int digits = at + kDigitsOffset;
  if (length - digits < 2 * kSignatureBytes) return false;
  unsigned char signature[kSignatureBytes];
  for (int k = 0; k < kSignatureBytes; ++k) {
    const int hi = HexValue(text[digits + 2 * k]);
    const int lo = HexValue(text[digits + 2 * k + 1]);
    if (hi < 0 || lo < 0) return false;
    signature[k] = static_cast<unsigned char>(hi * 16 + lo);
  }

  // Only the signed bytes are trusted: the element ends at the first '>' after the digits, with
  // no other tag inside, and only white space may follow it.
  int p = digits + 2 * kSignatureBytes;
  while (p < length && text[p] != '>') {
    if (text[p] == '<') return false;
    ++p;
  }
  if (p >= length) return false;
  for (++p; p < length; ++p)
    if (!std::isspace(static_cast<unsigned char>(text[p]))) return false;

  EVP_PKEY* key = PublicKey(ResourcePublicKey());
  if (!key) return false;
  bool verified = false;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
  if (context && EVP_PKEY_verify_init(context) > 0 &&
      EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
      EVP_PKEY_CTX_set_signature_md(context, Sha1Digest()) > 0)
    verified = EVP_PKEY_verify(context, signature, kSignatureBytes, digest, sizeof digest) == 1;
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(key);
  return verified;
}

}  // namespace tarvo
