// ZAudioManager: the application's audio manager. It owns the signal looper (ZSignalLooper) that
// renders the processing graph and the driver that drives it outside an offline render, connects
// the current audio document to the looper, renders audio offline into audio data, and answers
// questions about its driver models and the devices of a driver. The application makes at most
// one, from the `audiomanager` element of its XML, and deletes it before its other managers.
//
// The class is abstract: CreateEngine, which makes the looper and the driver, is a subclass's (the
// plug-in's is ZPluginAudioManager). Host wrappers take the looper with GetSignalLooper in every
// audio callback; it is empty until CreateEngine has run.
//
// XML:
//   <audiomanager name="..">
//     <drivermodel name=".."/> ...       driver-model names, in order; none: the one name "Silent"
//     <docchange mode="change|fixed">    only the first counts; "change" follows document changes
//       <any name=".."/> ...             names of the document managers whose documents it attaches
//     </docchange>
//   </audiomanager>
// The first driver model is the current one (an empty pointer when its element has no `name`).
//
// Messages (HandleZMessage):
//   "ZDOCUMENTNEW" ("Document") and "ZDOCUMENTCHANGED" ("NewDocument"), each a shared_ptr to a
//     ZDocument: with `docchange mode="change"`, the document is attached once for every listed
//     name that equals the name of the document manager that made it. A message without its item
//     raises ZException -1 before anything changes, with the same text for either message.
//   "ZPREFSCHANGED": a new engine from the nine audio preferences of the current preference
//     document ("AudioDriverModel", "AudioInputDevice", "AudioOutputDevice" as strings;
//     "AudioInputSampleRate", "AudioOutputSampleRate" as floats; "AudioInputChannelCount",
//     "AudioInputBitDepth", "AudioOutputChannelCount", "AudioOutputBitDepth" as integers); a
//     missing one changes nothing. Without a preference manager the application's ZException
//     passes.
//   "ZDONEBOUNCING": the end of a render through the network (EndBounce).
//   "ZBOUNCE", "ZDOCUMENTCLOSED" and the rest: ignored.
//
// Attaching a document (AttachDocument) needs an audio document with the element "audioformat"
// and the looper; without either nothing is attached. It gives the looper the format's
// "Framerate" (0 when the format has none) and has it configure its driver, hands both networks
// the looper's block size and rate ("ZMAXBUFFERCHANGED", "ZSAMPLERATECHANGED"), takes the
// document's play elements ("PlayInfoState", "PlayInfoPosition", "PlayInfoEndPosition",
// "LoopState"; one the document lacks keeps the element held before), removes every route into
// the looper's output bay and routes the networks:
//   input network import 0 <- input bay export 0; import 1 <- input bay export 0 when the
//     network has one input channel, else export 1 (an import the network lacks is left out);
//   output bay import 0 <- output network export 0; import 1 <- export 0 when the network has one
//     output channel, else export 1 (an export the network lacks is left out).
// Routes from the input bay into an earlier document's input network stay.
//
// Offline rendering (Bounce): a range of frames goes into a destination ZAudioDataFile, either
//   - copied from a source ZAudioData in 512-frame blocks under the progress dialog "QTProgress"
//     ("Saving Data"), on the caller's thread; the call returns when the copy ends, or
//   - rendered through the attached document's graph: the looper's driver becomes a ZWriteDriver
//     with 512-frame blocks, the document plays from the range's start to its end without looping,
//     and the call returns at once. The write driver renders on its "write" thread and posts
//     "ZDONEBOUNCING" when the graph runs dry; EndBounce then gives the looper its own driver
//     again (512-frame blocks, output FIFOs of 16 blocks; the fill is not restarted), stops the
//     document and puts back its loop state and positions, closes the destination and posts the
//     caller's completion message. CancelBounce ends a render in the same way without posting it.
// While the write driver renders, nothing else may use the looper or the graph.
//
// Thread rule: the thread that dispatches the application's queue (the host's main thread in a
// plug-in), which is also the thread a render's completion is handled on; GetSignalLooper and
// GetDriver say their own. No lock is taken: the lists are filled by the constructor and only read
// afterwards.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZAudioManagerRole.h"
#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZLockedVector.h"
#include "ZRange.h"

