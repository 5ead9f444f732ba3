// ZPasteDataManager: the application's clipboard for audio: every copy of audio is appended to a
// history held in memory, oldest first. The manager is a handler of the application's looper that
// handles no message; nothing in the framework calls it, so a manager named by the application XML
// stays idle until a product copies audio through it.
//
// A copy either keeps a reference to the caller's audio or renders a private copy: the copied
// range, with 8192 frames of the source on each side for the edit's crossfades, goes into a new
// temporary file "ZTempFile??????.raw" (raw samples in the source's format), and the copy is an
// edit list (ZAudioEDL) whose one edit plays the range's frames of that file from list frame 0 on.
// The manager owns every temporary file it made, also those of failed copies, and deletes them
// when it is destroyed: ClearData forgets the copies but keeps their files, which the edit lists
// handed out may still read.
//
// XML: a `pastedatamanager` element (`name`), with an optional first `pasteattributes` child whose
// integer `history` is the history length: 1 without the child, -1 without the attribute. No
// operation bounds the history by it.
//
// Thread rule: any thread may clear and copy without rendering; appending and emptying take the
// history's lock, counting and reading the newest entry do not. A rendering copy runs the audio
// manager's Bounce and an alert, so it belongs to the thread that dispatches the application's
// queue, which it blocks until the render and any alert are over.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZLockedVector.h"

namespace tarvo {

class ZApp;
class ZAudioData;
class ZFile;
class ZXMLElement;
struct ZRange;

class ZPasteDataManager : public ZHandler {
 public:
  // Named by `name` and attached to `app`.
  ZPasteDataManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Empties the history, then closes and deletes every temporary file the copies made.
  ~ZPasteDataManager() override;

  static constexpr int64_t kRenderMargin = 8192;  // frames rendered beyond each end of a copied range

  virtual int32_t GetDataCount();
  // Empties the history.
  virtual void ClearData();
  // Without rendering, appends the caller's own audio object (later changes to it show in the
  // history) and answers 0; the range is not used.
  // Rendering copies the frames from range.start - 8192 to range.end + 8192 of `audio` (under the
  // audio manager's progress dialog "Saving Data") into a new temporary file; replaces `audio`
  // with an edit list of range.length frames (0 when negative) that plays the range's frames of
  // the file, starts its waveform overview, appends it and answers 0. Frames before the source's
  // start are rendered too: what the source delivers for them is its own business. The markers,
  // loops and regions of `audio` reach only the writing side of the file, which keeps samples
  // alone, so the copy carries none.
  // A rendering copy that fails in any way (no audio manager, audio or range; no temporary file;
  // the user's Cancel; a file or source failure) shows the stop alert "Copy Failed" / "Copy failed
  // due to file system error.", leaves the history unchanged and answers -1. `audio` is then
  // unchanged, unless only starting the overview failed: it already holds the edit list.
  virtual int64_t Copy(boost::shared_ptr<ZAudioData>& audio, boost::shared_ptr<ZRange> range, bool render);
  // The newest entry; empty when the history is empty.
  virtual boost::shared_ptr<ZAudioData> GetLastData();
  // Always raises ZException -2.
  virtual boost::shared_ptr<ZAudioData> GetDataById(int32_t id);

  int32_t GetHistoryLength() const { return historyLength; }
  using ZHandler::GetName;

 private:
  // Steps of a rendering copy; false, after the alert, when one of them failed.
  bool RenderCopy(boost::shared_ptr<ZAudioData>& audio, const boost::shared_ptr<ZRange>& range);

  int32_t historyLength;
  ZLockedList<boost::shared_ptr<ZAudioData>> history{""};    // oldest first
  ZLockedVector<boost::shared_ptr<ZFile>> temporaryFiles{""};  // in creation order; closed
};

}  // namespace tarvo
