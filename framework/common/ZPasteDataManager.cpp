/*
 * Appends shared audio objects to a locked list and reads the newest back from its end. Entries
 * are shared with the caller, so clearing the history drops only this list's references.
 */
#include "ZPasteDataManager.h"

#include "ZApp.h"
#include "ZAudioData.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

ZPasteDataManager::ZPasteDataManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, app), historyLength(1) {
  // A null `xml` yields an empty pointer here, so the length stays 1 as it does without the child.
  if (boost::shared_ptr<ZXMLElement> attributes = xml ? xml->GetNamedChild("pasteattributes", 0) : boost::shared_ptr<ZXMLElement>())
    historyLength = attributes->GetIntAttribute("history");
}

ZPasteDataManager::~ZPasteDataManager() { history.Clear(); }

int32_t ZPasteDataManager::GetDataCount() { return history.Count(); }

void ZPasteDataManager::ClearData() { history.Clear(); }

int64_t ZPasteDataManager::Copy(boost::shared_ptr<ZAudioData>& audio, boost::shared_ptr<ZRange>, bool render) {
  if (render) ZTHROW(-2, "Implement ZPasteDataManager::Copy with rendering");
  history.PushBack(audio);
  return 0;
}

boost::shared_ptr<ZAudioData> ZPasteDataManager::GetLastData() {
  // The newest entry is the last one: with three entries, index 2.
  const int count = history.Count();
  return count > 0 ? history.GetAt(count - 1) : boost::shared_ptr<ZAudioData>();
}

boost::shared_ptr<ZAudioData> ZPasteDataManager::GetDataById(int32_t) {
  ZTHROW(-2, "Implement ZPasteDataManager::GetDataById()\n");
}

}  // namespace tarvo
