/*
 * Checks what a paste history keeps of copied audio and what it leaves on disk. A plain copy
 * stores the caller's own object, while a rendering copy writes the range with a margin to a
 * temporary file and replaces the caller's pointer with an edit list over that file. When
 * rendering fails, the pointer and the history stay as they were and an alert is raised. The
 * sources give every frame its own value, so a shifted copy is detected. Managers live in inner
 * scopes because the removal of the temporary files is checked after they are destroyed.
 */
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "MemoryAudioData.h"
#include "TempFolder.h"
#include "ZAudioEDL.h"
#include "ZAudioEdit.h"
#include "ZBuffer.h"
#include "ZPasteDataManager.h"
#include "ZRange.h"
#include "ZRawData.h"
#include "ZRedux.h"
#include "carbon/AlertRecorder.h"
#include "carbon/Alerts.h"
#include "ProgressDialogSupport.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(ZPasteDataManager, TheHistoryLengthComesFromPasteAttributesAndBoundsNothing) {
  // Without a pasteattributes element the length is 1, with one that has no history attribute it
  // is -1, and of two elements the first counts.
  struct Case {
    const char* xml;
    int32_t length;
  };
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
    // The same object is copied three times and counted three times, so duplicates are not merged.
    // Three entries stay even when the length is 1 or 2.
    for (int i = 0; i < 3; ++i) manager.Copy(audio, boost::shared_ptr<ZRange>(new ZRange(0, 10)), false);
    EXPECT_EQ(manager.GetDataCount(), 3) << c.xml;
  }
}

TEST(ZPasteDataManager, ACopyWithoutRenderingKeepsTheCallersOwnObjectNewestLast) {
  ShellApp app;
  ZPasteDataManager manager(ParseXML("<pastedatamanager name=\"clipboard\">\n</pastedatamanager>\n"), &app);
  EXPECT_STREQ(manager.GetName(), "clipboard");
  // An empty history answers with a null pointer, and clearing it is allowed.
  EXPECT_FALSE(manager.GetLastData());
  manager.ClearData();
  EXPECT_EQ(manager.GetDataCount(), 0);

  boost::shared_ptr<ZAudioData> first(new MemoryAudioData(2));
  boost::shared_ptr<ZAudioData> second(new MemoryAudioData(1));
  // Copy can replace the pointer it is given, as a rendering copy does, so the object's address is
  // remembered to show that this one did not.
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

TEST(ZPasteDataManager, GetDataByIdAlwaysRaisesWithoutChangingTheHistory) {
  ShellApp app;
  ZPasteDataManager manager(ParseXML("<pastedatamanager>\n</pastedatamanager>\n"), &app);
  boost::shared_ptr<ZAudioData> audio(new MemoryAudioData(1));
  manager.Copy(audio, boost::shared_ptr<ZRange>(new ZRange(0, 10)), false);
  // Neither 0 nor 1 works with one entry in the history, so the failure does not depend on the id.
  // The trailing newline is part of the expected text.
  EXPECT_EQ(Raised([&] { manager.GetDataById(0); }), "-2 Implement ZPasteDataManager::GetDataById()\n");
  EXPECT_EQ(Raised([&] { manager.GetDataById(1); }), "-2 Implement ZPasteDataManager::GetDataById()\n");
  EXPECT_EQ(manager.GetDataCount(), 1);
}

// --- rendering copies ---

const int64_t kClipSourceFrames = 24000;
const char kClipboardXML[] = "<pastedatamanager name=\"clipboard\">\n</pastedatamanager>\n";

// Frame i of channel 0 is i / 32768 and of channel 1 its negation: every frame of a source is
// told apart from its neighbours, and 4-byte raw samples give it back to within 1e-6.
float Sample(int32_t channel, int64_t frame) { return (channel == 0 ? 1.0f : -1.0f) * float(frame) / 32768.0f; }

// Two channels of Sample, 4 bytes wide, that note the position asked of every read and run
// `beforeRead` (with the number of the read, from 1) ahead of it.
class Source : public MemoryAudioData {
 public:
  // The 24000 frames reach past 23192, the end of the longest render below (10000 + 5000 + 8192),
  // so that render stays inside the source. The largest sample, 23999 / 32768, is about 0.73 and
  // so within full scale.
  Source() : MemoryAudioData(2) {
    SetBitDepth(4);
    for (int32_t c = 0; c < 2; ++c)
      for (int64_t i = 0; i < kClipSourceFrames; ++i) Samples()[size_t(c)].push_back(Sample(c, i));
  }
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t position) override {
    // The position is stored before the hook runs, so its count is already the number of this
    // read, and a read that the hook makes fail is still on record.
    positions.push_back(position);
    if (beforeRead) beforeRead(positions.size());
    return MemoryAudioData::ReadChannels(buffers, channels, frames, position);
  }
  std::vector<int64_t> positions;
  std::function<void(size_t)> beforeRead;
};

// The second argument is a length, not an end frame.
boost::shared_ptr<ZRange> Range(int64_t start, int64_t length) { return boost::shared_ptr<ZRange>(new ZRange(start, length)); }

