// ZAppServices: what the layers below the application shell ask of their application. The core,
// the elements, the bays, drawing, the audio half and the views and controls reach the
// application through this interface and never through ZApp.h, so none of them depends on the
// shell or on the layers the shell holds. ZApp answers it.
//
//   objects     the class registry that makes what XML names, and the application as the looper
//               that objects made for it attach to
//   resources   bundle resources and the process-wide application identifier
//   text        localized strings
//   users       alerts and the open and save dialogs
//   managers    the command list, the preference manager and an integer preference, the MIDI
//               manager, the audio manager
//
// The process-wide list. Every application joins it when constructed and leaves it when
// destroyed; Of finds an application's services in it, and the most recently constructed
// application still in it is the current one. Each application gets a serial as it joins, never
// given again in the process: who must ask about an application later (a looper made for it) keeps
// its serial, which names that application and never one made later in its memory.
//
// Thread rule: the services are called on the application's thread (see ZApp). Of, SerialOf,
// OfSerial, GetCurrentApp, Alert and the identifier may be called from any thread; the caller
// keeps the application alive while it uses what they answer.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedList.h"
#include "ZString.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

class ZApp;
class ZAudioManager;
class ZClassRegistry;
class ZCommandList;
class ZFile;
class ZFiletype;
class ZLooper;
class ZMidiManager;
class ZPreferenceManager;
class ZResource;

class ZAppServices {
 public:
  typedef ZLockedList<boost::shared_ptr<ZFiletype>> FiletypeList;

  // --- objects ---
  // Never null while the application lives.
  virtual ZClassRegistry* GetClassRegistry() = 0;
  // The application as a looper: what the objects made for it attach to.
  virtual ZLooper* AsLooper() = 0;

  // --- resources and text ---
  // The whole data fork of the resource file `name`; empty on any failure, never raises.
  virtual boost::shared_ptr<ZResource> LoadResource(const ZString& name) = 0;
  // The text of a label with a numeric key; false, leaving `text` as it is, when there is none.
  virtual bool GetLocalizedString(int key, ZString& text) = 0;

  // --- users ---
  // Shows an alert and waits until it is dismissed (see ShowStandardAlert); the application may
  // present it its own way. True once dismissed.
  virtual bool ShowAlert(int kind, bool fatal, const ZString& message, const ZString& explanation);
  // The open and save dialogs over `types`: true with the chosen file, false when cancelled.
  virtual bool RunOpenFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                                 const FiletypeList& types, WindowRef parent) = 0;
  virtual bool RunSaveFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                                 const FiletypeList& types, boost::shared_ptr<ZFiletype> type, WindowRef parent) = 0;

  // --- managers ---
  // The command list and the preference manager raise ZException -1 when the application has
  // none; the audio manager is null then; the MIDI manager raises unless the application has one.
  virtual ZCommandList* GetCommandManager() = 0;
  virtual ZPreferenceManager* GetPreferenceManager() = 0;
  virtual ZMidiManager* GetMidiManager() = 0;
  virtual ZAudioManager* GetAudioManager() = 0;
  // True, with the number in `value`, when a number that fits 32 bits is stored under `key`.
  virtual bool ReadIntPreference(const ZString& key, int32_t& value) = 0;

  // --- the process-wide list ---
  // The services of `app`; null for null or for an application that has left the list.
  static ZAppServices* Of(ZApp* app);
  // `app` as a looper (AsLooper), for the handlers made for it; null when Of finds none.
  static ZLooper* LooperOf(ZApp* app);
  // The serial of `app`; 0 for null or an application that is not in the list.
  static uint64_t SerialOf(ZApp* app);
  // The services of the application with that serial; null once it has left the list, and for 0.
  static ZAppServices* OfSerial(uint64_t serial);
  // The most recently constructed application still in the list; null when there is none.
  static ZApp* GetCurrentApp();
  // Shows the alert through the current application, or as the standard alert when no
  // application lives (an exception reported before any application exists, or after the last).
  static bool Alert(int kind, bool fatal, const ZString& message, const ZString& explanation);
  // The process-wide application identifier (the bundle of resources and the preferences
  // domain); null until set.
  static void SetIdentifier(const ZString& identifier);
  static ZString GetApplicationIdentifier();

 protected:
  // Joins the process-wide list as the services of `app`.
  explicit ZAppServices(ZApp* app);
  // Leaves the list (when still in it).
  virtual ~ZAppServices();
  ZAppServices(const ZAppServices&) = delete;
  ZAppServices& operator=(const ZAppServices&) = delete;

  // Leaves the list before the application takes itself apart: from then on it is no longer
  // current and Of no longer finds it.
  void LeaveProcessList();
};

}  // namespace tarvo
