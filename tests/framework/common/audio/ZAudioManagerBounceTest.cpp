// Offline rendering by the audio manager: copies of audio data in blocks under the progress
// dialog, renders through the attached document's graph on the write driver, and how each ends.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioManagerSupport.h"
#include "ZFifoBuffer.h"
#include "ZOutputBay.h"
#include "ProgressDialogSupport.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZAudioDocument> DocumentPtr;
typedef boost::shared_ptr<ZMessage> MessagePtr;
typedef boost::shared_ptr<MemoryFile> FilePtr;

// Enough for every copy here, the longest of which asks for 2000 frames. Renders may ask for more,
// since they take no samples from this source.
const int64_t kSourceFrames = 4000;

// Two channels of PlayedSample that note each read as "<frames>@<position>" and run `onRead`
// before it.
class NotingSource : public MemoryAudioData {
 public:
  NotingSource() : MemoryAudioData(2) {
    for (int c = 0; c < 2; ++c)
      for (int64_t i = 0; i < kSourceFrames; ++i) Samples()[size_t(c)].push_back(PlayedSample(i, c));
  }
  // The read is noted before onRead runs, so a read that throws there is still in the list though
  // it delivers no samples. The hook lets a test act on the manager in the middle of a copy.
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t position) override {
    reads.push_back(std::to_string(frames) + "@" + std::to_string(position));
    if (onRead) onRead();
    return MemoryAudioData::ReadChannels(buffers, channels, frames, position);
  }
  std::vector<std::string> reads;
  std::function<void()> onRead;
};

// The expected samples for a range, from the same function that fills the source. A count of zero
// or less gives an empty list.
std::vector<float> Played(int64_t from, int64_t frames, int channel) {
  std::vector<float> samples;
  for (int64_t i = 0; i < frames; ++i) samples.push_back(PlayedSample(from + i, channel));
  return samples;
}

class ZAudioManagerBounceTest : public AlertFixture {
 protected:
  // Dialog records outlast a single test, so they are cleared here as well as in TearDown.
  // MakeEngine gives the manager its signal looper, which Looper() and every render need.
  void SetUp() override {
    AlertFixture::SetUp();
    ClearProgressDialogs();
    manager.reset(new NotingAudioManager(ParseXML("<audiomanager name=\"audio\">\n</audiomanager>\n"), &app));
    manager->MakeEngine();
  }
  void TearDown() override {
    ClearProgressDialogs();
    AlertFixture::TearDown();
  }

  boost::shared_ptr<ZRange> Range(int64_t start, int64_t length) {
    return boost::shared_ptr<ZRange>(new ZRange(start, length));
  }
  // Copies the range of the source into a new two-channel file; answers what the copy raised.
  std::string Copy(const boost::shared_ptr<NotingSource>& source, const FilePtr& file, int64_t start, int64_t length) {
    // Passing a source is what selects the copy. An empty source pointer, as in the render tests,
    // selects the render through the attached document's graph. A copy has finished or failed by
    // the time this returns.
    return Raised([&] { manager->Bounce(source, file, completion, Range(start, length), &target); });
  }
  // A document whose graph plays its play elements, attached to the manager.
  DocumentPtr Playable(const std::string& elements = PlayElementsXML()) {
    DocumentPtr document = MakeDocument<ZAudioDocument>(
        app, DocumentXML("Song", elements,
                         NetworkXML("output", "<bay name=\"player\" class=\"PlayerBayClass\">\n</bay>\n")));
    // The manager is given a raw pointer, so the fixture keeps a shared one for the length of the
    // test, even where a caller ignores the returned document.
    manager->AttachDocument(document.get());
    documents.push_back(document);
    return document;
  }
  boost::shared_ptr<ZElement> Element(const DocumentPtr& document, const char* name) {
    boost::shared_ptr<ZElement> element;
    // A missing element is reported but does not stop the test, and callers dereference the result
    // at once, so the name must exist in the document.
    EXPECT_TRUE(document->FindElement(ZString(name), element)) << name;
    return element;
  }
  // The looper as a host left it: blocks of 256 frames.
  void HostBlocks() {
    // 256 differs from the 512 frames seen after a render, so the block size alone shows whether a
    // bounce touched the looper.
    Looper().SetBlockSize(256);
    Looper().ConfigureDriver();
  }
  // Needs an engine. A test that builds a manager without one must not call this.
  ZSignalLooper& Looper() { return *manager->GetSignalLooper(); }
  std::vector<int32_t> Delivered() {
    std::vector<int32_t> whats;
    for (const Delivery& d : log) whats.push_back(d.what);
    return whats;
  }

