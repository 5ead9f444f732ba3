// Helpers shared by the tests.
#pragma once

#include <boost/shared_ptr.hpp>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/AlertRecorder.h"

namespace tarvo {
namespace test {

// "code message" of the ZException that `action` raises, or "no exception".
template <typename F>
std::string Raised(F&& action) {
  try {
    action();
  } catch (const ZException& e) {
    return std::to_string(e.GetCode()) + " " + e.GetMessage().ToStdString();
  }
  return "no exception";
}

// The message of the ZException that `action` raises, whose code must be -1 (a refusal), or
// "nothing raised".
template <typename F>
std::string Refusal(F&& action) {
  try {
    action();
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    return e.GetMessage().ToStdString();
  }
  return "nothing raised";
}

// The first element of an XML text.
inline boost::shared_ptr<ZXMLElement> ParseXML(const std::string& text) {
  ZXMLDocument document(text.data(), int(text.size()));
  return document.GetChild(0);
}

// Signs an XML text with this build's private key, as the build signs the resources.
std::string SignWithBuildKey(const std::string& text);

// Path of a file in the build's signed resources.
std::string SignedResourcePath(const std::string& name);

// Clears the recorded alerts before a test and keeps the exit hook harmless.
class AlertFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::AlertRecorder::Clear();
    carbon::AlertRecorder::SetExitHook([] { throw std::runtime_error("fatal alert ended the process"); });
  }
  void TearDown() override {
    carbon::AlertRecorder::SetExitHook(nullptr);
    carbon::AlertRecorder::Clear();
  }
};

}  // namespace test
}  // namespace tarvo
