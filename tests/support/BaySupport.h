// Signal bays for graph tests: a bay that records every ProcessBuffer and passes or makes audio,
// a sink that the tests drive as the signal looper does, and helpers to build bays from XML text.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "ZBuffer.h"
#include "ZSignalBay.h"
#include "ZSignalPort.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {
namespace test {

// One ProcessBuffer call: which bay, at which position, how many frames.
struct BufferCall {
  std::string bay;
  uint64_t position;
  uint32_t frames;
};
typedef std::vector<BufferCall> BufferLog;

// A leaf with audio and control ports. A bay without audio imports is a source: each export
// offers up to `offer` frames of `value`. Otherwise export j carries a copy of audio import j (or
// of the last one). Every call is logged; requests are counted.
class TestBay : public ZSignalBay {
 public:
  TestBay(const char* name, int audioImports, int audioExports, BufferLog* log = nullptr, int controlImports = 0,
          int controlExports = 0)
      : ZSignalBay(name), log(log) {
    for (int i = 0; i < audioImports; ++i) AddImport(new ZSignalPort("in", ZPort::kAudio));
    for (int i = 0; i < controlImports; ++i) AddImport(new ZSignalPort("control in", ZPort::kControl));
    for (int i = 0; i < audioExports; ++i) AddExport(new ZSignalPort("out", ZPort::kAudio));
    for (int i = 0; i < controlExports; ++i) AddExport(new ZSignalPort("control out", ZPort::kControl));
    SetMaxBuffer(512);
  }

  void RequestInputs() override {
    ++requestRuns;
    ZSignalBay::RequestInputs();
  }

  void AcceptRequest(ZSignalPort* port) override {
    ++requestsAccepted;
    ZSignalBay::AcceptRequest(port);
  }

  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t, int32_t) override {
    if (log) log->push_back({GetName(), position, frames});
    for (int j = 0; j < CountExports(); ++j) {
      ZSignalPort* out = GetExport(j)->AsSignalPort();
      if (CountAudioImports() == 0) {
        const uint32_t n = frames < offer ? frames : offer;
        for (uint32_t k = 0; k < n; ++k) out->GetBuffer()->GetData()[k] = value;
        out->SetAvailable(n);
      } else {
        ZSignalPort* in = GetAudioImport(j < CountAudioImports() ? j : CountAudioImports() - 1);
        out->GetBuffer()->Copy(in->GetBuffer());
        out->SetAvailable(frames);
      }
    }
  }

  void SetOwnLatency(int32_t frames) { SetLatency(frames); }

  uint32_t offer = 0xFFFFFFFFu;  // frames a source offers at most
  float value = 0.5f;            // what a source writes
  int requestRuns = 0;       // RequestInputs calls
  int requestsAccepted = 0;  // AcceptRequest calls

 private:
  BufferLog* log;
};

// The graph's end, as the looper's output bay is: it marks itself as sink and activates itself.
class TestSink : public TestBay {
 public:
  TestSink(const char* name, int audioImports, BufferLog* log = nullptr, int controlImports = 0)
      : TestBay(name, audioImports, 0, log, controlImports) {
    SetSink(true);
    Activate();
    Prepare();
  }
};

// One block as the signal looper runs it on its sink.
inline void RunCycle(ZSignalBay& sink, uint32_t frames) {
  sink.SetBlockFrames(frames);
  sink.RequestInputs();
  sink.Process();
}

// The first element of an XML text, kept alive with its document.
struct ParsedXML {
  explicit ParsedXML(const std::string& text) : document(text.data(), int(text.size())) {}
  boost::shared_ptr<ZXMLElement> Root() { return document.GetChild(0); }
  ZXMLDocument document;
};

// The text an element is written as inside a container.
inline std::string WrittenXML(boost::shared_ptr<ZXMLElement> element) {
  ZXMLElement container;
  container.AddChild(element, 0);
  return std::string(container.GetText(), size_t(container.GetLength()));
}

}  // namespace test
}  // namespace tarvo
