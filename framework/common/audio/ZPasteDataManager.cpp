#include "ZPasteDataManager.h"

#include <algorithm>

#include "ZAppServices.h"
#include "ZAudioData.h"
#include "ZAudioEDL.h"
#include "ZAudioEdit.h"
#include "ZAudioManager.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZMessage.h"
#include "ZRawData.h"
#include "ZRedux.h"
#include "ZStandardAlert.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

boost::shared_ptr<ZRange> NewRange(int64_t start, int64_t length) {
  return boost::shared_ptr<ZRange>(new ZRange(start, length));
}

}  // namespace

ZPasteDataManager::ZPasteDataManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, ZAppServices::LooperOf(app)), historyLength(1) {
  if (boost::shared_ptr<ZXMLElement> attributes = xml ? xml->GetNamedChild("pasteattributes", 0) : boost::shared_ptr<ZXMLElement>())
    historyLength = attributes->GetIntAttribute("history");
}

ZPasteDataManager::~ZPasteDataManager() {
  history.Clear();
  for (int i = 0; i < temporaryFiles.Count(); ++i) {
    const boost::shared_ptr<ZFile> file = temporaryFiles.GetAt(i);
    // A destructor raises nothing, and a file that would not close is deleted all the same.
    try {
      file->Close();
    } catch (const ZException&) {
    }
    file->Delete();
  }
  temporaryFiles.Clear();
}

int32_t ZPasteDataManager::GetDataCount() { return history.Count(); }

void ZPasteDataManager::ClearData() { history.Clear(); }

int64_t ZPasteDataManager::Copy(boost::shared_ptr<ZAudioData>& audio, boost::shared_ptr<ZRange> range, bool render) {
  if (render && !RenderCopy(audio, range)) return -1;
  history.PushBack(audio);
  return 0;
}

bool ZPasteDataManager::RenderCopy(boost::shared_ptr<ZAudioData>& audio, const boost::shared_ptr<ZRange>& range) {
  try {
    // Checked before a file is made, so that a copy that cannot render leaves nothing to delete.
    ZAppServices* app = GetAppServices();
    ZAudioManager* audioManager = app ? app->GetAudioManager() : nullptr;
    if (!audioManager) ZTHROW(-1, "A rendering copy needs the application's audio manager");
    if (!audio || !range) ZTHROW(-1, "A rendering copy needs audio and a range");

    const boost::shared_ptr<ZFile> file = ZFile::CreateTempFile(ZString("raw"));
    if (!file) ZTHROW(-1, "Unable to create temporary file");
    // Owned from here on, whatever becomes of the copy.
    temporaryFiles.PushBack(file);

    boost::shared_ptr<ZRawData> written(
        new ZRawData(file, audio->GetSampleRate(), audio->GetChannelCount(), audio->GetBitDepth(), 2));
    written->CopyMetadata(audio, range);
    written->BeginWrite();
    // Bounce closes the file when it ends, cancelled or not.
    audioManager->Bounce(audio, written, boost::shared_ptr<ZMessage>(),
                         NewRange(range->start - kRenderMargin, range->length + 2 * kRenderMargin), this);

    boost::shared_ptr<ZAudioData> rendered(new ZRawData(file, written->GetSampleRate(), written->GetChannelCount(),
                                                        written->GetBitDepth(), 1));
    const int64_t length = std::max<int64_t>(0, range->length);
    boost::shared_ptr<ZAudioEDL> copy(new ZAudioEDL(rendered, NewRange(0, length), NewRange(kRenderMargin, length)));
    audio = copy;

    // The edit at frame 1 is the only edit once the copy holds two frames; shorter copies start
    // no overview here.
    boost::shared_ptr<ZAudioEdit> edit;
    boost::shared_ptr<ZRange> stretch;
    if (copy->FindEditAt(1, &edit, &stretch) && edit) edit->GetRedux()->Start();
  } catch (...) {
    ShowStandardAlert(0, false, ZString("Copy Failed"), ZString("Copy failed due to file system error."));
    return false;
  }
  return true;
}

boost::shared_ptr<ZAudioData> ZPasteDataManager::GetLastData() {
  const int count = history.Count();
  return count > 0 ? history.GetAt(count - 1) : boost::shared_ptr<ZAudioData>();
}

boost::shared_ptr<ZAudioData> ZPasteDataManager::GetDataById(int32_t) {
  ZTHROW(-2, "Implement ZPasteDataManager::GetDataById()\n");
}

}  // namespace tarvo
