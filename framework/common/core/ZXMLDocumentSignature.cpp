// The signature check of XML resources. A resource carries, after everything it signs, an element
// "<signature" + 7 characters + 512 hexadecimal digits: an RSA-2048 PKCS #1 v1.5 signature over
// the SHA-1 digest of every byte up to and including that '<', with CR and LF left out (so a
// resource verifies whatever its line ends). Only white space may follow the element.
#include <cctype>
#include <cstring>
#include <mutex>

// OpenSSL 3 reaches keys and digests through its providers by default: decoders for the PEM text,
// a fetched digest, a verification context. Starting that machinery (the default provider, its
// algorithm tables, the decoders) costs a process far more than the check itself: about 7 million
// instructions and 55 first-touched pages, about 15% of a short render's instructions. The
// library's direct interface to the same code (d2i_RSAPublicKey, SHA1_*, RSA_verify) needs none of
// it; OpenSSL 3 marks it deprecated but keeps it, so this file alone takes it without warnings.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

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

// A run of DER bytes, read front to back.
struct Der {
  const unsigned char* at;
  const unsigned char* end;
};

// Takes the next element of `der` if it has the universal tag and the form (constructed or not)
// given, with a definite length inside the run; `body` then holds its contents.
bool TakeElement(Der& der, int tag, bool constructed, Der& body) {
  if (der.at >= der.end) return false;
  const unsigned char* p = der.at;
  long length = 0;
  int foundTag = 0, foundClass = 0;
  const int form = ASN1_get_object(&p, &length, &foundTag, &foundClass, der.end - der.at);
  if (form != (constructed ? V_ASN1_CONSTRUCTED : 0) || foundClass != V_ASN1_UNIVERSAL || foundTag != tag) return false;
  body = {p, p + length};
  der.at = p + length;
  return true;
}

// An RSAPublicKey (PKCS #1) that fills the DER run exactly, or null.
RSA* ReadRSAPublicKey(Der der) {
  const unsigned char* p = der.at;
  RSA* key = d2i_RSAPublicKey(nullptr, &p, der.end - der.at);
  if (key && p != der.end) {
    RSA_free(key);
    key = nullptr;
  }
  return key;
}

// The RSAPublicKey inside a SubjectPublicKeyInfo of rsaEncryption that fills the DER run exactly:
// SEQUENCE { SEQUENCE { OBJECT IDENTIFIER 1.2.840.113549.1.1.1, NULL or nothing }, BIT STRING }.
RSA* ReadSubjectPublicKeyInfo(Der der) {
  static const unsigned char kRSAEncryption[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};
  Der info, algorithm, identifier, parameters, bits;
  if (!TakeElement(der, V_ASN1_SEQUENCE, true, info) || der.at != der.end) return nullptr;
  if (!TakeElement(info, V_ASN1_SEQUENCE, true, algorithm)) return nullptr;
  if (!TakeElement(algorithm, V_ASN1_OBJECT, false, identifier) ||
      identifier.end - identifier.at != long(sizeof kRSAEncryption) ||
      std::memcmp(identifier.at, kRSAEncryption, sizeof kRSAEncryption) != 0)
    return nullptr;
  if (algorithm.at != algorithm.end && (!TakeElement(algorithm, V_ASN1_NULL, false, parameters) ||
                                        parameters.at != parameters.end || algorithm.at != algorithm.end))
    return nullptr;
  // The key's bytes follow the count of unused bits at the end, which must be none.
  if (!TakeElement(info, V_ASN1_BIT_STRING, false, bits) || info.at != info.end || bits.at == bits.end ||
      bits.at[0] != 0)
    return nullptr;
  return ReadRSAPublicKey({bits.at + 1, bits.end});
}

