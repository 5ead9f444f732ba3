#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "CountingAllocator.h"
#include "LooperSupport.h"
#include "PluginLogs.h"
#include "TestSupport.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZFifoBuffer.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZOutputBay.h"
#include "ZSemaphore.h"
#include "ZSignalDriver.h"
#include "ZSignalLooper.h"
#include "ZSignalPort.h"
#include "ZThruBay.h"
#include "log_registry.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A test bay that notes the messages it gets and how often it is prepared.
class ListeningBay : public TestBay {
 public:
  ListeningBay(const char* name, int imports, int exports) : TestBay(name, imports, exports) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    received.push_back(message->what);
    TestBay::HandleZMessage(message);
  }
  bool Prepare() override {
    ++prepares;
    return TestBay::Prepare();
  }
  std::vector<int32_t> received;
  int prepares = 0;
};

// A signal looper with a plain (host-driven) driver, owned by an application.
// The signal looper with its queue lock in reach, so that a test can hold the queue.
class HoldableSignalLooper : public ZSignalLooper {
 public:
  using ZSignalLooper::ZSignalLooper;
  using ZLooper::GetQueueLock;
};

struct LooperFixture : ::testing::Test {
  TestApp app;
  HoldableSignalLooper looper{&app};
  boost::shared_ptr<ZSignalDriver> driver{new ZSignalDriver()};

  void SetUp() override { looper.SetDriver(driver); }

  void Configure(uint32_t frames) {
    looper.SetBlockSize(frames);
    looper.ConfigureDriver();
  }
};

// The host path through a thru bay: input bay -> thru -> output bay, two channels, set up in the
// order the plug-in wrapper follows.
struct HostPathFixture : LooperFixture {
  std::unique_ptr<ZThruBay> thru;

  void SetUp() override {
    LooperFixture::SetUp();
    ParsedXML xml("<bay name=\"thru\" class=\"ZThruBayClass\" numchannels=\"2\">\n</bay>\n");
    thru.reset(new ZThruBay(xml.Root(), &app));
    thru->SetLooper(&looper);
    thru->Route(0, looper.GetInputBay(), 0);
    thru->Route(1, looper.GetInputBay(), 1);
    looper.GetOutputBay()->Route(0, thru.get(), 0);
    looper.GetOutputBay()->Route(1, thru.get(), 1);
    looper.BroadcastReset();
    looper.DispatchAll();
    Configure(256);
    looper.DispatchAll();
  }
  void TearDown() override { thru.reset(); }

  // Host buffer `index` of `frames` frames: channel 0 counts up from index * frames, channel 1 is
  // its negative.
  static std::vector<std::vector<float>> HostInput(uint32_t index, uint32_t frames) {
    std::vector<std::vector<float>> in(2, std::vector<float>(frames));
    for (uint32_t i = 0; i < frames; ++i) {
      in[0][i] = float(index * frames + i);
      in[1][i] = -in[0][i];
    }
    return in;
  }

  bool RunHostBuffer(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, uint32_t frames) {
    const float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    return looper.ProcessHostBuffer(inputs, outputs, 2, frames);
  }
};

// Captures what reaches "plugin.err" while it lives.
class ErrorLogCapture {
 public:
  ErrorLogCapture() : lines(new std::vector<std::string>()) {
    // Lines cached by earlier tests go out before this capture listens.
    log_registry::instance().set_caching(false, 0);
    named_log& err = PluginErrorLog();
    boost::shared_ptr<std::vector<std::string>> sink = lines;
    err.impl()->add_appender([sink](const std::string&, const std::string& text) { sink->push_back(text); }, 0);
    err.impl()->set_enabled(true);
  }
  ~ErrorLogCapture() {
    PluginErrorLog().impl()->set_enabled(false);
    log_registry::instance().set_caching(true, 256);
  }
  boost::shared_ptr<std::vector<std::string>> lines;
};

// --- format ---

