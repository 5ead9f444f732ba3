// Signing of XML resources with a private key, by the same digest rule that the framework's
// verifier uses. Used by tarvo-signxml at build time and by the tests for their fixtures.
#pragma once

#include <string>

namespace tarvo {

// Answers the text with its signature element: any old signature element is removed, and
// `<signature data="HEX" />` and a line feed are appended. Throws std::runtime_error when the key
// cannot be read or the text holds something after an old signature element.
std::string SignResource(const std::string& text, const std::string& privateKeyPem);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadWholeFile(const std::string& path);

}  // namespace tarvo
