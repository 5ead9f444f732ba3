#include "ZBlockProcessingBay.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const std::memory_order kAcquire = std::memory_order_acquire;
const std::memory_order kRelease = std::memory_order_release;

}  // namespace

ZBlockProcessingBay::Blocks::Blocks(int32_t frames, uint32_t channels) : frames(frames) {
  if (frames < 1) return;
  for (uint32_t c = 0; c < channels && c < uint32_t(kMaxChannels); ++c) {
    input[c].reset(new ZBuffer(uint32_t(frames), "ZBuffer"));
    output[c].reset(new ZBuffer(uint32_t(frames), "ZBuffer"));
  }
}

ZBlockProcessingBay::ZBlockProcessingBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper)
    : ZSignalBay(element, looper),
      channelCount(0),
      blockSize(0),
      automaticSize(false),
      restartRequested(false),
      fillPosition(0) {
  const int32_t channels = element->GetIntAttribute("numchannels");
  // The blocks and the engine behind them hold two channels; a count the bay cannot carry is
  // refused before any port exists.
  if (channels < 1 || channels > kMaxChannels)
    ZTHROW(-1, std::string("Block processing bay '") + GetName() + "' carries 1 or 2 channels; \"numchannels\" is " +
                   std::to_string(channels) + ".");
  channelCount = uint32_t(channels);
  CreatePorts();
}

// The signal-bay copy already holds clones of the source's ports.
ZBlockProcessingBay::ZBlockProcessingBay(const ZBlockProcessingBay& source)
    : ZSignalBay(source),
      channelCount(source.channelCount),
      blockSize(source.blockSize),
      automaticSize(false),
      restartRequested(false),
      fillPosition(0) {}

ZBlockProcessingBay::~ZBlockProcessingBay() {}

void ZBlockProcessingBay::CreatePorts() {
  for (uint32_t c = 0; c < channelCount; ++c) {
    AddImport(new ZSignalPort("input", ZPort::kAudio));
    AddExport(new ZSignalPort("output", ZPort::kAudio));
  }
}

boost::shared_ptr<ZXMLElement> ZBlockProcessingBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement("bay"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZBlockProcessingBayClass");
  xml->SetIntAttribute("numchannels", int(channelCount));
  return xml;
}

boost::shared_ptr<ZBay> ZBlockProcessingBay::Clone() { return boost::shared_ptr<ZBay>(new ZBlockProcessingBay(*this)); }

// --- set-up ---

// The blocks are made before anything changes, so a size that cannot be allocated leaves the bay
// as it was.
void ZBlockProcessingBay::OfferBlocks(int32_t frames) {
  std::unique_ptr<Blocks> fresh(new Blocks(frames, channelCount));
  blockHandOver.Offer(std::move(fresh));
  blockSize = frames;
  ZSignalBay::SetLatency(frames);
}

void ZBlockProcessingBay::RequestRestart() {
  blockHandOver.Collect();
  restartRequested.store(true, kRelease);
}

void ZBlockProcessingBay::SetBlockSize(int32_t frames) {
  const bool automatic = frames < 0;
  OfferBlocks(automatic ? GetMaxBuffer() : frames);
  automaticSize = automatic;
  ZSignalBay::Reset();
}

void ZBlockProcessingBay::SetLatency(int32_t frames) { ZSignalBay::SetLatency(frames + blockSize); }

bool ZBlockProcessingBay::Prepare() {
  if (!ZSignalBay::Prepare()) return false;
  automaticSize = true;
  RequestRestart();
  ZSignalBay::Reset();
  return true;
}

bool ZBlockProcessingBay::AllocateBuffers() {
  ZSignalBay::AllocateBuffers();
  if (automaticSize) OfferBlocks(GetMaxBuffer());
  RequestRestart();
  ZSignalBay::Reset();
  return true;
}

void ZBlockProcessingBay::Reset() {
  RequestRestart();
  ZSignalBay::Reset();
}

void ZBlockProcessingBay::OnSampleRateChanged() {
  RequestRestart();
  ZSignalBay::Reset();
}

// --- audio thread ---

void ZBlockProcessingBay::TakeHandOvers() {
  if (blockHandOver.Take(blocks)) fillPosition = 0;  // new blocks start zeroed
  if (!restartRequested.load(kAcquire) || !restartRequested.exchange(false, std::memory_order_acq_rel)) return;
  fillPosition = 0;
  if (!blocks) return;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (blocks->input[c]) blocks->input[c]->Clear();
    if (blocks->output[c]) blocks->output[c]->Clear();
  }
}

int32_t ZBlockProcessingBay::ProcessingBlockSize() const { return blocks ? blocks->frames : 0; }

ZBuffer* ZBlockProcessingBay::InputBlock(int channel) const {
  return blocks && channel >= 0 && channel < kMaxChannels ? blocks->input[channel].get() : nullptr;
}

ZBuffer* ZBlockProcessingBay::OutputBlock(int channel) const {
  return blocks && channel >= 0 && channel < kMaxChannels ? blocks->output[channel].get() : nullptr;
}

void ZBlockProcessingBay::ProcessBlock() {
  for (uint32_t c = 0; c < channelCount; ++c)
    if (ZBuffer* out = OutputBlock(int(c))) out->Copy(InputBlock(int(c)));
}

// Each output sample is read from the output block at the fill position where its input sample
// is written, one block after that position was last filled: the delay is exactly the block size
// whatever the buffer lengths. Copies are block moves, never per sample.
void ZBlockProcessingBay::ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) {
  TakeHandOvers();

  // No more frames than every port buffer holds.
  uint32_t n = frames;
  for (uint32_t c = 0; c < channelCount; ++c) {
    const ZSignalPort* in = GetAudioImport(int(c));
    const ZSignalPort* out = GetAudioExport(int(c));
    if (in && in->GetBuffer()) n = std::min(n, in->GetBuffer()->GetLength());
    if (out && out->GetBuffer()) n = std::min(n, out->GetBuffer()->GetLength());
  }

  const int32_t size = ProcessingBlockSize();
  if (size < 1) {
    // Nothing to gather into yet: the safe output is silence.
    for (uint32_t c = 0; c < channelCount; ++c) {
      ZSignalPort* out = GetAudioExport(int(c));
      if (out && out->GetBuffer()) std::memset(out->GetBuffer()->GetData(), 0, n * sizeof(float));
    }
  } else {
    uint32_t done = 0;
    while (done < n) {
      const uint32_t k = std::min(n - done, uint32_t(size - fillPosition));
      for (uint32_t c = 0; c < channelCount; ++c) {
        float* inBlock = blocks->input[c]->GetData() + fillPosition;
        const float* outBlock = blocks->output[c]->GetData() + fillPosition;
        ZSignalPort* in = GetAudioImport(int(c));
        ZSignalPort* out = GetAudioExport(int(c));
        if (in && in->GetBuffer())
          std::memcpy(inBlock, in->GetBuffer()->GetData() + done, k * sizeof(float));
        else
          std::memset(inBlock, 0, k * sizeof(float));
        if (out && out->GetBuffer()) std::memcpy(out->GetBuffer()->GetData() + done, outBlock, k * sizeof(float));
      }
      fillPosition += int32_t(k);
      done += k;
      if (fillPosition == size) {
        ProcessBlock();
        fillPosition = 0;
      }
    }
  }

  for (int j = 0; j < CountAudioExports(); ++j) GetAudioExport(j)->SetAvailable(n);
}

}  // namespace tarvo