TEST(ZSignalLooper, BlockSizesRoundUpToAPowerOfTwo) {
  TestApp app;
  ZSignalLooper looper(&app);
  EXPECT_EQ(looper.GetBlockFrames(), 512u);
  EXPECT_EQ(looper.GetSampleRate(), 44100.0f);
  struct Case {
    uint32_t asked, block;
  } cases[] = {{300, 512}, {512, 512}, {513, 1024}, {0, 1}, {1, 1}, {3, 4}, {0x80000000u, 0x80000000u}};
  for (const Case& c : cases) {
    looper.SetBlockSize(c.asked);
    EXPECT_EQ(looper.GetBlockFrames(), c.block) << c.asked;
  }
  looper.SetBlockSize(300);
  EXPECT_EQ(Refusal([&] { looper.SetBlockSize(0x80000001u); }),
            "A block of 2147483649 frames is larger than 2147483648 frames");
  EXPECT_EQ(looper.GetBlockFrames(), 512u);
}

TEST_F(LooperFixture, ConfiguringGivesTheDriverTheFormatAndEveryFifoAndPortBufferOneEmptyBlock) {
  looper.SetSampleRate(48000.0f);
  EXPECT_EQ(looper.GetInputFramesWritable(0), 0u);  // no FIFOs before the first configuration
  Configure(200);
  EXPECT_EQ(driver->GetLooper(), &looper);
  EXPECT_EQ(driver->GetBlockSize(), 256u);
  EXPECT_EQ(driver->GetSampleRate(), 48000.0f);
  EXPECT_TRUE(driver->IsOpen());
  EXPECT_TRUE(driver->IsStopped());  // configuring starts nothing
  for (int32_t c = 0; c < 2; ++c) {
    EXPECT_EQ(looper.GetInputFramesWritable(c), 256u);
    EXPECT_EQ(looper.GetInputBay()->GetFifo(c)->FramesReadable(), 0u);
    EXPECT_EQ(looper.GetOutputFramesReadable(c), 0u);
    EXPECT_EQ(looper.GetOutputBay()->GetFifo(c)->FramesWritable(), 256u);
    EXPECT_EQ(looper.GetInputBay()->GetAudioExport(c)->GetBuffer()->GetLength(), 256u);
    EXPECT_EQ(looper.GetOutputBay()->GetAudioImport(c)->GetBuffer()->GetLength(), 256u);
  }
  EXPECT_EQ(looper.GetOutputBay()->GetSampleRate(), 48000.0f);
  EXPECT_TRUE(looper.GetOutputBay()->IsSink());
  EXPECT_TRUE(looper.GetOutputBay()->IsActive());
}

TEST_F(LooperFixture, AFifoCapacityThatIsNoPowerOfTwoStopsTheConfiguration) {
  Configure(256);
  looper.SetBlockSizes(300, 300);
  EXPECT_EQ(Refusal([&] { looper.ConfigureDriver(); }), "Fifo Buffer must have power of 2 size");
  EXPECT_EQ(looper.GetInputFramesWritable(0), 256u);  // the old FIFOs stay
  EXPECT_EQ(Refusal([&] { looper.SetOutputFifoBlocks(3); }), "Fifo Buffer must have power of 2 size");
}

TEST_F(LooperFixture, OutputFifosCanHoldSeveralBlocks) {
  Configure(256);
  looper.SetOutputFifoBlocks(16);
  EXPECT_EQ(looper.GetOutputBay()->GetFifo(1)->FramesWritable(), 4096u);
  EXPECT_EQ(looper.GetInputFramesWritable(1), 256u);
}

// --- handlers ---

TEST_F(LooperFixture, ASignalBayThatJoinsIsPreparedAndGetsTheFormatAndOtherHandlersOnlyTheRate) {
  looper.DispatchAll();  // the two bays' own format messages
  looper.SetBlockSize(128);
  looper.SetSampleRate(22050.0f);
  DeliveryLog log;
  RecordingHandler plain("plain", &looper, &log);
  EXPECT_EQ(looper.CountQueued(), 0);  // a handler that is no signal bay changes nothing

  ListeningBay bay("bay", 1, 1);
  bay.SetLooper(&looper);
  EXPECT_EQ(bay.prepares, 1);
  looper.DispatchAll();
  EXPECT_EQ(bay.received, (std::vector<int32_t>{ZMAXBUFFERCHANGED, ZSAMPLERATECHANGED}));
  EXPECT_EQ(bay.GetMaxBuffer(), 128);
  EXPECT_EQ(bay.GetSampleRate(), 22050.0f);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].what, ZSAMPLERATECHANGED);
  EXPECT_EQ(looper.GetOutputBay()->GetSampleRate(), 22050.0f);
  EXPECT_EQ(looper.GetOutputBay()->GetMaxBuffer(), 512);  // "maxbuf" went to the new bay alone
}

