#include "ZAudioManager.h"

#include <memory>
#include <vector>

#include "PluginLogs.h"
#include "ZAppServices.h"
#include "ZAudioDataFile.h"
#include "ZAudioDocument.h"
#include "ZBuffer.h"
#include "ZDictionary.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZOutputBay.h"
#include "ZPrefsDocument.h"
#include "ZProgressDialog.h"
#include "ZSignalBay.h"
#include "ZSignalDriver.h"
#include "ZSignalLooper.h"
#include "ZString.h"
#include "ZWriteDriver.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const char* const kSilentModel = "Silent";
const char* const kProgressNib = "QTProgress";
const char* const kProgressMessage = "Saving Data";

bool IsPosition(const boost::shared_ptr<ZElement>& element) { return element && element->GetType() == ZPOS; }
bool IsDiscrete(const boost::shared_ptr<ZElement>& element) { return element && element->GetType() == ZDISCRETE; }

// Replaces `field` with the document's element of that name, when it has one.
void TakeElement(ZAudioDocument* document, const char* name, boost::shared_ptr<ZElement>& field) {
  boost::shared_ptr<ZElement> found;
  if (document->FindElement(ZString(name), found) && found) field = found;
}

}  // namespace

ZAudioManager::ZAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app)
    : ZHandler(element, ZAppServices::LooperOf(app)),
      mDriverRegistry(new ZDictionary),
      mDocChange(false),
      mSavedPlayPosition(0),
      mSavedEndPosition(0),
      mSavedLoopState(0),
      mCompletionTarget(nullptr),
      mBouncing(false),
      mRendering(false),
      mCopyCancelled(false),
      mAwaitingCompletion(false),
      mStaleCompletions(0) {
  ReadDriverModels(element);
  ReadDocChange(element);
}

// A reset delivered while the fill stops may raise in a handler; it cannot leave a destructor.
ZAudioManager::~ZAudioManager() {
  if (!mSignalLooper) return;
  try {
    mSignalLooper->StopFill();
  } catch (const ZException& e) {
    TARVO_LOG(PluginErrorLog(), "Audio manager could not stop the fill: " << e.GetMessage().ToStdString() << " (code "
                                                                          << e.GetCode() << ")");
  }
}

void ZAudioManager::ReadDriverModels(boost::shared_ptr<ZXMLElement> element) {
  mDriverModels.Clear();
  const int count = element ? element->CountNamedChildren("drivermodel") : 0;
  if (count == 0) {
    mDriverModels.PushBack(boost::shared_ptr<ZString>(new ZString(kSilentModel)));
    mDriverModel.reset(new ZString(kSilentModel));
    return;
  }
  for (int i = 0; i < count; ++i)
    mDriverModels.PushBack(element->GetNamedChild("drivermodel", i)->GetStringAttribute("name"));
  mDriverModel = mDriverModels.GetAt(0);
}

void ZAudioManager::ReadDocChange(boost::shared_ptr<ZXMLElement> element) {
  boost::shared_ptr<ZXMLElement> docChange =
      element ? element->GetNamedChild("docchange", 0) : boost::shared_ptr<ZXMLElement>();
  if (!docChange) return;
  if (docChange->AttributeEquals("mode", "change"))
    mDocChange = true;
  else if (docChange->AttributeEquals("mode", "fixed"))
    mDocChange = false;
  for (int i = 0; i < docChange->CountChildren(); ++i)
    if (boost::shared_ptr<ZXMLElement> child = docChange->GetChild(i))
      mDocTypes.PushBack(child->GetStringAttribute("name"));
}

boost::shared_ptr<ZXMLElement> ZAudioManager::ExtractHeader() {
  ZTHROW(-2, "Implement ExtractHeader in ZAudioManager\n");
}

void ZAudioManager::ExtractBody(boost::shared_ptr<ZXMLElement>) {
  ZTHROW(-2, "Implement ExtractBody in ZAudioManager\n");
}

// --- messages ---

void ZAudioManager::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZPREFSCHANGED:
      CreateEngineFromPreferences();
      return;
    case ZBOUNCE:
      return;
    case ZDOCUMENTCHANGED: {
      boost::shared_ptr<ZDocument> document;
      if (!message->FindItem("NewDocument", document)) ZTHROW(-1, "Couldn't find NewDocument in message");
      AttachListed(document.get(), true);
      return;
    }
    case ZDOCUMENTNEW: {
      boost::shared_ptr<ZDocument> document;
      // One text for either document message that lacks its item.
      if (!message->FindItem("Document", document)) ZTHROW(-1, "Couldn't find NewDocument in message");
      AttachListed(document.get(), false);
      return;
    }
    case ZDONEBOUNCING:
      if (mStaleCompletions > 0) {
        --mStaleCompletions;
        return;
      }
      mAwaitingCompletion = false;
      EndBounce();
      return;
    default:
      ZHandler::HandleZMessage(message);
  }
}

