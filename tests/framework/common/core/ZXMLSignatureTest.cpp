#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>

#include "ResourceSigner.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "ZXMLDocument.h"

using tarvo::ZXMLDocument;

namespace {

const std::string kResource = std::string(ZXMLDocument::kDeclaration) +
                              "\n<app title=\"Test\" identifier=\"com.tarvo.test\">\n"
                              "<startup>\n</startup>\n</app>\n";

bool Verifies(const std::string& text) { return ZXMLDocument::VerifySignature(text.data(), int(text.size())); }

std::string ToCRLF(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(ZXMLDeclaration, MustBeginTheTextAndBeFollowedByMore) {
  const std::string d = ZXMLDocument::kDeclaration;
  EXPECT_EQ(d.size(), 39u);
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"exactly the declaration", d, false},
      {"declaration and a line", d + "\n", true},
      {"leading space", " " + d + "\n", false},
      {"leading line feed", "\n" + d + "\n", false},
      {"byte-order mark", "\xEF\xBB\xBF" + d + "\n", false},
      {"other declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZXMLDocument::HasXMLDeclaration(c.text.data(), int(c.text.size())), c.ok) << c.name;
}

TEST(ZXMLSignature, ASignedResourceVerifiesAlsoWithCRLF) {
  const std::string signedText = tarvo::test::SignWithBuildKey(kResource);
  EXPECT_TRUE(Verifies(signedText));
  EXPECT_TRUE(Verifies(ToCRLF(signedText)));
}

TEST(ZXMLSignature, TheBuildSignedTheBundledResources) {
  const std::string text = tarvo::ReadWholeFile(tarvo::test::SignedResourcePath("example_app.xml"));
  EXPECT_TRUE(ZXMLDocument::HasXMLDeclaration(text.data(), int(text.size())));
  EXPECT_TRUE(Verifies(text));
}

TEST(ZXMLSignature, TamperedOrMalformedSignaturesFail) {
  const std::string good = tarvo::test::SignWithBuildKey(kResource);
  const size_t sig = good.find("<signature");
  const size_t digits = sig + 17;
  auto with = [&](size_t pos, char c) {
    std::string t = good;
    t[pos] = c;
    return t;
  };
  auto upper = [&] {
    std::string t = good;
    for (size_t i = digits; i < digits + 512; ++i) t[i] = char(std::toupper(static_cast<unsigned char>(t[i])));
    return t;
  };
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"unchanged", good, true},
      {"digits in upper case", upper(), true},
      {"one byte of the title changed", with(good.find("Test"), 'B'), false},
      {"a space turned into a tab", with(good.find(' '), '\t'), false},
      {"no signature", kResource, false},
      {"a non-hex digit", with(digits + 100, 'g'), false},
      {"digit cut short", good.substr(0, digits + 500), false},
      {"text after the signature", good + "<app title=\"Evil\"></app>\n", false},
      {"white space after the signature", good + "\n  \r\n", true},
      {"a change among the seven unexamined characters", with(sig + 12, 'x'), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Verifies(c.text), c.ok) << c.name;
}

TEST(ZXMLSignature, ASearchNeverReadsPastTheLength) {
  const std::string good = tarvo::test::SignWithBuildKey(kResource);
  // Only the part before the signature is handed over.
  EXPECT_FALSE(ZXMLDocument::VerifySignature(good.data(), int(good.find("<signature") + 5)));
  EXPECT_FALSE(ZXMLDocument::VerifySignature(good.data(), 0));
}

class ResourceKeySetting : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("CANTOREL_RESOURCE_KEY"); }
};

TEST_F(ResourceKeySetting, ReplacesTheBuiltInKey) {
  const std::string signedText = tarvo::test::SignWithBuildKey(kResource);
  setenv("CANTOREL_RESOURCE_KEY", (std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem").c_str(), 1);
  EXPECT_TRUE(Verifies(signedText));

  // Another key does not verify our resources.
  const std::string other = std::string(TEST_DATA_DIR) + "/other_public.pem";
  setenv("CANTOREL_RESOURCE_KEY", other.c_str(), 1);
  EXPECT_FALSE(Verifies(signedText));

  // A key that was asked for but cannot be read verifies nothing.
  setenv("CANTOREL_RESOURCE_KEY", "/nonexistent/key.pem", 1);
  EXPECT_FALSE(Verifies(signedText));
}

// The build's public key re-encoded by OpenSSL in another PEM structure ("SubjectPublicKeyInfo",
// the form `openssl rsa -pubout` writes).
std::string BuildKeyAs(const char* structure) {
  const std::string pem = tarvo::ReadWholeFile(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem");
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* decoder =
      OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.data());
  size_t size = pem.size();
  const bool decoded = decoder && OSSL_DECODER_from_data(decoder, &data, &size);
  OSSL_DECODER_CTX_free(decoder);
  std::string out;
  if (decoded) {
    OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "PEM", structure, nullptr);
    unsigned char* text = nullptr;
    size_t length = 0;
    if (encoder && OSSL_ENCODER_to_data(encoder, &text, &length)) out.assign(reinterpret_cast<char*>(text), length);
    OPENSSL_free(text);
    OSSL_ENCODER_CTX_free(encoder);
  }
  EVP_PKEY_free(key);
  return out;
}

// The text with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(ResourceKeySetting, TakesBothPEMFormsOfAnRSAKeyAndNothingMalformed) {
  const std::string signedText = tarvo::test::SignWithBuildKey(kResource);
  const std::string pkcs1 = tarvo::ReadWholeFile(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem");
  const std::string spki = BuildKeyAs("SubjectPublicKeyInfo");
  ASSERT_NE(spki.find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
  const std::string pkcs1Body = pkcs1.substr(pkcs1.find('\n') + 1);
  const struct Case {
    const char* name;
    std::string pem;
    bool verifies;
  } cases[] = {
      {"PKCS #1", pkcs1, true},
      {"SubjectPublicKeyInfo", spki, true},
      {"SubjectPublicKeyInfo with text around it", "key:\n" + spki + "\nend\n", true},
      {"an RSAPublicKey under the SubjectPublicKeyInfo label",
       Replaced(Replaced(pkcs1, "BEGIN RSA PUBLIC KEY", "BEGIN PUBLIC KEY"), "END RSA PUBLIC KEY", "END PUBLIC KEY"),
       false},
      {"a SubjectPublicKeyInfo under the RSA label",
       Replaced(Replaced(spki, "BEGIN PUBLIC KEY", "BEGIN RSA PUBLIC KEY"), "END PUBLIC KEY", "END RSA PUBLIC KEY"),
       false},
      {"the body cut short", pkcs1.substr(0, pkcs1.size() / 2) + "\n-----END RSA PUBLIC KEY-----\n", false},
      {"no end line", pkcs1.substr(0, pkcs1.find("-----END")), false},
      {"not base64", "-----BEGIN RSA PUBLIC KEY-----\n#" + pkcs1Body, false},
      {"empty", "", false},
  };
  tarvo::test::TempFolder folder;
  for (const Case& c : cases) {
    setenv("CANTOREL_RESOURCE_KEY", folder.Write("key.pem", c.pem).c_str(), 1);
    EXPECT_EQ(Verifies(signedText), c.verifies) << c.name;
  }
}

}  // namespace
