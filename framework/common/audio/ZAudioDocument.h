// ZAudioDocument: the document of an application that processes audio. Besides the elements every
// document builds from its XML it owns the application's two signal networks, the input and the
// output network (each a tree of bays), and one audio-format element named "audioformat". Each
// network's element group is a child element of the document, so lookups by name, the document's
// XML and presets cover the bays' parameters. Registered as "ZAudioDocumentClass".
//
// Element tree, in child order: the elements of the XML's `elements`, the group of each network
// in the order of the `network` elements, and last "audioformat", which is never archivable and
// so never in the document's XML or a preset.
//
// Document XML read by the constructor, beyond ZDocument's:
//   <networks>
//     <network type="input|output"> <bay name=".." class="..">..</bay> </network>
//   </networks>
// The first `bay` of a network is made through the class registry and must be a ZSignalBay; it
// is prepared, its group joins the document and it learns its document. A `network` of another
// type, or without a `bay`, is passed over.
//
// Presets. A preset is the document's XML wrapped in a `preset` element, and the one text that
// preset files, compare slots, factory presets and the host's settings chunk hold:
//   <preset name="<document>" class="ZAudioDocumentClass" version="<GetProductVersion()>">
//   <document name="<document>" class="ZAudioDocumentClass">
//   <networks> a `network` per network, holding its bay XML </networks>
//   <elements> the state of each archivable child element </elements>
//   </document>
//   </preset>
// every tag on its own line. Loading reads the `version` of the source's first top-level `preset`
// and the element states: those inside a `network` go to that network through its bays' Load,
// all others to the element they were written from (ZElement::FindStoredElement).
//
// Host wrappers keep the settings chunk as the text that WritePreset appends to an empty
// ZXMLElement, and restore it by handing a ZXMLDocument of that text to LoadPreset.
//
// Thread rule: built, used and destroyed on the thread that dispatches the application's queue
// (the host's main thread in a plug-in); no lock of its own. The networks are processed on the
// audio side under the signal bays' own rules.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZDocument.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

class ZApp;
class ZAudioFormatElement;
class ZFile;
class ZSignalBay;
class ZXMLDocument;

class ZAudioDocument : public ZDocument {
 public:
  // Builds the ZDocument part, then the networks (see the top of this file), then
  // "audioformat". Raises, with nothing kept: the registry's ZException for an unknown bay
  // class; ZException -1 for a bay class that is no signal bay, and for a second network of a
  // type the document already holds (its group would be left in the tree without a network).
  ZAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Releases the output, input and third networks and "audioformat", then the ZDocument part.
  ~ZAudioDocument() override;

  // True for exactly "ZAudioDocumentClass", "ZDocumentClass", "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  // `document` with `name` and `class` "ZAudioDocumentClass".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // `networks` (a `network` with `type` and the bay's XML for each network there is), then
  // `elements` (the state of each archivable child element, in child order).
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // "ZUNDO" / "ZREDO": the transaction manager's Undo / Redo, then OnDocumentUpdated.
  // "ZRESET", "ZSETDEFAULTS": handed to the input network, then the output network.
  // "ZDOCUMENTCHANGED": OnDocumentUpdated when its "NewDocument" is this document; without the
  //   item raises ZException -1.
  // "ZPRESETSAVE", "ZPRESETLOAD": the preset file dialogs (see the source).
  // Anything else: ZDocument.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // False: a document manager never closes a plain audio document.
  bool CanClose() override;
  // The application's tick: FlushDeferredElementChanges over the document's own children.
  void FlushDeferredChanges() override;