// The names of the temporary files in the folder.
std::vector<std::string> TemporaryFiles(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    // Only names that begin with these nine characters count, so other files a test puts in the
    // folder are ignored.
    if (name.compare(0, 9, "ZTempFile") == 0) names.push_back(name);
  }
  return names;
}

class ZPasteDataManagerRenderTest : public AlertFixture {
 protected:
  // Dialog records are shared between tests, so they are cleared before and after each one, inside
  // the base fixture's own set-up and tear-down.
  void SetUp() override {
    AlertFixture::SetUp();
    ClearProgressDialogs();
  }
  void TearDown() override {
    ClearProgressDialogs();
    AlertFixture::TearDown();
  }
};

TEST_F(ZPasteDataManagerRenderTest, ARenderingCopyRendersTheRangeWith8192FramesEachSideAndYieldsAnEditListOfTheRange) {
  // The render covers 8192 frames on either side of the range. For 10000+5000 it starts at 10000 -
  // 8192 = 1808 and lasts 5000 + 16384 = 21384 frames. For 1000+300 it starts at -7192 and lasts
  // 16684; the start is not clipped to 0.
  struct Case {
    int64_t start, length;
    int64_t renderStart, renderFrames;
  } cases[] = {
      {10000, 5000, 1808, 21384},
      // Near the source's start the render still begins 8192 frames early, before frame 0. This
      // source reads a negative position on from where it stands, so the range arrives in place.
      {1000, 300, -7192, 16684},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
    // Each case has its own folder, so the file count below belongs to this case alone. It is
    // declared ahead of the manager and therefore outlives it.
    TempFolder folder;
    ClearProgressDialogs();
    ShellApp app;
    // A rendering copy needs the audio manager; without one it fails, as the test of failed copies
    // shows.
    app.InstallAudioManager();
    {
      ZPasteDataManager manager(ParseXML(kClipboardXML), &app);
      boost::shared_ptr<Source> source(new Source);
      // Copy replaces `audio`, so `source` is kept beside it to read the recorded positions
      // afterwards.
      boost::shared_ptr<ZAudioData> audio = source;

      EXPECT_EQ(manager.Copy(audio, Range(c.start, c.length), true), 0);
      EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
      ASSERT_FALSE(source->positions.empty());
      EXPECT_EQ(source->positions.front(), c.renderStart);
      ASSERT_EQ(ProgressDialogs().size(), 1u);
      EXPECT_EQ(ProgressDialogs()[0].text, "Saving Data");

      // The caller and the history hold the copy: an edit list of the range's length in the
      // source's format, no longer the source.
      EXPECT_EQ(manager.GetDataCount(), 1);
      EXPECT_EQ(manager.GetLastData(), audio);
      boost::shared_ptr<ZAudioEDL> copy = boost::dynamic_pointer_cast<ZAudioEDL>(audio);
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->GetLength(), c.length);
      EXPECT_EQ(copy->GetSampleRate(), 44100.0f);
      EXPECT_EQ(copy->GetChannelCount(), 2);
      EXPECT_EQ(copy->GetBitDepth(), 4);

      // Its one edit plays the rendered file, read back from the one temporary file, from frame
      // 8192 on.
      ZAudioEDL::EditList edits = copy->GetEdits();
      ASSERT_EQ(edits.Count(), 1);
      boost::shared_ptr<ZAudioEdit> edit = edits.GetAt(0);
      // The first range is the edit's place in the copy, the second its place in the rendered
      // file. The file always begins 8192 frames before the range, so the offset is 8192 even when
      // the render started below 0.
      EXPECT_EQ(*edit->GetRange(), ZRange(0, c.length));
      EXPECT_EQ(*edit->GetSourceRange(), ZRange(8192, c.length));
      boost::shared_ptr<ZRawData> rendered = boost::dynamic_pointer_cast<ZRawData>(edit->GetSource());
      ASSERT_TRUE(rendered);
      EXPECT_EQ(rendered->GetOpenMode(), 1);
      EXPECT_EQ(rendered->GetLength(), c.renderFrames);
      const std::vector<std::string> files = TemporaryFiles(folder);
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].substr(files[0].size() - 4), ".raw");
      // Two channels of 4 bytes and no header: 21384 frames give 171072 bytes.
      EXPECT_EQ(std::filesystem::file_size(folder / files[0]), uint64_t(c.renderFrames) * 2 * 4);

      // The copy sounds as the copied range of the source.
      ZBuffer left(uint32_t(c.length), "left"), right(uint32_t(c.length), "right");
      ZBuffer* buffers[] = {&left, &right};
      EXPECT_EQ(copy->ReadChannels(buffers, 2, uint32_t(c.length), 0), uint32_t(c.length));
      for (int64_t i = 0; i < c.length; ++i) {
        // Neighbouring frames differ by 1 / 32768, about 3e-5, so this tolerance would reject a
        // copy shifted by a single frame.
        ASSERT_NEAR(left.GetData()[i], Sample(0, c.start + i), 1e-6) << "frame " << i;
        ASSERT_NEAR(right.GetData()[i], Sample(1, c.start + i), 1e-6) << "frame " << i;
      }

      // The copy started the edit's overview: once its computation has ended, it is complete.
      boost::shared_ptr<ZRedux> overview = edit->GetRedux();
      // The overview is computed on its own, so its progress is only certain once the wait has
      // returned.
      overview->WaitUntilDone();
      EXPECT_EQ(overview->GetProgress(), 1.0f);
    }
    EXPECT_TRUE(TemporaryFiles(folder).empty());
  }
}

