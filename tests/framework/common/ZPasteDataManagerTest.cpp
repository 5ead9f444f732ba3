/*
 * Tests the clipboard history that a manager builds from its XML element. Copy without rendering
 * appends the caller's audio object to a list, GetLastData returns the newest entry and ClearData
 * empties the list. The configured history length can be read but does not shorten the list, and
 * requests that are not provided raise an error and leave the history as it was.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "MemoryAudioData.h"
#include "ZPasteDataManager.h"
#include "ZRange.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(ZPasteDataManager, TheHistoryLengthComesFromPasteAttributesAndBoundsNothing) {
  struct Case {
    const char* xml;
    int32_t length;
  };
  // With no pasteattributes the length is 1, with one that lacks a history it is -1, and of two
  // the first wins, so 2 and not 9.
  const Case cases[] = {
      {"<pastedatamanager name=\"clipboard\">\n</pastedatamanager>\n", 1},
      {"<pastedatamanager>\n<pasteattributes>\n</pasteattributes>\n</pastedatamanager>\n", -1},
      {"<pastedatamanager>\n<pasteattributes history=\"2\">\n</pasteattributes>\n"
       "<pasteattributes history=\"9\">\n</pasteattributes>\n</pastedatamanager>\n",
       2},
  };
  ShellApp app;
  for (const Case& c : cases) {
    ZPasteDataManager manager(ParseXML(c.xml), &app);
    EXPECT_EQ(manager.GetHistoryLength(), c.length) << c.xml;
    boost::shared_ptr<ZAudioData> audio(new MemoryAudioData(1));
    // The same object three times makes three entries, even where the length is 1.
    for (int i = 0; i < 3; ++i) manager.Copy(audio, boost::shared_ptr<ZRange>(new ZRange(0, 10)), false);
    EXPECT_EQ(manager.GetDataCount(), 3) << c.xml;
  }
}

TEST(ZPasteDataManager, ACopyWithoutRenderingKeepsTheCallersOwnObjectNewestLast) {
  ShellApp app;
  ZPasteDataManager manager(ParseXML("<pastedatamanager name=\"clipboard\">\n</pastedatamanager>\n"), &app);
  EXPECT_STREQ(manager.GetName(), "clipboard");
  EXPECT_FALSE(manager.GetLastData());
  // Clearing an empty history is allowed.
  manager.ClearData();
  EXPECT_EQ(manager.GetDataCount(), 0);

  boost::shared_ptr<ZAudioData> first(new MemoryAudioData(2));
  boost::shared_ptr<ZAudioData> second(new MemoryAudioData(1));
  // Noted before Copy gets the pointer, to show afterwards that it still leads to the same object.
  const ZAudioData* secondObject = second.get();
  boost::shared_ptr<ZRange> range(new ZRange(10000, 5000));
  EXPECT_EQ(manager.Copy(first, range, false), 0);
  EXPECT_EQ(manager.Copy(second, range, false), 0);
  EXPECT_EQ(second.get(), secondObject);
  EXPECT_EQ(manager.GetLastData(), second);
  EXPECT_EQ(manager.GetDataCount(), 2);

  manager.ClearData();
  EXPECT_EQ(manager.GetDataCount(), 0);
  EXPECT_FALSE(manager.GetLastData());
}

TEST(ZPasteDataManager, WhatIsNotProvidedRaisesWithoutChangingTheHistory) {
  ShellApp app;
  ZPasteDataManager manager(ParseXML("<pastedatamanager>\n</pastedatamanager>\n"), &app);
  boost::shared_ptr<ZAudioData> audio(new MemoryAudioData(1));
  const boost::shared_ptr<ZAudioData> before = audio;
  // Just the code at the front of the text is compared; the wording after -2 is left open.
  EXPECT_EQ(Raised([&] { manager.Copy(audio, boost::shared_ptr<ZRange>(new ZRange(0, 10)), true); }).substr(0, 2), "-2");
  EXPECT_EQ(audio, before);
  EXPECT_EQ(manager.GetDataCount(), 0);
  EXPECT_EQ(Raised([&] { manager.GetDataById(0); }), "-2 Implement ZPasteDataManager::GetDataById()\n");
}

}  // namespace