  ManagerApp app;
  DeliveryLog log;
  // Built from the addresses of the application and the log, so both must be declared before it.
  RecordingHandler target{"completion target", &app, &log};
  // One message object serves a whole test, which lets a test compare pointers to see that this
  // very message was delivered.
  MessagePtr completion{new ZMessage(ZDONESAVING)};
  std::unique_ptr<NotingAudioManager> manager;
  std::vector<DocumentPtr> documents;
};

// --- copies ---

TEST_F(ZAudioManagerBounceTest, ACopyReadsAndWritesWholeBlocksFromTheStartUnderTheProgressDialog) {
  // Traced for 1000 frames from 100: a block of 512 at 100, then the remaining 488 at 100 + 512 =
  // 612. The bar runs from 0 to 32767 and rounds down: 512 / 1000 of it is 16776, and 512 / 1024
  // is 16383. Lengths of zero or less read and write nothing and leave the bar at 0, but still
  // show the dialog and close the file.
  struct Case {
    int64_t start, length;
    std::vector<std::string> reads;
    std::vector<uint32_t> writes;
    std::vector<SInt32> bar;
  } cases[] = {
      {100, 1000, {"512@100", "488@612"}, {512, 488}, {0, 16776, 32767}},
      {0, 1024, {"512@0", "512@512"}, {512, 512}, {0, 16383, 32767}},
      {0, 0, {}, {}, {0}},
      {50, -5, {}, {}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
    ClearProgressDialogs();
    boost::shared_ptr<NotingSource> source(new NotingSource);
    FilePtr file(new MemoryFile(2));
    EXPECT_EQ(Copy(source, file, c.start, c.length), "no exception");
    EXPECT_EQ(source->reads, c.reads);
    EXPECT_EQ(file->writes, c.writes);
    // Brings a negative length to zero, so the row of -5 expects an empty file like the row of 0.
    const int64_t copied = c.length > 0 ? c.length : 0;
    EXPECT_EQ(file->Channel(0), Played(c.start, copied, 0));
    EXPECT_EQ(file->Channel(1), Played(c.start, copied, 1));
    EXPECT_EQ(file->closes, 1);
    ASSERT_EQ(ProgressDialogs().size(), 1u);
    const ProgressRecord dialog = ProgressDialogs()[0];
    EXPECT_EQ(dialog.nib, "QTProgress");
    EXPECT_EQ(dialog.text, "Saving Data");
    EXPECT_EQ(dialog.values, c.bar);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.hidden, 1);
    EXPECT_TRUE(dialog.disposed);
    EXPECT_FALSE(manager->IsBouncing());
  }
  // Dispatched once after all four copies, so a completion posted by any of them would show up
  // here.
  app.DispatchAll();
  EXPECT_TRUE(log.empty()) << "a copy posts no completion";
}

TEST_F(ZAudioManagerBounceTest, ACancelledCopyKeepsWhatItWroteClosesTheFileAndRaisesCode7) {
  CancelProgressAt(1);
  boost::shared_ptr<NotingSource> source(new NotingSource);
  FilePtr file(new MemoryFile(2));
  EXPECT_EQ(Copy(source, file, 0, 2000), "7 User canceled bounce of data");
  // The block in hand is written before the cancel takes effect, so exactly one block of the 2000
  // frames is kept.
  EXPECT_EQ(file->writes, std::vector<uint32_t>{512});
  EXPECT_EQ(file->Channel(0), Played(0, 512, 0));
  EXPECT_EQ(file->closes, 1);
  EXPECT_EQ(ProgressDialogs()[0].hidden, 1);
  EXPECT_FALSE(manager->IsBouncing());

  // A new file, because the first one is closed. 600 frames split into 512 and 88.
  FilePtr next(new MemoryFile(2));
  EXPECT_EQ(Copy(source, next, 0, 600), "no exception") << "the cancelled copy is over";
  EXPECT_EQ(next->writes, (std::vector<uint32_t>{512, 88}));
}

