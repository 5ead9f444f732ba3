// Audio managers for tests: a concrete manager that notes its engines and attachments, the play
// elements of a document that can be rendered, a source bay that plays them, an application whose
// completions of renders wake a waiting test, and audio data files kept in memory.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioDocumentSupport.h"
#include "MemoryAudioData.h"
#include "ZAudioDataFile.h"
#include "ZAudioManager.h"
#include "ZBuffer.h"
#include "ZDocument.h"
#include "ZSemaphore.h"
#include "ZSignalBay.h"
#include "ZSignalDriver.h"
#include "ZSignalLooper.h"
#include "ZSignalPort.h"

namespace tarvo {
namespace test {

// A driver whose devices a test lists.
class DeviceDriver : public ZSignalDriver {
 public:
  using ZSignalDriver::AddDevice;
};

// An audio manager whose engine is a new looper with a DeviceDriver; it notes every engine it is
// asked for ("engine <model> <in> <out> <rates, channels, bits>") and every attachment ("new" or
// "changed" and the document's name).
class NotingAudioManager : public ZAudioManager {
 public:
  NotingAudioManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZAudioManager(xml, app) {}
  void CreateEngine(boost::shared_ptr<ZString> model, boost::shared_ptr<ZString> input,
                    boost::shared_ptr<ZString> output, float inputRate, int inputChannels, int inputBits,
                    float outputRate, int outputChannels, int outputBits) override {
    notes.push_back("engine " + Text(model) + " " + Text(input) + " " + Text(output) + " " +
                    std::to_string(int(inputRate)) + "/" + std::to_string(inputChannels) + "/" +
                    std::to_string(inputBits) + " " + std::to_string(int(outputRate)) + "/" +
                    std::to_string(outputChannels) + "/" + std::to_string(outputBits));
    mSignalLooper.reset(new ZSignalLooper(GetApp()));
    mDriver.reset(new DeviceDriver);
    mSignalLooper->SetDriver(mDriver);
  }
  void AttachNewDocument(ZAudioDocument* document) override {
    notes.push_back(std::string("new ") + document->GetName());
    ZAudioManager::AttachNewDocument(document);
  }
  void AttachChangedDocument(ZAudioDocument* document) override {
    notes.push_back(std::string("changed ") + document->GetName());
    ZAudioManager::AttachChangedDocument(document);
  }
  void MakeEngine() {
    CreateEngine(boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(), 44100.0f, 2,
                 16, 44100.0f, 2, 16);
    notes.clear();
  }
  DeviceDriver* Devices() { return static_cast<DeviceDriver*>(mDriver.get()); }

  std::vector<std::string> notes;

 private:
  static std::string Text(const boost::shared_ptr<ZString>& text) { return text ? text->ToStdString() : "-"; }
};

// The four elements a document needs to be rendered through its graph.
inline std::string PlayElementsXML() {
  return DiscreteXML("PlayInfoState", 2) + DiscreteXML("LoopState", 2) +
         "<element name=\"PlayInfoPosition\" class=\"ZElementClass\" type=\"ZPOS\">\n</element>\n"
         "<element name=\"PlayInfoEndPosition\" class=\"ZElementClass\" type=\"ZPOS\">\n</element>\n";
}

// The sample a PlayerBay plays at a frame: exact in single precision for the frames of the tests.
inline float PlayedSample(int64_t frame, int channel) {
  return (channel == 0 ? 1.0f : -1.0f) * float(frame) / 65536.0f;
}

// A source of two channels that plays its document: while "PlayInfoState" is 1 it delivers the
// frames from "PlayInfoPosition" up to "PlayInfoEndPosition" (PlayedSample) and moves the
// position on; otherwise, or at the end, it delivers nothing. The elements are read and written on
// the rendering thread, as a player's are. XML: <bay name=".." class="PlayerBayClass">.
class PlayerBay : public ZSignalBay {
 public:
  PlayerBay(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZSignalBay(xml, looper) {
    AddExport(new ZSignalPort("left", ZPort::kAudio));
    AddExport(new ZSignalPort("right", ZPort::kAudio));
  }
  void OnDocumentSet() override {
    ZDocument* document = GetDocument();
    if (!document) return;
    document->FindElement(ZString("PlayInfoState"), state);
    document->FindElement(ZString("PlayInfoPosition"), position);
    document->FindElement(ZString("PlayInfoEndPosition"), end);
  }
  void ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) override {
    uint32_t n = 0;
    if (state && position && end && state->GetDiscrete() == 1) {
      const int64_t at = position->GetZPos();
      const int64_t left = end->GetZPos() - at;
      n = left <= 0 ? 0 : left < int64_t(frames) ? uint32_t(left) : frames;
      for (int c = 0; c < 2; ++c) {
        float* out = GetAudioExport(c)->GetBuffer()->GetData();
        for (uint32_t k = 0; k < n; ++k) out[k] = PlayedSample(at + k, c);
      }
      position->SetZPos(at + n);
    }
    GetAudioExport(0)->SetAvailable(n);
    GetAudioExport(1)->SetAvailable(n);
  }