TEST_F(ZPasteDataManagerRenderTest, AFailedRenderingCopyReportsCopyFailedChangesNothingAndLeavesNoFileBehind) {
  // `arrange` runs after the earlier plain copy and just before the failing one. The first three
  // cases fail once rendering has begun and so leave a file for a while; without a usable folder
  // or an audio manager no file is made.
  struct Case {
    const char* what;
    bool audioManager;
    std::function<void(Source&, TempFolder&)> arrange;
    bool fileMade;  // kept until the manager goes
  } cases[] = {
      {"Cancel pressed in the progress dialog", true, [](Source&, TempFolder&) { CancelProgressAt(2); }, true},
      {"the source fails on its third read", true,
       [](Source& source, TempFolder&) {
         // The first two reads succeed, so the failure arrives in the middle of rendering, when
         // the file already exists.
         source.beforeRead = [](size_t read) {
           if (read == 3) ZTHROW(-1, "The source went away.");
         };
       },
       true},
      {"the source raises something else than a ZException", true,
       [](Source& source, TempFolder&) { source.beforeRead = [](size_t) { throw std::runtime_error("broken"); }; }, true},
      {"no folder for temporary items", true,
       [](Source&, TempFolder& folder) { setenv("TMPDIR", folder.Write("not-a-folder", "").c_str(), 1); }, false},
      {"no audio manager", false, [](Source&, TempFolder&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    carbon::AlertRecorder::Clear();
    ClearProgressDialogs();
    ShellApp app;
    if (c.audioManager) app.InstallAudioManager();
    {
      ZPasteDataManager manager(ParseXML(kClipboardXML), &app);
      // An entry made beforehand shows that a failed copy neither removes nor replaces what the
      // history held.
      boost::shared_ptr<ZAudioData> earlier(new MemoryAudioData(1));
      manager.Copy(earlier, Range(0, 10), false);
      boost::shared_ptr<Source> source(new Source);
      c.arrange(*source, folder);
      boost::shared_ptr<ZAudioData> audio = source;

      // Every cause ends in the same -1 and the same alert, including an exception that is not a
      // ZException, so callers need no handler of their own and cannot tell the causes apart.
      EXPECT_EQ(manager.Copy(audio, Range(10000, 5000), true), -1);
      const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].type, kAlertStopAlert);
      EXPECT_EQ(alerts[0].message, "Copy Failed");
      EXPECT_EQ(alerts[0].explanation, "Copy failed due to file system error.");
      EXPECT_FALSE(alerts[0].fatal);
      // The caller's pointer is exchanged only on success, so after a failure the original audio
      // can be copied again.
      EXPECT_EQ(audio, source);
      EXPECT_EQ(manager.GetDataCount(), 1);
      EXPECT_EQ(manager.GetLastData(), earlier);
      // The file of an aborted render is not deleted at once; it stays until the manager is
      // destroyed at the end of this scope.
      EXPECT_EQ(TemporaryFiles(folder).size(), c.fileMade ? 1u : 0u);
    }
    EXPECT_TRUE(TemporaryFiles(folder).empty());
  }
}

TEST_F(ZPasteDataManagerRenderTest, ClearingTheHistoryKeepsTheFilesOfItsCopiesUntilTheManagerGoes) {
  TempFolder folder;
  ShellApp app;
  app.InstallAudioManager();
  // Both pointers are declared outside the inner scope, so the copies they receive outlive the
  // manager.
  boost::shared_ptr<ZAudioData> first(new Source), second(new Source);
  {
    ZPasteDataManager manager(ParseXML(kClipboardXML), &app);
    EXPECT_EQ(manager.Copy(first, Range(10000, 5000), true), 0);
    EXPECT_EQ(manager.Copy(second, Range(9000, 100), true), 0);
    EXPECT_EQ(manager.GetLastData(), second);
    // Clearing drops the entries but not the files, because copies handed out earlier still play
    // from them.
    manager.ClearData();
    EXPECT_EQ(manager.GetDataCount(), 0);
    EXPECT_FALSE(manager.GetLastData());
    EXPECT_EQ(TemporaryFiles(folder).size(), 2u);
    // The copies handed out still read their files.
    ZBuffer left(100, "left"), right(100, "right");
    ZBuffer* buffers[] = {&left, &right};
    EXPECT_EQ(second->ReadChannels(buffers, 2, 100, 0), 100u);
    // The second copy starts at source frame 9000, so its last frame, 99, is source frame 9099.
    EXPECT_NEAR(left.GetData()[99], Sample(0, 9099), 1e-6);
  }
  // `first` and `second` still hold their copies here, so the files go with the manager and not
  // with the last user of a copy.
  EXPECT_TRUE(TemporaryFiles(folder).empty());
}

}  // namespace