void ZAudioManager::AttachListed(ZDocument* document, bool changed) {
  if (!IsDocChangeEnabled()) return;
  // The count is asked again each time: an attachment may run code that reads the list.
  for (int i = 0; i < GetDocTypeCount(); ++i) {
    boost::shared_ptr<ZString> name;
    if (!GetDocType(name, i) || !name || name->IsNull() || !document) continue;
    if (!(*name == document->GetDocumentManagerName())) continue;
    ZAudioDocument* audio = dynamic_cast<ZAudioDocument*>(document);
    if (!audio) return;
    if (changed)
      AttachChangedDocument(audio);
    else
      AttachNewDocument(audio);
  }
}

void ZAudioManager::CreateEngineFromPreferences() {
  ZAppServices* app = GetAppServices();
  if (!app) return;
  ZPreferenceManager* preferences = app->GetPreferenceManager();
  boost::shared_ptr<ZString> model, inputDevice, outputDevice;
  float inputRate = 0.0f, outputRate = 0.0f;
  int32_t inputChannels = 0, inputBits = 0, outputChannels = 0, outputBits = 0;
  if (!ZPrefsDocument::FindPreference(preferences, "AudioDriverModel", model) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioInputDevice", inputDevice) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioOutputDevice", outputDevice) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioInputSampleRate", inputRate) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioInputChannelCount", inputChannels) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioInputBitDepth", inputBits) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioOutputSampleRate", outputRate) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioOutputChannelCount", outputChannels) ||
      !ZPrefsDocument::FindPreference(preferences, "AudioOutputBitDepth", outputBits))
    return;
  CreateEngine(model, inputDevice, outputDevice, inputRate, inputChannels, inputBits, outputRate, outputChannels,
               outputBits);
}

// --- documents ---

void ZAudioManager::AttachNewDocument(ZAudioDocument* document) { AttachDocument(document); }

void ZAudioManager::AttachChangedDocument(ZAudioDocument* document) { AttachDocument(document); }

void ZAudioManager::AttachDocument(ZAudioDocument* document) {
  if (!document || !mSignalLooper) return;
  boost::shared_ptr<ZElement> format;
  if (!document->FindElement(ZString("audioformat"), format) || !format) return;

  int32_t rate = 0;
  if (boost::shared_ptr<ZMessage> value = format->GetValue()) value->FindItem("Framerate", rate);
  mSignalLooper->SetSampleRate(float(rate));
  mSignalLooper->ConfigureDriver();

  // The networks are handlers of the application's looper, out of reach of the signal looper's
  // own format broadcast, so they are handed the same two messages here.
  boost::shared_ptr<ZMessage> maxBuffer(new ZMessage(ZMAXBUFFERCHANGED));
  maxBuffer->AddItem("maxbuf", mSignalLooper->GetBlockFrames());
  boost::shared_ptr<ZMessage> sampleRate(new ZMessage(ZSAMPLERATECHANGED));
  sampleRate->AddItem("rate", mSignalLooper->GetSampleRate());
  for (const boost::shared_ptr<ZSignalBay>& network : {document->GetInputNetwork(), document->GetOutputNetwork()}) {
    if (!network) continue;
    network->HandleZMessage(maxBuffer);
    network->HandleZMessage(sampleRate);
  }

  ZOutputBay* outputBay = mSignalLooper->GetOutputBay();
  outputBay->DisconnectAll();
  TakeElement(document, "PlayInfoState", mPlayState);
  TakeElement(document, "PlayInfoPosition", mPlayPosition);
  TakeElement(document, "PlayInfoEndPosition", mPlayEndPosition);
  TakeElement(document, "LoopState", mLoopState);

  // A one-channel network takes the first channel on both of its sides. A network port that does
  // not exist is not routed, so that the routes that can be made are all made.
  if (boost::shared_ptr<ZSignalBay> input = document->GetInputNetwork()) {
    const bool mono = input->GetInputChannelCount() == 1;
    for (int port = 0; port < ZSignalLooper::kChannels && port < input->CountImports(); ++port)
      input->Route(port, mSignalLooper->GetInputBay(), mono ? 0 : port);
  }
  if (boost::shared_ptr<ZSignalBay> output = document->GetOutputNetwork()) {
    const bool mono = output->GetOutputChannelCount() == 1;
    for (int port = 0; port < ZSignalLooper::kChannels; ++port) {
      const int source = mono ? 0 : port;
      if (source < output->CountExports()) outputBay->Route(port, output.get(), source);
    }
  }
}

bool ZAudioManager::IsDocChangeEnabled() { return mDocChange; }

int32_t ZAudioManager::GetDocTypeCount() { return mDocTypes.Count(); }