  // Copies of the network pointers, empty when the XML had none; the third is always empty.
  virtual boost::shared_ptr<ZSignalBay> GetInputNetwork();
  virtual boost::shared_ptr<ZSignalBay> GetOutputNetwork();
  virtual boost::shared_ptr<ZSignalBay> GetThirdNetwork();
  // The output network's total latency in frames; 0 without an output network.
  virtual int32_t GetLatency();
  // Appends one `preset` element, the document's present state, to `parent`'s text. Raises what
  // the bays' and elements' writers raise.
  virtual void WritePreset(boost::shared_ptr<ZXMLElement> parent);
  // Loads a preset: `source` is a parsed text that holds a `preset` at its top level (a file, a
  // chunk), or a `preset` element itself (a compare slot, a factory preset). In order:
  //   - an empty source raises ZException -1;
  //   - a source that is cut short (a top-level element left open anywhere in it) raises
  //     ZException -1;
  //   - when the source has a top-level `preset` whose `version` is not GetProductVersion(), the
  //     stop alert "Could not load preset" / "Incorrect Preset version." is shown and waited for;
  //     loading goes on;
  //   - "ZPRESETLOADBEGIN" is broadcast on the document's looper, every element state of the
  //     source is applied (each loaded element tells its observers at once), "ZPRESETLOADEND" is
  //     broadcast and the looper's queue is delivered before the call returns.
  // All or nothing: a state that cannot be restored is found before anything changes; a failure
  // while values change puts back the state from before the load. Either way "ZPRESETLOADEND" is
  // still broadcast and the queue delivered, and then the ZException is raised again.
  virtual void LoadPreset(boost::shared_ptr<ZXMLDocument> source);
  // Every marked leaf below `group` has its mark cleared, then gets NotifyChanged(null, false);
  // groups are walked through this operation and never notified themselves.
  virtual void FlushDeferredElementChanges(boost::shared_ptr<ZElement> group);

  // Applies every element state found below `node` (see the top of this file), checking all of
  // them before the first is applied: a state that cannot be restored raises its ZException with
  // nothing changed. Unknown names are skipped.
  void ApplyPresetElements(boost::shared_ptr<ZXMLDocument> node);

 protected:
  // The "CmdWindow" item of a command message: the Carbon window the command came from, or null.
  static WindowRef CommandWindow(boost::shared_ptr<ZMessage> message);
  // Writes the present preset into what `file` names so that no file ever holds part of one
  // (ZSafeSave: an ordinary file is replaced through a file beside it, a link followed, a FIFO or
  // a device written in place). Raises ZException -1 with the reason when nothing could be saved;
  // the file is then as it was.
  void SavePresetFile(boost::shared_ptr<ZFile> file);
  // Shows the stop alert "Could not save preset" with `reason`.
  static void ReportSaveFailure(const ZString& reason);
  // The whole file as parsed text; opens it for reading when it is not open and closes it again.
  // Raises the file's ZException, or ZException -1 when it cannot be opened.
  static boost::shared_ptr<ZXMLDocument> ReadPresetFile(boost::shared_ptr<ZFile> file);

 private:
  // One element state of a preset and where it goes: an element of the document, or a network
  // that hands the states in its bay XML to its own bays.
  struct PresetState {
    boost::shared_ptr<ZElement> element;
    boost::shared_ptr<ZSignalBay> network;
    boost::shared_ptr<ZXMLElement> xml;
  };

  void AddNetworks(boost::shared_ptr<ZXMLElement> networks);
  void CollectPresetStates(boost::shared_ptr<ZXMLDocument> node, std::vector<PresetState>& out);
  static void CheckPresetStates(const std::vector<PresetState>& states);
  static void LoadPresetStates(const std::vector<PresetState>& states);
  void BroadcastOnLooper(int32_t what);
  void FlushChildren(ZElement* group);
  void RunPresetSaveDialog(boost::shared_ptr<ZMessage> message);
  void RunPresetLoadDialog(boost::shared_ptr<ZMessage> message);

  boost::shared_ptr<ZAudioFormatElement> audioFormat;  // "audioformat", never archivable
  boost::shared_ptr<ZSignalBay> thirdNetwork;          // never set
  boost::shared_ptr<ZSignalBay> inputNetwork;
  boost::shared_ptr<ZSignalBay> outputNetwork;
};

}  // namespace tarvo