namespace tarvo {

class ZApp;
class ZAudioData;
class ZAudioDataFile;
class ZAudioDocument;
class ZDictionary;
class ZDocument;
class ZElement;
class ZMessage;
class ZSignalDriver;
class ZSignalLooper;
class ZString;
class ZWriteDriver;
class ZXMLElement;

class ZAudioManager : public ZHandler, public ZAudioManagerRole {
 public:
  typedef ZLockedVector<boost::shared_ptr<ZString>> NameList;

  static constexpr uint32_t kBounceBlockFrames = 512;  // frames per block of a copy and of a render
  static constexpr uint32_t kOutputFifoBlocks = 16;    // output FIFO blocks after a render

  // Stops the looper's fill, when there is a looper; then releases the looper and the drivers
  // (each goes when its last holder lets go) and leaves the application's looper, which drops the
  // messages still queued for the manager.
  ~ZAudioManager() override;

  // The manager is never written to XML: ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // See the top of this file.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Each attaches the document with AttachDocument; hooks for subclasses that tell a new document
  // from a new current one.
  virtual void AttachNewDocument(ZAudioDocument* document);
  virtual void AttachChangedDocument(ZAudioDocument* document);
  // Connects the document to the looper (see the top of this file); a null document, one without
  // "audioformat", or no looper: nothing happens. A route the graph refuses raises its ZException.
  virtual void AttachDocument(ZAudioDocument* document);
  virtual bool IsDocChangeEnabled();
  // The document-manager names of `docchange`, in order. GetDocType copies the name at the index
  // (0 <= index < GetDocTypeCount()) and answers true; outside the list it leaves `name` alone
  // and answers false.
  virtual int32_t GetDocTypeCount();
  virtual bool GetDocType(boost::shared_ptr<ZString>& name, int index);
  // Start and stop the looper's fill (see ZSignalLooper::StartFill and StopFill); nothing before
  // CreateEngine.
  virtual void StartAudio();
  virtual void StopAudio();

  // Bounces `range` into `destination`: a copy from `source` when it is set, else a render through
  // the attached document's graph (see the top of this file). When a render ends through
  // "ZDONEBOUNCING", `completion` (may be empty) is posted to `completionTarget` (may be null; not
  // owned, must outlive the render); a copy posts nothing.
  // Refused with ZException -1 before anything changes: no destination or range, a bounce already
  // under way, and for a render no looper or a document without all four play elements.
  // A copy cancelled by the user (the dialog's Cancel, or CancelBounce meanwhile) keeps what was
  // written, closes the destination and raises ZException 7. The
  // source's, destination's and dialog's exceptions pass; the bounce is over then.
  virtual void Bounce(const boost::shared_ptr<ZAudioData>& source, const boost::shared_ptr<ZAudioDataFile>& destination,
                      const boost::shared_ptr<ZMessage>& completion, const boost::shared_ptr<ZRange>& range,
                      ZHandler* completionTarget);
  // A render under way ends at once (EndBounce) without its completion message; a copy under way
  // is asked to stop after its current block. Outside a bounce nothing happens.
  virtual void CancelBounce();
  // Ends a render under way (see the top of this file); nothing outside a render. A failure to
  // close the destination raises once the looper and the document are restored, and the
  // completion message is then not posted.
  virtual void EndBounce();
  bool IsBouncing() const { return mBouncing; }

  // A copy of the current driver model's name; may be empty.
  virtual boost::shared_ptr<ZString> GetCurrentDriverModel();
  // A new string with the name of the driver registry's entry at the index (name order; a negative
  // index counts as 0); empty past the end. The registry is empty unless a subclass fills it.
  virtual boost::shared_ptr<ZString> GetDriverModelName(int index);
  // The driver-model names of the XML, in order (0 <= index < CountDriverModels()).
  int32_t CountDriverModels() const { return mDriverModels.Count(); }
  boost::shared_ptr<ZString> GetDriverModel(int index) const { return mDriverModels.GetAt(index); }

