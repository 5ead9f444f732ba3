#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "FileAttributes.h"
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

// The DER body of the first PEM block of a text (empty when there is none).
std::string PemBody(const std::string& pem) {
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long size = 0;
  std::string der;
  if (in && PEM_read_bio(in, &name, &header, &data, &size) == 1)
    der.assign(reinterpret_cast<char*>(data), size_t(size));
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  BIO_free(in);
  return der;
}

// A PEM block of a label around DER bytes, in lines of 64 digits.
std::string Pem(const std::string& label, const std::string& der) {
  std::string digits(4 * ((der.size() + 2) / 3) + 1, '\0');
  digits.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&digits[0]),
                                       reinterpret_cast<const unsigned char*>(der.data()), int(der.size()))));
  std::string pem = "-----BEGIN " + label + "-----\n";
  for (size_t at = 0; at < digits.size(); at += 64) pem += digits.substr(at, 64) + "\n";
  return pem + "-----END " + label + "-----\n";
}

// A key as OpenSSL writes it in PEM, in the structure named ("SubjectPublicKeyInfo" is the form
// `openssl rsa -pubout` writes); empty when it cannot.
std::string Encoded(EVP_PKEY* key, int selection, const char* structure) {
  std::string out;
  OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr);
  unsigned char* text = nullptr;
  size_t length = 0;
  if (encoder && OSSL_ENCODER_to_data(encoder, &text, &length)) out.assign(reinterpret_cast<char*>(text), length);
  OPENSSL_free(text);
  OSSL_ENCODER_CTX_free(encoder);
  return out;
}

std::string BuildKeyFile(const char* name) {
  return tarvo::ReadWholeFile(std::string(TARVO_BINARY_DIR) + "/keys/" + name);
}

