/*
 * Checks that a ZXMLDocument built from a ZFile holds the file's text unchanged and parses it, and
 * that a file it cannot read makes the constructor throw. The caller has to open the file for
 * reading first, as the constructor does not do so itself.
 */
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZException;
using tarvo::ZFile;
using tarvo::ZXMLDocument;
using tarvo::test::TempFolder;

namespace {

using tarvo::test::FileAt;

TEST(ZXMLDocumentFromFile, ReadsTheWholeFileAsItsText) {
  TempFolder folder;
  const std::string text = "<preset name=\"Soft\">\n<!-- kept -->\n</preset>\n";
  boost::shared_ptr<ZFile> file = FileAt(folder.Write("p.xml", text));
  ASSERT_TRUE(file->Open(1, false));
  ZXMLDocument document(file);
  EXPECT_EQ(std::string(document.GetText(), size_t(document.GetLength())), text);
  // The terminator lies just past GetLength and is not counted in it.
  EXPECT_EQ(document.GetText()[document.GetLength()], '\0');
  ASSERT_EQ(document.CountNamedChildren("preset"), 1);
  EXPECT_STREQ(document.GetNamedChild("preset", 0)->GetAttribute("name"), "Soft");
}

TEST(ZXMLDocumentFromFile, TheFilesExceptionPassesThrough) {
  TempFolder folder;
  boost::shared_ptr<ZFile> closed = FileAt(folder.Write("p.xml", "<a />"));
  try {
    ZXMLDocument document(closed);
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetMessage().ToStdString(), "Cannot get source file size");
  }
  // A second ZFile on the file written above, this time open but not readable.
  boost::shared_ptr<ZFile> writeOnly = FileAt(folder / "p.xml");
  ASSERT_TRUE(writeOnly->Open(2, false));
  EXPECT_THROW(ZXMLDocument document(writeOnly), ZException);
}

}  // namespace