bool ZAudioManager::GetDocType(boost::shared_ptr<ZString>& name, int index) {
  if (index < 0 || index >= mDocTypes.Count()) return false;
  name = mDocTypes.GetAt(index);
  return true;
}

// --- the fill ---

void ZAudioManager::StartAudio() {
  if (mSignalLooper) mSignalLooper->StartFill();
}

void ZAudioManager::StopAudio() {
  if (mSignalLooper) mSignalLooper->StopFill();
}

void ZAudioManager::StopFill() { StopAudio(); }

void ZAudioManager::StartFill() { StartAudio(); }

// --- offline rendering ---

void ZAudioManager::Bounce(const boost::shared_ptr<ZAudioData>& source,
                           const boost::shared_ptr<ZAudioDataFile>& destination,
                           const boost::shared_ptr<ZMessage>& completion, const boost::shared_ptr<ZRange>& range,
                           ZHandler* completionTarget) {
  if (!destination) ZTHROW(-1, "Bounce needs audio data to write into");
  if (!range) ZTHROW(-1, "Bounce needs a range of frames");
  if (mBouncing) ZTHROW(-1, "A bounce is already under way");
  if (!source) {
    Render(destination, *range);
    mCompletionMessage = completion;
    mCompletionTarget = completionTarget;
    return;
  }
  mCompletionMessage = completion;
  mCompletionTarget = completionTarget;
  mBouncing = true;
  mCopyCancelled = false;
  // The copy is over however it ends.
  struct CopyEnd {
    ZAudioManager* manager;
    ~CopyEnd() {
      manager->mBouncing = false;
      manager->mCopyCancelled = false;
    }
  } end{this};
  Copy(source, destination, *range);
}

// Blocks of 512 frames from the range's start; the position moves on by a whole block whatever a
// read delivered, so a short source leaves the rest of its block out of the destination.
void ZAudioManager::Copy(const boost::shared_ptr<ZAudioData>& source,
                         const boost::shared_ptr<ZAudioDataFile>& destination, const ZRange& range) {
  ZProgressDialog dialog(ZString(kProgressNib), ZString(), ZString(kProgressMessage), GetAppLooper());
  dialog.Show();
  const int32_t channels = source->GetChannelCount();
  std::vector<std::unique_ptr<ZBuffer>> work;  // one block per channel, reused for every block
  std::vector<ZBuffer*> buffers;
  for (int32_t c = 0; c < channels; ++c) {
    work.emplace_back(new ZBuffer(kBounceBlockFrames, "ZBuffer"));
    buffers.push_back(work.back().get());
  }

  const int64_t end = range.start + range.length;
  if (end > range.start) {
    int64_t position = range.start;
    int64_t remaining = range.length;
    do {
      const uint32_t frames = remaining >= int64_t(kBounceBlockFrames) ? kBounceBlockFrames : uint32_t(remaining);
      const uint32_t got = source->ReadChannels(buffers.data(), channels, frames, position);
      destination->WriteChannels(buffers.data(), channels, got);
      position += kBounceBlockFrames;
      dialog.SetProgress(float(position - range.start) / float(range.length));
      if (dialog.IsCancelled() || mCopyCancelled) {
        destination->Close();
        dialog.Hide();
        ZTHROW(7, "User canceled bounce of data");
      }
      remaining -= kBounceBlockFrames;
    } while (position < end);
  }
  destination->Close();
  dialog.Hide();
}

// Everything that can refuse the render is checked, and the write driver made, before the looper
// or the document changes.
void ZAudioManager::Render(const boost::shared_ptr<ZAudioDataFile>& destination, const ZRange& range) {
  if (!mSignalLooper) ZTHROW(-1, "Cannot render through the network: there is no signal looper");
  if (!IsDiscrete(mPlayState) || !IsPosition(mPlayPosition) || !IsDiscrete(mLoopState) || !IsPosition(mPlayEndPosition))
    ZTHROW(-1,
           "Cannot render through the network: the attached document needs the discrete elements "
           "PlayInfoState and LoopState and the position elements PlayInfoPosition and PlayInfoEndPosition");
  boost::shared_ptr<ZWriteDriver> writer(new ZWriteDriver(destination, this));

  mSavedPlayPosition = mPlayPosition->GetZPos();
  mSavedLoopState = mLoopState->GetDiscrete();
  mSavedEndPosition = mPlayEndPosition->GetZPos();
  mBouncing = mRendering = true;
  try {
    mSignalLooper->StopFill();
    mPlayPosition->SetZPos(range.start);
    mLoopState->SetDiscrete(0, false);
    mPlayEndPosition->SetZPos(range.start + range.length);
    mWriteDriver = writer;
    mSignalLooper->SetDriver(mWriteDriver);
    mSignalLooper->SetBlockSizes(kBounceBlockFrames, kBounceBlockFrames);
    mSignalLooper->ConfigureDriver();
    mPlayState->SetDiscrete(1, false);
    mAwaitingCompletion = true;
    mWriteDriver->Start();
  } catch (...) {
    // A render that never started posts nothing; the looper and the document are put back.
    mAwaitingCompletion = false;
    mBouncing = mRendering = false;
    writer->Stop();
    try {
      RestoreAfterRender();
    } catch (const ZException& e) {
      TARVO_LOG(PluginErrorLog(), "Audio manager could not restore the looper after a failed render: "
                                      << e.GetMessage().ToStdString() << " (code " << e.GetCode() << ")");
    }
    throw;
  }
}