// Ending or cancelling once restored the looper and the document from a render that never was,
// with an empty write driver; during a copy a cancel now only asks the copy to stop, and an end
// does nothing.
TEST_F(ZAudioManagerBounceTest, EndingOrCancellingDuringACopyOnlyStopsTheCopy) {
  DocumentPtr document = Playable();
  // A mark that a wrongly run restore of the document would be likely to disturb. The driver and
  // the block size below serve the same purpose for the looper.
  Element(document, "PlayInfoPosition")->SetZPos(77);
  HostBlocks();
  const boost::shared_ptr<ZSignalDriver> driver = Looper().GetDriver();
  boost::shared_ptr<NotingSource> source(new NotingSource);
  // Runs inside the first read. EndBounce must leave the copy going, and CancelBounce only leaves
  // a request, so this block is still read and written before the copy raises code 7.
  source->onRead = [&] {
    manager->EndBounce();
    manager->CancelBounce();
  };
  FilePtr file(new MemoryFile(2));
  EXPECT_EQ(Copy(source, file, 0, 2000), "7 User canceled bounce of data");
  EXPECT_EQ(file->writes, std::vector<uint32_t>{512});
  EXPECT_EQ(file->closes, 1);
  EXPECT_EQ(Looper().GetDriver(), driver);
  EXPECT_EQ(Looper().GetBlockFrames(), 256u);
  EXPECT_EQ(Element(document, "PlayInfoPosition")->GetZPos(), 77);
  app.DispatchAll();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(manager->IsBouncing());
}

// A failing read once left the manager bouncing for good, so that it refused every later bounce.
TEST_F(ZAudioManagerBounceTest, ABounceIsRefusedWithoutItsPartsOrDuringAnotherAndAFailingCopyEndsIt) {
  boost::shared_ptr<NotingSource> source(new NotingSource);
  FilePtr file(new MemoryFile(2));
  EXPECT_EQ(Raised([&] { manager->Bounce(source, FilePtr(), completion, Range(0, 10), &target); }),
            "-1 Bounce needs audio data to write into");
  EXPECT_EQ(Raised([&] { manager->Bounce(source, file, completion, boost::shared_ptr<ZRange>(), &target); }),
            "-1 Bounce needs a range of frames");
  // Both refusals come before the dialog is made, so no record of one exists.
  EXPECT_TRUE(ProgressDialogs().empty());

  std::string nested;
  int reads = 0;
  // The first read tries a second bounce and keeps its refusal, then lets the copy go on. The
  // second read throws. That is why one block of 512 is in the file when the copy fails.
  source->onRead = [&] {
    if (++reads == 2) ZTHROW(-1, "read failed");
    nested = Raised([&] { manager->Bounce(source, FilePtr(new MemoryFile(2)), completion, Range(0, 10), &target); });
  };
  EXPECT_EQ(Copy(source, file, 0, 2000), "-1 read failed");
  EXPECT_EQ(nested, "-1 A bounce is already under way");
  EXPECT_EQ(file->writes, std::vector<uint32_t>{512});
  EXPECT_FALSE(manager->IsBouncing());
  EXPECT_FALSE(ProgressDialogs()[0].visible);

  // The hook would otherwise try another nested bounce during the next copy, which is here to show
  // that the manager accepts work again.
  source->onRead = nullptr;
  EXPECT_EQ(Copy(source, FilePtr(new MemoryFile(2)), 0, 100), "no exception");
}

// --- renders through the graph ---

