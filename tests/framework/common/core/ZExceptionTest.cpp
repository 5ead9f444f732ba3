/*
 * Checks how exceptions and standard alerts reach the user, by reading back what the alert
 * recorder caught. Report turns code and message into a stop alert that is not fatal, and the
 * expected text is rebuilt here from the message, the code and kTail. Fatal alerts are tested
 * twice: under the fixture, where the exit hook throws, and without it, where the process ends.
 */
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZException.h"
#include "ZStandardAlert.h"
#include "carbon/AlertRecorder.h"
#include "carbon/Alerts.h"

using tarvo::ZException;
using tarvo::ZString;

namespace {

const char kTail[] = ". You should close the plugin and remove it from any inserts before trying to use it again";

class ZExceptionReport : public tarvo::test::AlertFixture {};

TEST_F(ZExceptionReport, ShowsTheMessageAndCodeInANonFatalStopAlert) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {{-1, "Couldn't find Key in Message"}, {-2, "Implement ZWindow::Minimize"}};
  for (const Case& c : cases) {
    // The recorder keeps alerts across rows, so it is emptied before each one for the size check
    // to mean one report.
    carbon::AlertRecorder::Clear();
    ZException e(c.code, ZString(c.message), ZString(__FILE__), __LINE__);
    e.Report();
    auto alerts = carbon::AlertRecorder::Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].type, kAlertStopAlert);
    EXPECT_EQ(alerts[0].message, "An exception has occurred");
    // For the second row this is "Implement ZWindow::Minimize", a line break, "Code -2" and then
    // kTail.
    EXPECT_EQ(alerts[0].explanation, std::string(c.message) + "\nCode " + std::to_string(c.code) + kTail);
    EXPECT_FALSE(alerts[0].fatal);
  }
}

TEST_F(ZExceptionReport, ANullMessageReportsWithoutText) {
  ZException e(-1, ZString(), ZString(), 0);
  e.Report();
  auto alerts = carbon::AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].explanation, std::string("\nCode -1") + kTail);
}

TEST_F(ZExceptionReport, AMessageTooLongForTheBufferIsCut) {
  ZException e(-1, ZString(std::string(10000, 'm')), ZString(), 0);
  // The message alone exceeds the limit, so the 4095 characters left are all message; the code and
  // the closing advice are cut off.
  EXPECT_EQ(e.FormatReport().size(), 4095u);
  e.Report();
  EXPECT_EQ(carbon::AlertRecorder::Alerts().at(0).explanation.size(), 4095u);
}

TEST_F(ZExceptionReport, RaisedByTheMacroItCarriesCodeMessageAndPlace) {
  try {
    ZTHROW(-1, "Message not found");
    FAIL();
  } catch (ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_TRUE(e.GetMessage() == "Message not found");
    EXPECT_NE(e.GetLine(), 0);
    EXPECT_NE(e.GetFile().ToStdString().find("ZExceptionTest.cpp"), std::string::npos);
  }
}

TEST_F(ZExceptionReport, AFatalAlertCallsTheExitHook) {
  // Here the exit hook throws a std::runtime_error, so the test survives and can look at the alert
  // recorded before it.
  EXPECT_THROW(tarvo::ShowStandardAlert(0, true, ZString("Error"), ZString("Failed to load resource.")),
               std::runtime_error);
  auto alerts = carbon::AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(alerts[0].fatal);
  EXPECT_EQ(alerts[0].explanation, "Failed to load resource.");
}

// Uses no fixture, so the default exit stays in force; EXPECT_EXIT runs the call in a child
// process and checks for status 1.
TEST(ZExceptionDeathTest, AFatalAlertEndsTheProcessByDefault) {
  EXPECT_EXIT(tarvo::ShowStandardAlert(0, true, ZString("Error"), ZString("Failed to load resource.")),
              ::testing::ExitedWithCode(1), "");
}

}  // namespace