void ZAudioManager::RestoreAfterRender() {
  mSignalLooper->SetDriver(mDriver);
  mSignalLooper->SetBlockSizes(kBounceBlockFrames, kBounceBlockFrames);
  mSignalLooper->ConfigureDriver();
  mSignalLooper->SetOutputFifoBlocks(kOutputFifoBlocks);
  mPlayState->SetDiscrete(0, false);
  mLoopState->SetDiscrete(mSavedLoopState, false);
  mPlayEndPosition->SetZPos(mSavedEndPosition);
  mPlayPosition->SetZPos(mSavedPlayPosition);
}

void ZAudioManager::CancelBounce() {
  if (!mBouncing) return;
  if (!mRendering) {
    mCopyCancelled = true;
    return;
  }
  mCompletionTarget = nullptr;
  EndBounce();
}

// The write driver is stopped (its thread joined) before the looper changes hands. Its
// "ZDONEBOUNCING" still comes when the render is ended from here rather than by that message, and
// is then dropped. The destination is closed after the looper and the document are put back, so
// that a file that cannot be completed leaves neither behind.
void ZAudioManager::EndBounce() {
  if (!mBouncing || !mRendering) return;
  if (mAwaitingCompletion) ++mStaleCompletions;
  mAwaitingCompletion = false;
  mBouncing = mRendering = false;
  boost::shared_ptr<ZWriteDriver> writer = mWriteDriver;
  writer->Stop();
  RestoreAfterRender();
  if (boost::shared_ptr<ZAudioDataFile> file = boost::dynamic_pointer_cast<ZAudioDataFile>(writer->GetAudioData()))
    file->Close();
  if (const ZException* failure = writer->GetFailure()) throw ZException(*failure);
  if (mCompletionTarget && mCompletionMessage) mCompletionTarget->PostMessage(mCompletionMessage);
  mSignalLooper->DispatchAll();
}

// --- driver models and devices ---

boost::shared_ptr<ZString> ZAudioManager::GetCurrentDriverModel() { return mDriverModel; }

boost::shared_ptr<ZString> ZAudioManager::GetDriverModelName(int index) {
  if (index < 0) index = 0;
  const ZMessage::ItemMap& items = mDriverRegistry->GetItems();
  int at = 0;
  for (const auto& entry : items) {
    if (at++ != index) continue;
    if (!entry.second) return boost::shared_ptr<ZString>();
    return boost::shared_ptr<ZString>(new ZString(entry.first));
  }
  return boost::shared_ptr<ZString>();
}

boost::shared_ptr<ZSignalDriver> ZAudioManager::DriverFor(const boost::shared_ptr<ZString>& driverModel) {
  if (!driverModel || driverModel->IsNull()) return mDriver;
  boost::shared_ptr<ZSignalDriver> driver;
  mDriverRegistry->FindItem(driverModel->ToStdString().c_str(), driver);
  return driver;
}

void ZAudioManager::GetDeviceNames(bool input, boost::shared_ptr<ZString> driverModel, NameList& names) {
  boost::shared_ptr<ZSignalDriver> driver = DriverFor(driverModel);
  if (!driver) return;
  const int32_t count = driver->GetDeviceCount(input);
  for (int32_t i = 0; i < count; ++i) names.PushBack(driver->GetDeviceName(input, i));
}

void ZAudioManager::GetDeviceFormats(bool input, boost::shared_ptr<ZString> driverModel,
                                     boost::shared_ptr<ZString> device, ZLockedVector<float>& rates,
                                     ZLockedVector<int32_t>& channelCounts, ZLockedVector<int32_t>& bitDepths) {
  boost::shared_ptr<ZSignalDriver> driver = DriverFor(driverModel);
  if (!driver || !device || device->IsNull()) return;
  const int32_t count = driver->GetDeviceCount(input);
  for (int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<ZString> name = driver->GetDeviceName(input, i);
    if (!name || !(*name == *device)) continue;
    driver->GetDeviceFormats(input, i, rates, channelCounts, bitDepths);
    return;
  }
}

}  // namespace tarvo