// --- rendering ---

TEST_F(HostPathFixture, TheHostPathThroughAThruGraphAddsNoDelay) {
  for (uint32_t b = 0; b < 5; ++b) {
    std::vector<std::vector<float>> in = HostInput(b, 256);
    std::vector<std::vector<float>> out(2, std::vector<float>(256, 99.0f));
    EXPECT_TRUE(RunHostBuffer(in, out, 256));
    EXPECT_EQ(out, in) << "buffer " << b;
    EXPECT_EQ(looper.GetOutputFramesReadable(0), 0u);
  }
}

// Host buffers smaller than the block: the samples of each buffer still come back in it.
TEST_F(HostPathFixture, HostBuffersSmallerThanTheBlockComeBackInTheSameBuffer) {
  for (uint32_t b = 0; b < 6; ++b) {
    std::vector<std::vector<float>> in = HostInput(b, 100);
    std::vector<std::vector<float>> out(2, std::vector<float>(100, 99.0f));
    EXPECT_TRUE(RunHostBuffer(in, out, 100));
    EXPECT_EQ(out, in) << "buffer " << b;
  }
}

TEST_F(HostPathFixture, TheHostPathAllocatesNothingOnceRunning) {
  std::vector<std::vector<float>> in = HostInput(0, 256);
  std::vector<std::vector<float>> out(2, std::vector<float>(256));
  RunHostBuffer(in, out, 256);
  int allocations = 0;
  {
    AudioThreadScope audio;
    for (int b = 0; b < 8; ++b) RunHostBuffer(in, out, 256);
    allocations = audio.Allocations();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(out, in);
}

// A host buffer larger than the FIFOs, or more host channels than the looper has, once left the
// host's output as it was (stale samples); such output is silence now, and each shortfall is
// still logged.
TEST_F(HostPathFixture, OutputTheFifosCannotDeliverIsSilenceAndTheShortfallIsLogged) {
  ErrorLogCapture capture;
  std::vector<std::vector<float>> in = HostInput(1, 300);
  std::vector<std::vector<float>> out(2, std::vector<float>(300, 99.0f));
  EXPECT_FALSE(RunHostBuffer(in, out, 300));
  EXPECT_EQ(out, std::vector<std::vector<float>>(2, std::vector<float>(300, 0.0f)));
  EXPECT_EQ(*capture.lines, (std::vector<std::string>{
                                "Input FIFO 0 has room for 256 of 300 frames; no channel's input is taken",
                                "Input FIFO 1 has room for 256 of 300 frames; no channel's input is taken",
                                "Output FIFO 0 holds 0 of 300 frames; the channel's output is silence",
                                "Output FIFO 1 holds 0 of 300 frames; the channel's output is silence"}));

  capture.lines->clear();
  std::vector<float> third(256, 7.0f), thirdOut(256, 99.0f);
  in = HostInput(2, 256);
  out.assign(2, std::vector<float>(256, 99.0f));
  const float* inputs[] = {in[0].data(), in[1].data(), third.data()};
  float* outputs[] = {out[0].data(), out[1].data(), thirdOut.data()};
  EXPECT_FALSE(looper.ProcessHostBuffer(inputs, outputs, 3, 256));
  EXPECT_EQ(out, in);  // the looper's own channels are unharmed
  EXPECT_EQ(thirdOut, std::vector<float>(256, 0.0f));
  EXPECT_EQ(*capture.lines,
            (std::vector<std::string>{"Input FIFO 2 has room for 0 of 256 frames; the channel's input is dropped",
                                      "Output FIFO 2 holds 0 of 256 frames; the channel's output is silence"}));
}

// One channel's input FIFO short of room once dropped that channel's buffer and took the other's,
// so the channels drifted apart; now a buffer one channel cannot take reaches no channel.
TEST_F(HostPathFixture, ABufferOneChannelCannotTakeReachesNoChannel) {
  ErrorLogCapture capture;
  std::vector<float> stray(100, 5.0f);
  looper.WriteInput(stray.data(), 100, 0);
  std::vector<std::vector<float>> in = HostInput(1, 256);
  std::vector<std::vector<float>> out(2, std::vector<float>(256, 99.0f));
  EXPECT_FALSE(RunHostBuffer(in, out, 256));
  EXPECT_EQ(looper.GetInputFramesWritable(1), looper.GetInputFramesWritable(0))
      << "channel 1 kept frames of a buffer that channel 0 could not take";
  EXPECT_EQ(capture.lines->front(), "Input FIFO 0 has room for 156 of 256 frames; no channel's input is taken");
}

// The records waiting in the queue are delivered by the host path on the audio thread; there
// it must neither wait for the queue nor free what it delivered.
struct AudioDrainFixture : HostPathFixture {
  DeliveryLog log;
  std::unique_ptr<RecordingHandler> recorder;

  void SetUp() override {
    HostPathFixture::SetUp();
    log.reserve(16);  // the recorder itself must not allocate on the audio thread
    recorder.reset(new RecordingHandler("recorder", &looper, &log));
  }
  void TearDown() override {
    recorder.reset();
    HostPathFixture::TearDown();
  }
  // Posts a message that only the queue holds.
  void Post(int32_t what) { looper.PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(what)), recorder.get()); }
};

