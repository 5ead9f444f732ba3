#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "MemoryAudioData.h"
#include "ZException.h"
#include "ZOutputBay.h"
#include "ZSemaphore.h"
#include "ZSignalLooper.h"
#include "ZSignalPort.h"
#include "ZWriteDriver.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A source of `budget` frames in all: channel 0 counts up from 0, channel 1 down from 0; each
// block offers what is asked of it until the budget is spent, then nothing.
class CountingSource : public TestBay {
 public:
  explicit CountingSource(uint32_t budget) : TestBay("counting", 0, 2), left(budget) {}
  void ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) override {
    const uint32_t n = frames < left ? frames : left;
    float* up = GetAudioExport(0)->GetBuffer()->GetData();
    float* down = GetAudioExport(1)->GetBuffer()->GetData();
    for (uint32_t i = 0; i < n; ++i) {
      up[i] = float(next + i);
      down[i] = -float(next + i);
    }
    next += n;
    left -= n;
    GetAudioExport(0)->SetAvailable(n);
    GetAudioExport(1)->SetAvailable(n);
  }

 private:
  uint32_t left;
  uint32_t next = 0;
};

// A looper whose posts wake a waiting test: the completion of a render is posted from the
// "write" thread.
class SignallingLooper : public RecordingLooper {
 public:
  SignallingLooper() : RecordingLooper("completion") {}
  int32_t PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target) override {
    const int32_t result = ZLooper::PostMessage(message, target);
    posted.Signal();
    return result;
  }
  ZSemaphore posted{"posted", 0};
};

// Audio data that can only be read.
class ReadOnlyData : public ZAudioData {
 public:
  int64_t GetLength() override { return 0; }
  int64_t GetPosition() override { return 0; }
  void SetPosition(int64_t) override {}
  uint32_t ReadChannels(ZBuffer**, int32_t, uint32_t, int64_t) override { return 0; }
};

// Memory audio data whose disk fills up at once.
class FullDisk : public MemoryAudioData {
 public:
  FullDisk() : MemoryAudioData(2) {}
  uint32_t WriteChannels(ZBuffer**, int32_t, uint32_t) override { ZTHROW(-1, "disk full"); }
};

// A signal looper fed by a counting source, the completion handler's looper, and a render into
// `target` with blocks of `blockFrames`.
struct Render {
  TestApp app;
  ZSignalLooper looper{&app};
  SignallingLooper completionLooper;
  DeliveryLog log;
  RecordingHandler completion{"completion", &completionLooper, &log};
  CountingSource source;
  boost::shared_ptr<ZWriteDriver> driver;

  Render(boost::shared_ptr<ZAudioData> target, uint32_t budget, uint32_t blockFrames) : source(budget) {
    source.SetLooper(&looper);  // takes the looper's maximum buffer
    looper.GetOutputBay()->Route(0, &source, 0);
    looper.GetOutputBay()->Route(1, &source, 1);
    driver.reset(new ZWriteDriver(target, &completion));
    looper.SetDriver(driver);
    looper.SetBlockSizes(blockFrames, blockFrames);
    looper.ConfigureDriver();
  }
  ~Render() { driver->Stop(); }

  // Starts the render, waits for its completion message, and answers the messages the
  // completion handler got.
  std::vector<int32_t> Run() {
    driver->Start();
    completionLooper.posted.Wait();
    driver->Stop();
    completionLooper.DispatchAll();
    std::vector<int32_t> whats;
    for (const Delivery& d : log) whats.push_back(d.what);
    return whats;
  }
};

std::vector<float> Counting(uint32_t frames, float sign) {
  std::vector<float> samples(frames);
  for (uint32_t i = 0; i < frames; ++i) samples[i] = sign * float(i);
  return samples;
}

TEST(ZWriteDriver, ARenderWritesWhatTheGraphYieldsAndPostsDoneBouncingOnce) {
  for (int32_t channels : {1, 2}) {
    SCOPED_TRACE(channels);
    boost::shared_ptr<MemoryAudioData> target(new MemoryAudioData(channels));
    Render render(target, 1024, 512);  // blocks of 512, 512, then nothing
    EXPECT_EQ(render.Run(), (std::vector<int32_t>{ZDONEBOUNCING}));
    EXPECT_EQ(render.driver->GetFailure(), nullptr);
    EXPECT_EQ(render.driver->GetFramesRendered(), 1024u);
    ASSERT_EQ(target->GetLength(), 1024);
    EXPECT_EQ(target->Samples()[0], Counting(1024, 1.0f));
    if (channels == 2) {
      EXPECT_EQ(target->Samples()[1], Counting(1024, -1.0f));
    }
    // Both output FIFOs were read, also for a one-channel target.
    EXPECT_EQ(render.looper.GetOutputFramesReadable(0), 0u);
    EXPECT_EQ(render.looper.GetOutputFramesReadable(1), 0u);
  }
}

// With blocks longer than the transfer buffers, a block's frames were once read into them whole,
// past their end; they now move in pieces of one transfer buffer.
TEST(ZWriteDriver, BlocksLongerThanTheTransferBuffersMoveInPieces) {
  boost::shared_ptr<MemoryAudioData> target(new MemoryAudioData(2));
  Render render(target, 5000, 2048);
  EXPECT_EQ(render.Run(), (std::vector<int32_t>{ZDONEBOUNCING}));
  EXPECT_EQ(target->Samples()[0], Counting(5000, 1.0f));
  EXPECT_EQ(target->Samples()[1], Counting(5000, -1.0f));
}

TEST(ZWriteDriver, StoppingARenderThatNeverProducedEndsItAndReportsIt) {
  boost::shared_ptr<MemoryAudioData> target(new MemoryAudioData(2));
  Render render(target, 0, 512);
  render.driver->Start();
  render.driver->Stop();
  render.completionLooper.DispatchAll();
  ASSERT_EQ(render.log.size(), 1u);
  EXPECT_EQ(render.log[0].what, ZDONEBOUNCING);
  EXPECT_EQ(target->GetLength(), 0);
}

TEST(ZWriteDriver, ATargetThatFailsEndsTheRenderWithItsFailure) {
  boost::shared_ptr<FullDisk> target(new FullDisk());
  Render render(target, 1024, 512);
  EXPECT_EQ(render.Run(), (std::vector<int32_t>{ZDONEBOUNCING}));
  ASSERT_NE(render.driver->GetFailure(), nullptr);
  EXPECT_EQ(render.driver->GetFailure()->GetMessage().ToStdString(), "disk full");
}

TEST(ZWriteDriver, OnlyWritableAudioDataCanBeATarget) {
  struct Case {
    boost::shared_ptr<ZAudioData> target;
    const char* refusal;
  } cases[] = {
      {boost::shared_ptr<ZAudioData>(), "The write driver needs audio data to render into"},
      {boost::shared_ptr<ZAudioData>(new ReadOnlyData()),
       "The write driver cannot render into audio data that cannot be written"},
  };
  for (const Case& c : cases) {
    try {
      ZWriteDriver driver(c.target, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.refusal);
    }
  }
  boost::shared_ptr<ZAudioData> writable(new MemoryAudioData(1));
  ZWriteDriver driver(writable, nullptr);
  EXPECT_EQ(driver.GetAudioData(), writable);
  EXPECT_EQ(driver.GetBlockSize(), 512u);
}

}  // namespace