TEST_F(ZAudioManagerBounceTest, ARenderPlaysTheRangeIntoTheFileThenRestoresTheLooperAndTheDocumentAndPostsOnce) {
  DocumentPtr document = Playable();
  // Looping is on and the two positions hold values unlike the range, so the checks after the
  // render show that each was put back. The loop must also not cut into the 3000 frames that are
  // played.
  Element(document, "LoopState")->SetDiscrete(1, true);
  Element(document, "PlayInfoPosition")->SetZPos(77);
  Element(document, "PlayInfoEndPosition")->SetZPos(99);
  HostBlocks();
  FilePtr file(new MemoryFile(2));
  manager->Bounce(boost::shared_ptr<ZAudioData>(), file, completion, Range(1000, 3000), &target);
  // Unlike a copy, a render returns while it is still running.
  EXPECT_TRUE(manager->IsBouncing());
  // The wait lasts until the write driver's word is queued, and the dispatch then handles it on
  // this thread. Without the dispatch the manager would still count as bouncing.
  app.doneBouncing.Wait();
  app.DispatchAll();

  EXPECT_FALSE(manager->IsBouncing());
  EXPECT_EQ(file->Channel(0), Played(1000, 3000, 0));
  EXPECT_EQ(file->Channel(1), Played(1000, 3000, 1));
  EXPECT_EQ(file->closes, 1);
  // The looper is back on the manager's own driver, but with blocks of 512 frames and not the 256
  // the host had set. The output fifo has 16 * 512 = 8192 frames free.
  EXPECT_EQ(Looper().GetDriver(), manager->GetDriver());
  EXPECT_EQ(Looper().GetBlockFrames(), 512u);
  EXPECT_EQ(Looper().GetOutputBay()->GetFifo(0)->FramesWritable(), 16u * 512u);
  // Playback is left stopped, while the loop state and both positions return to what they were
  // before the render.
  EXPECT_EQ(Element(document, "PlayInfoState")->GetDiscrete(), 0);
  EXPECT_EQ(Element(document, "LoopState")->GetDiscrete(), 1);
  EXPECT_EQ(Element(document, "PlayInfoPosition")->GetZPos(), 77);
  EXPECT_EQ(Element(document, "PlayInfoEndPosition")->GetZPos(), 99);
  EXPECT_EQ(Delivered(), std::vector<int32_t>{ZDONESAVING});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, completion.get());
  // A second dispatch shows that the completion is not posted again.
  app.DispatchAll();
  EXPECT_EQ(log.size(), 1u);
}

// A render ended by a cancel still hears from its write driver later; that word once ended the
// next render at once. It is now dropped.
TEST_F(ZAudioManagerBounceTest, ACancelledRenderPostsNothingAndItsLateEndDoesNotEndTheNextRender) {
  DocumentPtr document = Playable();
  Element(document, "PlayInfoPosition")->SetZPos(77);
  FilePtr cancelled(new MemoryFile(2)), next(new MemoryFile(2));
  manager->Bounce(boost::shared_ptr<ZAudioData>(), cancelled, completion, Range(0, 20000), &target);
  // A cancel ends the render within the call: the file is closed and the driver and elements are
  // restored before anything is dispatched.
  manager->CancelBounce();
  EXPECT_FALSE(manager->IsBouncing());
  EXPECT_EQ(cancelled->closes, 1);
  EXPECT_EQ(Looper().GetDriver(), manager->GetDriver());
  EXPECT_EQ(Element(document, "PlayInfoState")->GetDiscrete(), 0);
  EXPECT_EQ(Element(document, "PlayInfoPosition")->GetZPos(), 77);

  // An empty range plays nothing, so the next render waits for its first frames until it is ended.
  manager->Bounce(boost::shared_ptr<ZAudioData>(), next, completion, Range(500, 0), &target);
  app.doneBouncing.Wait();  // the cancelled render's word, posted before CancelBounce returned
  app.DispatchAll();
  // The old word has now been handled, yet the new render still holds the write driver and its
  // file is open.
  EXPECT_TRUE(manager->IsBouncing());
  EXPECT_NE(Looper().GetDriver(), manager->GetDriver());
  EXPECT_EQ(next->closes, 0);

  manager->CancelBounce();
  // The second cancelled render sends a late word too. Waiting for it and dispatching it shows
  // that it is dropped when no render is running, with the file closed just once.
  app.doneBouncing.Wait();
  app.DispatchAll();
  EXPECT_FALSE(manager->IsBouncing());
  EXPECT_EQ(next->closes, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Element(document, "PlayInfoPosition")->GetZPos(), 77);
}