TEST_F(AudioDrainFixture, WhileAnotherThreadHoldsTheQueueTheBlockRendersAndTheMessagesArriveLater) {
  Post(ZUSERMESSAGESTART);
  ZSemaphore held("held", 0), release("release", 0);
  std::thread holder([&] {
    ZSemaphoreLocker guard(looper.GetQueueLock());
    held.Signal();
    release.Wait();
  });
  held.Wait();
  std::vector<std::vector<float>> in = HostInput(0, 256);
  std::vector<std::vector<float>> out(2, std::vector<float>(256, 99.0f));
  EXPECT_TRUE(RunHostBuffer(in, out, 256));
  EXPECT_EQ(out, in);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(looper.CountQueued(), 1);
  release.Signal();
  holder.join();

  in = HostInput(1, 256);
  EXPECT_TRUE(RunHostBuffer(in, out, 256));
  EXPECT_EQ(out, in);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].what, ZUSERMESSAGESTART);
  EXPECT_EQ(looper.CountQueued(), 0);
}

// The host path once released each delivered record, and with it the message, on the audio
// thread; the records are kept as spent now and freed by the looper thread.
TEST_F(AudioDrainFixture, ARenderWithQueuedMessagesNeitherAllocatesNorFreesAndTheLooperThreadFreesThem) {
  std::vector<std::vector<float>> in = HostInput(0, 256);
  std::vector<std::vector<float>> out(2, std::vector<float>(256));
  RunHostBuffer(in, out, 256);
  for (int32_t i = 0; i < 5; ++i) Post(ZUSERMESSAGESTART + i);
  int allocations = -1, frees = -1;
  {
    AudioThreadScope audio;
    RunHostBuffer(in, out, 256);
    allocations = audio.Allocations();
    frees = audio.Frees();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(out, in);
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(looper.CountSpent(), 5);
  looper.ReleaseSpent();
  EXPECT_EQ(looper.CountSpent(), 0);
}

TEST_F(HostPathFixture, ABlockMovesWhatTheInputHoldsAndEndsWithAPassThatProducesNothing) {
  EXPECT_EQ(looper.ProcessBlock(0), 0u);
  EXPECT_EQ(looper.ProcessBlock(256), 0u);  // empty input FIFOs
  std::vector<std::vector<float>> in = HostInput(0, 100);
  looper.WriteInput(in[0].data(), 100, 0);
  looper.WriteInput(in[1].data(), 100, 1);
  EXPECT_EQ(looper.ProcessBlock(256), 100u);
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 100u);
  EXPECT_EQ(looper.GetOutputFramesReadable(1), 100u);
  std::vector<float> out(100);
  looper.ReadOutput(out.data(), 100, 1);
  EXPECT_EQ(out, in[1]);

  looper.GetOutputBay()->DisconnectAll();
  looper.WriteInput(in[0].data(), 100, 0);
  looper.WriteInput(in[1].data(), 100, 1);
  EXPECT_EQ(looper.ProcessBlock(256), 0u);  // an unrouted output bay
}