// A key named by the setting used to be read whole, by its name, with no bound and whatever it
// was: a link to /dev/zero grew the text to 2.1 GB, a FIFO held the check up until the program was
// killed, another user's link planted in a sticky folder was followed. Now it is read through the
// walk of its name: an ordinary file of at most kMostResourceKeyBytes; anything else verifies
// nothing, at once.
TEST_F(ResourceKeySetting, OnlyAnOrdinaryFileTheWalkAcceptsNoLongerThanAKeyIsRead) {
  const std::string signedText = tarvo::test::SignWithBuildKey(kResource);
  const std::string key = BuildKeyFile("resource_public.pem");
  tarvo::test::TempFolder folder;
  const std::string own = folder.Write("key.pem", key);
  ASSERT_EQ(symlink(own.c_str(), (folder / "own-link.pem").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder / "zero.pem").c_str()), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.pem").c_str(), 0600), 0);
  // A key and blank lines after it: a key all the same, but longer than any.
  folder.Write("long.pem", key + std::string(ZXMLDocument::kMostResourceKeyBytes, '\n'));
  // Another user's link to the very key, in a sticky folder anyone may write to (where the test may
  // act as another user).
  const std::string shared = folder / "tmp";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(symlink(own.c_str(), (shared + "/key.pem").c_str()), 0);
  const bool planted = tarvo::test::MayActAsAnotherUser() &&
                       lchown((shared + "/key.pem").c_str(), tarvo::test::kOtherUser, tarvo::test::kOtherGroup) == 0;
  const struct {
    std::string name;
    bool verifies;
  } rows[] = {
      {own, true},
      {folder / "own-link.pem", true},
      {folder / "long.pem", false},
      {shared + "/key.pem", !planted},
      {folder.Path(), false},
      {"/dev/stdin", false},
      {folder / "fifo.pem", false},
      {folder / "zero.pem", false},
      {"/dev/zero", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setenv("CANTOREL_RESOURCE_KEY", row.name.c_str(), 1);
    EXPECT_EQ(Verifies(signedText), row.verifies);
  }
}

// The build's public key in the SubjectPublicKeyInfo form, read from its private key.
std::string BuildKeyAsSubjectPublicKeyInfo() {
  const std::string pem = BuildKeyFile("resource_private.pem");
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
  const std::string out = key ? Encoded(key, EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo") : std::string();
  EVP_PKEY_free(key);
  BIO_free(in);
  return out;
}

// An elliptic-curve public key in the SubjectPublicKeyInfo form.
std::string CurveKeyAsSubjectPublicKeyInfo() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  const std::string out = key ? Encoded(key, EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo") : std::string();
  EVP_PKEY_free(key);
  return out;
}

// The bytes with the first `from` replaced by `to`.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from);
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST_F(ResourceKeySetting, TakesBothPEMFormsOfAnRSAPublicKeyAndNothingElse) {
  const std::string signedText = tarvo::test::SignWithBuildKey(kResource);
  const std::string pkcs1 = BuildKeyFile("resource_public.pem");
  const std::string spki = BuildKeyAsSubjectPublicKeyInfo();
  ASSERT_EQ(spki.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u) << spki;
  const std::string pkcs1Der = PemBody(pkcs1), spkiDer = PemBody(spki);
  ASSERT_FALSE(pkcs1Der.empty());
  // The algorithm's identifier in the SubjectPublicKeyInfo: rsaEncryption (1.2.840.113549.1.1.1),
  // and the same key under RSASSA-PSS's (1.2.840.113549.1.1.10).
  const std::string rsaEncryption("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01", 11);
  const std::string rsaPss("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0a", 11);
  ASSERT_NE(spkiDer.find(rsaEncryption), std::string::npos);
  const struct Case {
    const char* name;
    std::string pem;
    bool verifies;
  } cases[] = {
      {"PKCS #1", pkcs1, true},
      {"SubjectPublicKeyInfo", spki, true},
      {"SubjectPublicKeyInfo with text around it", "key:\n" + spki + "\nend\n", true},
      {"PKCS #1 with CRLF line ends", Replaced(Replaced(pkcs1, "\n", "\r\n"), "-----\n", "-----\r\n"), true},
      {"the private key", BuildKeyFile("resource_private.pem"), false},
      {"an RSAPublicKey under the SubjectPublicKeyInfo label", Pem("PUBLIC KEY", pkcs1Der), false},
      {"a SubjectPublicKeyInfo under the RSA label", Pem("RSA PUBLIC KEY", spkiDer), true},
      {"an elliptic-curve key", CurveKeyAsSubjectPublicKeyInfo(), false},
      {"the RSA key under RSASSA-PSS's identifier", Pem("PUBLIC KEY", Replaced(spkiDer, rsaEncryption, rsaPss)), false},
      {"PKCS #1 cut short by a byte", Pem("RSA PUBLIC KEY", pkcs1Der.substr(0, pkcs1Der.size() - 1)), false},
      {"SubjectPublicKeyInfo cut short by a byte", Pem("PUBLIC KEY", spkiDer.substr(0, spkiDer.size() - 1)), false},
      // OpenSSL's decoders took a key with stray bytes after it; the key's bytes must now be all.
      {"PKCS #1 and a byte after it", Pem("RSA PUBLIC KEY", pkcs1Der + '\0'), false},
      {"SubjectPublicKeyInfo and a byte after it", Pem("PUBLIC KEY", spkiDer + '\0'), false},
      {"another label", Pem("CERTIFICATE", pkcs1Der), false},
      {"no end line", pkcs1.substr(0, pkcs1.find("-----END")), false},
      {"not base64", Replaced(pkcs1, "-----\n", "-----\n#"), false},
      {"empty", "", false},
  };
  tarvo::test::TempFolder folder;
  for (const Case& c : cases) {
    setenv("CANTOREL_RESOURCE_KEY", folder.Write("key.pem", c.pem).c_str(), 1);
    EXPECT_EQ(Verifies(signedText), c.verifies) << c.name;
  }
}

}  // namespace
