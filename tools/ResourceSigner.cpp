/*
 * Cuts the text back to what precedes an old signature element, digests it together with the
 * opening of the new element, and signs that digest with the PEM key. The hex signature follows
 * the digested bytes, so the result begins with exactly what was signed. OpenSSL objects are freed
 * before their outcome is tested, so the throws leak none.
 */
#include "ResourceSigner.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "ZXMLDocument.h"

namespace tarvo {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string SignResource(const std::string& text, const std::string& privateKeyPem) {
  std::string base = text;
  size_t old = base.find("<signature");
  if (old != std::string::npos) {
    size_t end = base.find('>', old);
    if (end == std::string::npos) throw std::runtime_error("unfinished signature element");
    // The line feed left by an earlier signing passes; other text would be lost in the erase
    // below.
    for (size_t i = end + 1; i < base.size(); ++i)
      if (!std::isspace(static_cast<unsigned char>(base[i])))
        throw std::runtime_error("text after the signature element");
    base.erase(old);
  }
  // After an earlier signing the base already ends in a line feed, so none is added and the
  // digested bytes stay the same.
  if (!base.empty() && base.back() != '\n') base += '\n';

  const std::string head = base + "<signature data=\"";
  unsigned char digest[20];
  if (ZXMLDocument::SignatureDigest(head.data(), int(head.size()), digest) < 0)
    throw std::runtime_error("cannot digest the resource");

  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* decoder =
      OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_KEYPAIR, nullptr, nullptr);
  const unsigned char* data = reinterpret_cast<const unsigned char*>(privateKeyPem.data());
  size_t size = privateKeyPem.size();
  bool decoded = decoder && OSSL_DECODER_from_data(decoder, &data, &size);
  OSSL_DECODER_CTX_free(decoder);
  if (!decoded || !key) throw std::runtime_error("cannot read the private key");

  unsigned char signature[512];
  size_t signatureSize = sizeof signature;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
  // The digest is signed as it stands; naming SHA-1 puts its identifier into the padding.
  bool signedOk = context && EVP_PKEY_sign_init(context) > 0 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
                  EVP_PKEY_CTX_set_signature_md(context, EVP_sha1()) > 0 &&
                  EVP_PKEY_sign(context, signature, &signatureSize, digest, sizeof digest) > 0;
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(key);
  // A 4096-bit key fits the buffer but yields 512 bytes, so it is refused here.
  if (!signedOk || signatureSize != 256) throw std::runtime_error("cannot sign (the key must be RSA-2048)");

  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < signatureSize; ++i) {
    // High nibble first: 0xa7 becomes "a7".
    hex += kHex[signature[i] >> 4];
    hex += kHex[signature[i] & 15];
  }
  return head + hex + "\" />\n";
}

}  // namespace tarvo
