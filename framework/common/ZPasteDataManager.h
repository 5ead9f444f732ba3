// ZPasteDataManager: the application's clipboard for audio: every copy of audio is appended to a
// history held in memory, oldest first. The manager is a handler of the application's looper that
// handles no message; nothing in the framework calls it, so a manager named by the application XML
// stays idle until a product copies audio through it.
//
// XML: a `pastedatamanager` element (`name`), with an optional first `pasteattributes` child whose
// integer `history` is the history length: 1 without the child, -1 without the attribute. No
// operation bounds the history by it.
//
// Thread rule: any thread may copy and clear; appending and emptying take the history's lock,
// counting and reading the newest entry do not.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZHandler.h"
#include "ZLockedList.h"

namespace tarvo {

class ZApp;
class ZAudioData;
class ZXMLElement;
struct ZRange;

class ZPasteDataManager : private ZHandler {
 public:
  // Named by `name` and attached to `app`.
  ZPasteDataManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  ~ZPasteDataManager() override;

  virtual int32_t GetDataCount();
  // Empties the history.
  virtual void ClearData();
  // Without rendering, appends the caller's own audio object (later changes to it show in the
  // history) and answers 0. A rendering copy is not provided yet: it raises ZException -2 and
  // leaves the history and `audio` unchanged.
  virtual int64_t Copy(boost::shared_ptr<ZAudioData>& audio, boost::shared_ptr<ZRange> range, bool render);
  // The newest entry; empty when the history is empty.
  virtual boost::shared_ptr<ZAudioData> GetLastData();
  // Always raises ZException -2 "Implement ZPasteDataManager::GetDataById()\n".
  virtual boost::shared_ptr<ZAudioData> GetDataById(int32_t id);

  int32_t GetHistoryLength() const { return historyLength; }
  using ZHandler::GetName;

 private:
  int32_t historyLength;
  ZLockedList<boost::shared_ptr<ZAudioData>> history{""};  // oldest first
};

}  // namespace tarvo