 private:
  boost::shared_ptr<ZElement> state, position, end;
};

// A signal bay with `imports` and `exports` audio ports ("imports", "exports") that reports
// "channels" input channels, however many imports it has: a network that takes one channel on
// two imports. XML: <bay name=".." class="PortBayClass" imports=".." exports=".." channels="..">.
class PortBay : public ZSignalBay {
 public:
  PortBay(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
      : ZSignalBay(xml, looper), channels(xml->GetIntAttribute("channels")) {
    for (int i = 0; i < xml->GetIntAttribute("imports"); ++i) AddImport(new ZSignalPort("in", ZPort::kAudio));
    for (int i = 0; i < xml->GetIntAttribute("exports"); ++i) AddExport(new ZSignalPort("out", ZPort::kAudio));
  }
  int32_t GetInputChannelCount() override { return channels; }

 private:
  int32_t channels;
};

// An application for audio managers: the document classes of AudioDocumentApp and the two bays
// above. Every "ZDONEBOUNCING" posted to it (from a write driver's thread) signals `doneBouncing`.
class ManagerApp : public AudioDocumentApp {
 public:
  ManagerApp() {
    GetClassRegistry()->Register("PlayerBayClass", new ZStandardCreator<PlayerBay>(this));
    GetClassRegistry()->Register("PortBayClass", new ZStandardCreator<PortBay>(this));
  }
  int32_t PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target) override {
    const int32_t result = ZLooper::PostMessage(message, target);
    if (message && message->what == ZDONEBOUNCING) doneBouncing.Signal();
    return result;
  }
  using ZLooper::PostMessage;

  ZSemaphore doneBouncing{"done bouncing", 0};
};

// Audio data file in memory: MemoryAudioData that counts its closes and notes every write's
// frame count; a write may be made to fail.
class MemoryFile : public ZAudioDataFile {
 public:
  explicit MemoryFile(int32_t channels) : data(channels) {
    SetChannelCount(channels);
    SetSampleRate(44100.0f);
  }
  int64_t GetLength() override { return data.GetLength(); }
  int64_t GetPosition() override { return data.GetPosition(); }
  void SetPosition(int64_t frame) override { data.SetPosition(frame); }
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t position) override {
    return data.ReadChannels(buffers, channels, frames, position);
  }
  uint32_t WriteChannels(ZBuffer** buffers, int32_t channels, uint32_t frames) override {
    if (failWrites) ZTHROW(-1, "disk full");
    writes.push_back(frames);
    return data.WriteChannels(buffers, channels, frames);
  }
  void Close() override { ++closes; }
  std::vector<float>& Channel(int c) { return data.Samples()[size_t(c)]; }

  MemoryAudioData data;
  std::vector<uint32_t> writes;
  int closes = 0;
  bool failWrites = false;
};

// "ZDOCUMENTNEW" with "Document", or "ZDOCUMENTCHANGED" with "NewDocument", for the document.
inline boost::shared_ptr<ZMessage> DocumentMessage(bool changed, const boost::shared_ptr<ZDocument>& document) {
  boost::shared_ptr<ZMessage> message(new ZMessage(changed ? ZDOCUMENTCHANGED : ZDOCUMENTNEW));
  if (changed)
    message->AddItem("NewDocument", document);
  else
    message->AddItem("Document", document);
  return message;
}

}  // namespace test
}  // namespace tarvo