  // Makes the looper and the driver for the driver model, the devices and the formats (rates in
  // Hz, channel counts, bits per sample); afterwards both are set. The subclass says how.
  virtual void CreateEngine(boost::shared_ptr<ZString> driverModel, boost::shared_ptr<ZString> inputDevice,
                            boost::shared_ptr<ZString> outputDevice, float inputSampleRate, int inputChannels,
                            int inputBitDepth, float outputSampleRate, int outputChannels, int outputBitDepth) = 0;
  // Appends the names of the input (or output) devices of the driver to `names`, under its lock,
  // without clearing it first. The driver is the manager's own for an empty model name, else the
  // registry's of that name; no such driver: nothing happens.
  virtual void GetDeviceNames(bool input, boost::shared_ptr<ZString> driverModel, NameList& names);
  // Fills the three lists with the formats of the first device of that direction named exactly
  // `device` (the driver chosen as GetDeviceNames chooses); no such device: nothing happens.
  virtual void GetDeviceFormats(bool input, boost::shared_ptr<ZString> driverModel, boost::shared_ptr<ZString> device,
                                ZLockedVector<float>& rates, ZLockedVector<int32_t>& channelCounts,
                                ZLockedVector<int32_t>& bitDepths);

  // What the application asks while it closes its documents: StopAudio and StartAudio.
  void StopFill() override;
  void StartFill() override;
  ZAudioManager* AsAudioManager() override { return this; }
  ZHandler* AsHandler() override { return this; }

  // The looper of the processing graph, the one host callbacks render through; empty before
  // CreateEngine. A later CreateEngine replaces it; a copy taken before stays valid for its holder.
  // Any thread, the host's audio thread included (a copy of the pointer: no lock, no allocation),
  // but never while CreateEngine runs, which replaces the pointer without a lock.
  boost::shared_ptr<ZSignalLooper> GetSignalLooper() const { return mSignalLooper; }
  // The driver the looper has outside a render; empty before CreateEngine. As GetSignalLooper.
  boost::shared_ptr<ZSignalDriver> GetDriver() const { return mDriver; }

 protected:
  // Named by the `name` attribute of `element`, attached to `app`; reads the element (see the top
  // of this file; a null element reads as one without children). The tag is not checked.
  ZAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app);

  // The engine, set by CreateEngine.
  boost::shared_ptr<ZSignalLooper> mSignalLooper;
  boost::shared_ptr<ZSignalDriver> mDriver;

 private:
  void ReadDriverModels(boost::shared_ptr<ZXMLElement> element);
  void ReadDocChange(boost::shared_ptr<ZXMLElement> element);
  // Attaches `document` once per listed name that equals the name of its document manager.
  void AttachListed(ZDocument* document, bool changed);
  void CreateEngineFromPreferences();
  boost::shared_ptr<ZSignalDriver> DriverFor(const boost::shared_ptr<ZString>& driverModel);
  void Copy(const boost::shared_ptr<ZAudioData>& source, const boost::shared_ptr<ZAudioDataFile>& destination,
            const ZRange& range);
  void Render(const boost::shared_ptr<ZAudioDataFile>& destination, const ZRange& range);
  // Gives the looper its own driver, 512-frame blocks and 16-block output FIFOs; stops the
  // document and puts back its loop state and positions.
  void RestoreAfterRender();

  boost::shared_ptr<ZString> mDriverModel;
  NameList mDriverModels{""};
  boost::shared_ptr<ZDictionary> mDriverRegistry;  // driver-model name -> shared ZSignalDriver
  boost::shared_ptr<ZElement> mPlayState;          // "PlayInfoState": 1 plays, 0 stops
  boost::shared_ptr<ZElement> mPlayPosition;       // "PlayInfoPosition", frames
  boost::shared_ptr<ZElement> mLoopState;          // "LoopState": 0 does not loop
  boost::shared_ptr<ZElement> mPlayEndPosition;    // "PlayInfoEndPosition", frames
  boost::shared_ptr<ZWriteDriver> mWriteDriver;    // of the latest render
  bool mDocChange;
  ZLockedList<boost::shared_ptr<ZString>> mDocTypes{"doctype list"};
  int64_t mSavedPlayPosition;  // frames
  int64_t mSavedEndPosition;   // frames
  int32_t mSavedLoopState;
  boost::shared_ptr<ZMessage> mCompletionMessage;
  ZHandler* mCompletionTarget;  // not owned
  bool mBouncing;               // from Bounce until a copy returns or a render ends
  bool mRendering;              // a render through the graph is under way
  bool mCopyCancelled;          // CancelBounce asked the copy under way to stop
  // "ZDONEBOUNCING" of the render under way has not arrived yet.
  bool mAwaitingCompletion;
  // "ZDONEBOUNCING" messages still to come from renders that ended otherwise; each is dropped, so
  // that it cannot end a later render.
  int mStaleCompletions;
};

}  // namespace tarvo