// A render without the looper or the play elements once marked the manager as bouncing and left
// it so; it is now refused before anything changes, and ending or cancelling then does nothing.
TEST_F(ZAudioManagerBounceTest, ARenderNeedsTheLooperAndAllFourPlayElementsAndIsRefusedBeforeAnythingChanges) {
  const std::string position =
      "<element name=\"PlayInfoPosition\" class=\"ZElementClass\" type=\"ZPOS\">\n</element>\n";
  const std::string end = "<element name=\"PlayInfoEndPosition\" class=\"ZElementClass\" type=\"ZPOS\">\n</element>\n";
  // One text covers a missing document, a missing element and an element of the wrong type, so all
  // rows but the last share it.
  const char* refusal =
      "-1 Cannot render through the network: the attached document needs the discrete elements PlayInfoState and "
      "LoopState and the position elements PlayInfoPosition and PlayInfoEndPosition";
  struct Case {
    const char* name;
    std::string elements;  // of the attached document
    bool engine;
    std::string raised;
  } cases[] = {
      {"no document", "", true, refusal},
      {"no LoopState", DiscreteXML("PlayInfoState", 2) + position + end, true, refusal},
      {"no PlayInfoEndPosition", DiscreteXML("PlayInfoState", 2) + DiscreteXML("LoopState", 2) + position, true,
       refusal},
      {"a LoopState that is no discrete element",
       DiscreteXML("PlayInfoState", 2) + FloatXML("LoopState") + position + end, true, refusal},
      {"no engine", PlayElementsXML(), false, "-1 Cannot render through the network: there is no signal looper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager for each row, so no engine or attached document carries over from the row
    // before.
    manager.reset(new NotingAudioManager(ParseXML("<audiomanager>\n</audiomanager>\n"), &app));
    DocumentPtr document;
    if (c.engine) {
      manager->MakeEngine();
      // Sets 256 frames so that a refused render that had already configured the looper would be
      // noticed.
      HostBlocks();
    }
    if (!c.elements.empty()) document = Playable(c.elements);
    // Taken before the bounce, to compare with the looper's driver afterwards.
    const boost::shared_ptr<ZSignalDriver> driver = manager->GetDriver();
    FilePtr file(new MemoryFile(2));
    EXPECT_EQ(
        Raised([&] { manager->Bounce(boost::shared_ptr<ZAudioData>(), file, completion, Range(0, 100), &target); }),
        c.raised);
    EXPECT_FALSE(manager->IsBouncing());
    // With no bounce under way both calls must do nothing, even in the row without an engine.
    manager->EndBounce();
    manager->CancelBounce();
    if (c.engine) {
      EXPECT_EQ(Looper().GetDriver(), driver);
      EXPECT_EQ(Looper().GetBlockFrames(), 256u);
    }
    boost::shared_ptr<ZElement> state;
    // The row without a document has nothing to look up, hence the test of the pointer first.
    if (document && document->FindElement(ZString("PlayInfoState"), state)) {
      EXPECT_EQ(state->GetDiscrete(), 0);
    }
    // A refused file is left open, whereas a render that started closes its file once however it
    // ends.
    EXPECT_EQ(file->closes, 0);
  }
  app.DispatchAll();
  EXPECT_TRUE(log.empty());
}

TEST_F(ZAudioManagerBounceTest, ARenderThatCannotWriteEndsWithItsFailureOnceTheLooperIsBackAndPostsNothing) {
  DocumentPtr document = Playable();
  FilePtr file(new MemoryFile(2));
  file->failWrites = true;
  manager->Bounce(boost::shared_ptr<ZAudioData>(), file, completion, Range(0, 3000), &target);
  app.doneBouncing.Wait();
  // The write fails during the render, but its error is raised only here, from the dispatch that
  // handles the driver's word. By then the file is closed and the looper and play state are
  // restored, as the checks below confirm.
  EXPECT_EQ(Raised([&] { app.DispatchAll(); }), "-1 disk full");
  EXPECT_FALSE(manager->IsBouncing());
  EXPECT_EQ(file->closes, 1);
  EXPECT_EQ(Looper().GetDriver(), manager->GetDriver());
  EXPECT_EQ(Element(document, "PlayInfoState")->GetDiscrete(), 0);
  app.DispatchAll();
  EXPECT_TRUE(log.empty());
}

TEST_F(ZAudioManagerBounceTest, AManagerThatGoesDuringARenderStopsItsWriteDriver) {
  Playable();
  // Shared pointers to the looper and, below, to the write driver keep both alive after the
  // manager is gone, so the driver can still be asked whether it stopped.
  boost::shared_ptr<ZSignalLooper> looper = manager->GetSignalLooper();
  manager->Bounce(boost::shared_ptr<ZAudioData>(), FilePtr(new MemoryFile(2)), completion, Range(0, 100000), &target);
  const boost::shared_ptr<ZSignalDriver> writer = looper->GetDriver();
  // Makes sure the render has really put its own driver in place. Otherwise the check after the
  // reset would look at the wrong one.
  ASSERT_NE(writer, manager->GetDriver());
  manager.reset();
  EXPECT_TRUE(writer->IsStopped());
  // Whatever the render left in the queue must be harmless to dispatch without the manager, and no
  // completion may reach the target.
  app.DispatchAll();
  EXPECT_TRUE(log.empty());
}

}  // namespace
