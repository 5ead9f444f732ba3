// The signature check of XML resources. A resource carries, after everything it signs, an element
// "<signature" + 7 characters + 512 hexadecimal digits: an RSA-2048 PKCS #1 v1.5 signature over
// the SHA-1 digest of every byte up to and including that '<', with CR and LF left out (so a
// resource verifies whatever its line ends). Only white space may follow the element.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include <gmp.h>
#include <nettle/asn1.h>
#include <nettle/base64.h>
#include <nettle/bignum.h>
#include <nettle/rsa.h>
#include <nettle/sha1.h>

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

// The body of the PEM block with the label `label` in `text`, decoded; empty when there is none or
// it is not base64 (white space in it is skipped).
std::string PEMBody(const std::string& text, const std::string& label) {
  const std::string begin = "-----BEGIN " + label + "-----", end = "-----END " + label + "-----";
  const size_t from = text.find(begin);
  if (from == std::string::npos) return std::string();
  const size_t bodyStart = from + begin.size();
  const size_t to = text.find(end, bodyStart);
  if (to == std::string::npos) return std::string();
  std::string der(BASE64_DECODE_LENGTH(to - bodyStart), '\0');
  base64_decode_ctx decoder;
  base64_decode_init(&decoder);
  size_t length = der.size();
  if (!base64_decode_update(&decoder, &length, reinterpret_cast<uint8_t*>(&der[0]), to - bodyStart,
                            text.data() + bodyStart) ||
      !base64_decode_final(&decoder))
    return std::string();
  der.resize(length);
  return der;
}

// The RSA public key of a PEM text: "RSA PUBLIC KEY" (PKCS #1 RSAPublicKey, as the build writes
// it) or "PUBLIC KEY" (an X.509 SubjectPublicKeyInfo of the rsaEncryption algorithm). False when
// the text holds neither.
bool ReadPublicKey(const std::string& pem, rsa_public_key* key) {
  std::string der = PEMBody(pem, "RSA PUBLIC KEY");
  if (!der.empty())
    return rsa_keypair_from_der(key, nullptr, 0, der.size(), reinterpret_cast<const uint8_t*>(der.data())) == 1;
  der = PEMBody(pem, "PUBLIC KEY");
  if (der.empty()) return false;
  // SEQUENCE { SEQUENCE { OID rsaEncryption, NULL }, BIT STRING { RSAPublicKey } }
  static const uint8_t kRSAEncryption[] = {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};
  asn1_der_iterator i;
  if (asn1_der_iterator_first(&i, der.size(), reinterpret_cast<const uint8_t*>(der.data())) !=
          ASN1_ITERATOR_CONSTRUCTED ||
      i.type != ASN1_SEQUENCE || asn1_der_decode_constructed_last(&i) != ASN1_ITERATOR_CONSTRUCTED ||
      i.type != ASN1_SEQUENCE || i.length < sizeof kRSAEncryption ||
      std::memcmp(i.data, kRSAEncryption, sizeof kRSAEncryption) != 0 ||
      asn1_der_iterator_next(&i) != ASN1_ITERATOR_PRIMITIVE || i.type != ASN1_BITSTRING || i.length < 1 ||
      i.data[0] != 0)
    return false;
  const uint8_t* publicKey = i.data + 1;
  const size_t publicKeyLength = i.length - 1;
  if (asn1_der_iterator_next(&i) != ASN1_ITERATOR_END) return false;
  return rsa_keypair_from_der(key, nullptr, 0, publicKeyLength, publicKey) == 1;
}

// The key is decoded once per process, again only when its text changes (CANTOREL_RESOURCE_KEY may
// name another). Any thread; one lock, held while a signature is checked against the key.
// What is cached is freed with the library that holds it (a bundle is unloaded by its host).
struct Cache {
  Cache() { rsa_public_key_init(&key); }
  ~Cache() { rsa_public_key_clear(&key); }
  std::string pem;
  bool decoded = false;  // pem was decoded
  bool valid = false;    // ... into key
  rsa_public_key key;
};
std::mutex gCacheLock;
Cache gCache;

// Whether `signature` is the key's RSA PKCS #1 v1.5 signature of the SHA-1 digest, under the key of
// `pem`, whose modulus has as many bytes as the signature.
bool Verified(const std::string& pem, const uint8_t digest[SHA1_DIGEST_SIZE], const uint8_t* signature,
              size_t signatureBytes) {
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (!gCache.decoded || pem != gCache.pem) {
    gCache.pem = pem;
    gCache.decoded = true;
    gCache.valid = ReadPublicKey(pem, &gCache.key);
  }
  if (!gCache.valid || gCache.key.size != signatureBytes) return false;
  mpz_t value;
  mpz_init(value);
  nettle_mpz_set_str_256_u(value, signatureBytes, signature);
  const bool verified = rsa_sha1_verify_digest(&gCache.key, digest, value) == 1;
  mpz_clear(value);
  return verified;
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
  sha1_ctx context;
  sha1_init(&context);
  for (int start = 0; start <= at;) {
    int end = start;
    while (end <= at && text[end] != '\r' && text[end] != '\n') ++end;
    if (end > start) sha1_update(&context, size_t(end - start), reinterpret_cast<const uint8_t*>(text + start));
    start = end + 1;
  }
  sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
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

  return Verified(ResourcePublicKey(), digest, signature, kSignatureBytes);
}

}  // namespace tarvo