// The RSA public key of the first PEM block in `pem`, with no headers: "PUBLIC KEY" holds a
// SubjectPublicKeyInfo, "RSA PUBLIC KEY" an RSAPublicKey (PKCS #1) or, as OpenSSL's own reader
// takes it too, a SubjectPublicKeyInfo. Null for anything else, a key followed by stray bytes too.
RSA* ReadPublicKey(const std::string& pem) {
  if (pem.empty()) return nullptr;
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long size = 0;
  RSA* key = nullptr;
  if (in && PEM_read_bio(in, &name, &header, &data, &size) == 1 && header[0] == '\0') {
    const Der der = {data, data + size};
    if (std::strcmp(name, PEM_STRING_RSA_PUBLIC) == 0) {
      key = ReadRSAPublicKey(der);
      if (!key) key = ReadSubjectPublicKeyInfo(der);
    } else if (std::strcmp(name, PEM_STRING_PUBLIC) == 0)
      key = ReadSubjectPublicKeyInfo(der);
  }
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  BIO_free(in);
  // A text that is not a key leaves OpenSSL's reasons on this thread's error queue; nobody reads them.
  ERR_clear_error();
  return key;
}

// Decoding a key costs more than checking a signature does, so it is done once per process and
// again only when the key's text changes (CANTOREL_RESOURCE_KEY may name another). Any thread; one
// lock. What is cached is freed with the library that holds it (a bundle is unloaded by its host),
// and OpenSSL's own state with it: the build links libcrypto's archive, so each program or bundle
// holds a private copy of the library, whose memory and thread-local keys would otherwise outlive
// an unloaded bundle, at every load. No other code reaches that copy, so cleaning it up here takes
// nothing from anyone.
struct Cache {
  ~Cache() {
    RSA_free(key);
    OPENSSL_cleanup();
  }
  std::string pem;
  RSA* key = nullptr;  // decoded from pem; null when it holds no key
};
std::mutex gCacheLock;
Cache gCache;

// OpenSSL's own start-up without the machine's configuration file: the check of the product's
// resources depends on nothing of the machine, and reading and applying the file costs more than
// the check. Without its error texts either: nothing here prints them, and filing them all costs
// a million instructions. Nor does OpenSSL clean itself up at exit: the cache above does, after
// freeing its key, when the program ends or the bundle is unloaded.
void StartOpenSSL() {
  static const bool started =
      OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ATEXIT,
                          nullptr) == 1;
  (void)started;
}

// The key of `pem` with a reference of the caller's own, or null.
RSA* PublicKey(const std::string& pem) {
  StartOpenSSL();
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (!gCache.key || pem != gCache.pem) {
    RSA_free(gCache.key);
    gCache.key = ReadPublicKey(pem);
    gCache.pem = pem;
  }
  if (gCache.key) RSA_up_ref(gCache.key);
  return gCache.key;
}
}  // namespace

std::string ZXMLDocument::ResourcePublicKey() {
  const std::string path = ResourceKeyName();
  if (!path.empty()) {
    // A key that was asked for but cannot be read verifies nothing: one the walk refuses, one that
    // is no ordinary file (a FIFO would hold the check up, a device such as /dev/zero never end),
    // one longer than any key.
    std::string key;
    if (!ReadResourceKeyFile(path, &key)) return std::string();
    return key;
  }
  return ZDefaultResourceKey();
}

int ZXMLDocument::SignatureDigest(const char* text, int length, unsigned char digest[20]) {
  if (!text || length <= 0) return -1;
  const int at = FindSignature(text, length);
  if (at < 0) return -1;
  // The signed bytes go to the digest in the runs between line ends, which are left out.
  StartOpenSSL();
  SHA_CTX context;
  bool digested = SHA1_Init(&context) == 1;
  for (int start = 0; digested && start <= at;) {
    int end = start;
    while (end <= at && text[end] != '\r' && text[end] != '\n') ++end;
    if (end > start) digested = SHA1_Update(&context, text + start, size_t(end - start)) == 1;
    start = end + 1;
  }
  digested = SHA1_Final(digest, &context) == 1 && digested;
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

  RSA* key = PublicKey(ResourcePublicKey());
  if (!key) return false;
  const bool verified = RSA_verify(NID_sha1, digest, sizeof digest, signature, kSignatureBytes, key) == 1;
  ERR_clear_error();
  RSA_free(key);
  return verified;
}

}  // namespace tarvo
