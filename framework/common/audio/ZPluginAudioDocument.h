// ZPluginAudioDocument: the audio document of a plug-in. It saves and loads presets as files of the
// plug-in's own type, "Tarvo Plug-In Preset" (extension "xml", MIME type "text/xml"), through the
// application's file dialogs, and lets the document manager close it. It holds no data.
//
// ZAudioDocument is a virtual base: every plug-in document class holds one audio-document part,
// however many plug-in classes lie between it and ZAudioDocument, and the most-derived class
// constructs that part from the document's XML and the application before the plug-in parts. The
// class is never made by itself and has no registered name; the presets document, the product's
// document and the view documents of the host wrappers derive from it.
//
// A preset file holds exactly the text WritePreset appends to an empty element: one `preset`
// element, no declaration, no signature. Loading takes the file's first top-level `preset` and
// hands that element to LoadPreset, so no version alert is shown for a file.
//
// Thread rule: the thread that dispatches the document's messages; the dialogs are modal.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZAudioDocument.h"

namespace tarvo {

class ZPluginAudioDocument : public virtual ZAudioDocument {
 public:
  // Nothing of its own; the ZAudioDocument part is the most-derived class's to build.
  ZPluginAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  ~ZPluginAudioDocument() override;

  // True for exactly "ZPluginAudioDocumentClass", "ZAudioDocumentClass", "ZDocumentClass",
  // "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  // True: a plug-in document may be closed.
  bool CanClose() override;
  // "ZPRESETSAVE": the save dialog; the chosen file then holds the present preset whole, or, when
  //   it cannot be written, the stop alert "Could not save preset" with the reason is shown. A
  //   cancel does nothing.
  // "ZPRESETLOAD": the open dialog; the first `preset` of the chosen file is loaded. Any failure
  //   (no file, no `preset`, a truncated or unreadable file, a preset that cannot be restored)
  //   shows "Invalid File" / "Invalid Preset File." and leaves every value as it was. A cancel
  //   does nothing.
  // The item "CmdWindow", when there is one, is the dialogs' parent window. Anything else goes to
  // ZAudioDocument.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

 private:
  void SavePresetFileFromDialog(boost::shared_ptr<ZMessage> message);
  void LoadPresetFileFromDialog(boost::shared_ptr<ZMessage> message);
};

}  // namespace tarvo
