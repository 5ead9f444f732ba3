// The library's base of a plug-in instance: its host controls, its chunks, idle time and the
// sample rate. CEffectProcess and its real-time, AudioSuite and MIDI forms add the audio.
//
// The library (DAEInstance) makes a process through its type's factory, tells it its type, and
// then forwards the host's calls to the virtual operations below; a plug-in overrides those it
// needs and calls the base version for what it does not handle itself.
//
// Threads: everything here runs on the host's main thread, except GetControlValue (any thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"
#include "carbon/QuickDraw.h"
#include "protools/DAEPlugInInterface.h"
#include "protools/SFicPlugInChunk.h"

class CCustomView;
class CPluginControl;
class CProcessType;

// The library's own chunk of every instance: the 32-bit values of all controls.
constexpr OSType kControlsChunkID = 'ctls';
// The registration value of a settings chunk: the host saves it with its session and hands it
// back when it recalls the settings. The library registers its controls chunk with it.
constexpr int32_t kSettingsChunkRegistration = -152;

class CProcess {
 public:
  struct ChunkEntry {
    OSType id;
    std::string name;
    int32_t registration;
  };

  CProcess();
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // ---- Controls, numbered from 1 in the order they are added.
  // Takes the control over and answers its number; null answers 0 and adds nothing.
  int32_t AddControl(CPluginControl* control);
  // Declares which control is the master bypass (IsBypassed reads it).
  void DefineMasterBypassControlIndex(int32_t control);
  int32_t GetMasterBypassControlIndex() const { return fMasterBypass; }
  int32_t GetNumControls() const { return int32_t(fControls.size()); }
  // Null for a number that is no control.
  CPluginControl* GetControl(int32_t control) const;
  // The control's 32-bit value; INT32_MIN for a number that is no control. Any thread.
  int32_t GetControlValue(int32_t control) const;

  // Sets a control's 32-bit value. The host's changes come through here too, so a plug-in that
  // overrides it sees every change; the base stores the value, tells the host when the plug-in
  // itself made the change and the value differs from the one the control held (the host records
  // it as automation: a plug-in that sets every control to what it holds, as a recall of its
  // whole state does, changes nothing the host keeps), and then calls ControlValueChanged and
  // ForwardControlUpdate. Answers ControlValueChanged's answer, or kDAEErr_Param for a number that
  // is no control.
  virtual int32_t SetControlValue(int32_t control, int32_t value);
  // Told after a control's value changed; answers 0. Empty here.
  virtual int32_t ControlValueChanged(int32_t control);
  // Tell the host that the user begins or ends a gesture on the control; kDAEErr_Param for a
  // number that is no control.
  int32_t TouchControl(int32_t control);
  int32_t ReleaseControl(int32_t control);
  // Writes the control's name for at most maxLength characters (1 to 255) and a 0 byte into name;
  // the library hands a buffer of 256 bytes. requester: 0 when the host's window asks, else the
  // code of the control surface that asks. extra: an answer beside the name, 0 when the name is
  // plain. The base writes the form of the control's names that fits (PlugInNameOfLength) and
  // answers 0; kDAEErr_Param for a number that is no control.
  virtual int32_t GetControlName(int32_t control, char* name, int32_t maxLength, int32_t requester, int16_t* extra);

  // ---- Chunks (SFicPlugInChunk.h).
  // Registers a chunk that the host will ask for; the base answers the controls chunk.
  void AddChunk(OSType chunkID, const char* name, int32_t registration);
  const std::vector<ChunkEntry>& GetChunks() const { return fChunks; }
  bool HasChunk(OSType chunkID) const;
  // The size of the whole chunk, header included, into *size.
  virtual int32_t GetChunkSize(OSType chunkID, long* size);
  // Fills the chunk. On entry its header is filled and fSize holds the room the host gave (at
  // least what GetChunkSize answered); the plug-in sets fSize to the size it wrote and writes
  // nothing past the room. A chunk that does not fit answers kDAEErr_BadChunk.
  virtual int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk);
  // Takes a chunk from the host: fSize bytes, at least the header.
  virtual int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk);

  // ---- The editor in the host's window (DAEPlugInInterface.h). The library asks for the editor's
  // view when the host opens the plug-in window and owns it from then on; it hands the process the
  // host window's port (null when the host takes it away), draws the view and hands it clicks in
  // that port's local coordinates.
  // A new view for the editor, or null for a process without one (the base).
  virtual CCustomView* CreateCustomView();
  // The base stores the port.
  virtual void SetEditorPort(CGrafPtr port);
  CGrafPtr GetEditorPort() const { return fEditorPort; }
  // The editor's rectangle (top, left, bottom, right); the null rectangle in the base.
  virtual void GetEditorRect(Rect* rect);
  // Told after a control changed, whoever changed it, with its new value; answers 0 (the base does
  // nothing).
  virtual int32_t ForwardControlUpdate(int32_t control, int32_t value);

  // ---- Idle time and sample rate.
  // The library's idle processing: answers 0 when nothing of its own needs the host's attention.
  virtual int32_t ProcessIdle();
  // Stores the rate (Hz); answers 0.
  virtual int32_t SetSampleRate(double sampleRate);
  double GetSampleRate() const { return fSampleRate; }

  // The type this process was made for; null while it is being constructed.
  CProcessType* GetProcessType() const { return fType; }

 private:
  friend struct DAEInstance;

  std::vector<std::unique_ptr<CPluginControl>> fControls;
  int32_t fMasterBypass = 0;
  std::vector<ChunkEntry> fChunks;
  double fSampleRate = 44100.0;
  CProcessType* fType = nullptr;
  CGrafPtr fEditorPort = nullptr;
  DAEHostCallbacks fHost{};
  // The control the host is setting right now (0: none), so that its change is not told back.
  int32_t fHostSetting = 0;
};
