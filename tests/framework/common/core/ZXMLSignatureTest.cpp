#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ResourceSigner.h"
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

}  // namespace