TEST_F(HostPathFixture, TransfersBeyondTheFifosAreRefusedAndMoveNothing) {
  std::vector<float> samples(257, 1.0f);
  EXPECT_EQ(Refusal([&] { looper.WriteInput(samples.data(), 257, 0); }), "Read first");
  EXPECT_EQ(looper.GetInputFramesWritable(0), 256u);
  EXPECT_EQ(Refusal([&] { looper.ReadOutput(samples.data(), 1, 0); }), "Write first");
  ZBuffer buffer(4, "buffer");
  EXPECT_EQ(Refusal([&] { looper.ReadOutputBuffer(&buffer, 1, 1); }), "Write first");
  EXPECT_EQ(Refusal([&] { looper.WriteInput(samples.data(), 1, 2); }),
            "The signal looper has no input FIFO for channel 2");
}

TEST_F(HostPathFixture, AResetEmptiesTheOutputFifosAndKeepsTheInput) {
  std::vector<float> samples(64, 0.5f);
  looper.WriteInput(samples.data(), 64, 0);
  looper.WriteInput(samples.data(), 64, 1);
  EXPECT_EQ(looper.ProcessBlock(32), 32u);
  looper.BroadcastReset();
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 32u);  // delivered when the queue is drained
  looper.DispatchAll();
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 0u);
  EXPECT_EQ(looper.GetOutputFramesReadable(1), 0u);
  EXPECT_EQ(looper.GetInputBay()->GetFifo(0)->FramesReadable(), 32u);
  EXPECT_EQ(looper.GetInputBay()->GetFifo(1)->FramesReadable(), 32u);
}

// --- the fill ---

// A source of constant samples that feeds the output bay, and a handler on the looper that says
// when the fill thread has drained the queue after rendering.
struct FillFixture : LooperFixture {
  TestBay source{"source", 0, 2};
  DeliveryLog log;
  ZSemaphore drained{"drained", 0};
  RecordingHandler witness{"witness", &looper, &log};

  void SetUp() override {
    LooperFixture::SetUp();
    looper.GetOutputBay()->Route(0, &source, 0);
    looper.GetOutputBay()->Route(1, &source, 1);
    Configure(128);
    witness.onMessage = [this](boost::shared_ptr<ZMessage> message) {
      if (message->what == ZUSERMESSAGESTART) drained.Signal();
    };
  }

  // Wakes the fill thread and waits until it has rendered and drained the queue.
  void SignalAndWait() {
    witness.PostMessage(ZUSERMESSAGESTART);
    looper.SignalFill();
    drained.Wait();
  }
};

TEST_F(FillFixture, EachSignalRendersTheWholeBlocksThatFitAndStoppingResetsTheOutput) {
  EXPECT_EQ(looper.WaitUntilAlive(), 0);
  looper.SetOutputFifoBlocks(4);
  looper.StartFill();
  EXPECT_TRUE(driver->IsRunning());
  looper.StartFill();  // running already: nothing
  SignalAndWait();
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 512u);
  EXPECT_EQ(looper.GetOutputFramesReadable(1), 512u);
  looper.StopFill();
  EXPECT_TRUE(driver->IsStopped());
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 0u);
  looper.StopFill();  // stopped already: nothing
  EXPECT_EQ(looper.WaitUntilAlive(), 0);
}

TEST_F(FillFixture, ConfiguringWhileFillingStartsTheFillAgainWithNewFifos) {
  looper.StartFill();
  SignalAndWait();
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 128u);
  looper.SetBlockSize(64);
  looper.ConfigureDriver();
  EXPECT_TRUE(driver->IsRunning());
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 0u);
  SignalAndWait();
  EXPECT_EQ(looper.GetOutputFramesReadable(0), 64u);
  looper.StopFill();
}

TEST(ZSignalLooperFill, ALooperDestroyedWhileFillingEndsItsFillFirst) {
  TestApp app;
  boost::shared_ptr<ZSignalDriver> driver(new ZSignalDriver());
  {
    ZSignalLooper looper(&app);
    looper.SetDriver(driver);
    looper.ConfigureDriver();
    looper.StartFill();
  }
  EXPECT_TRUE(driver->IsStopped());
  EXPECT_EQ(driver->GetLooper(), nullptr);
}

}  // namespace
