// CTemplateProcess: one Pro Tools instance, ITemplateProcess on the kit's process class. Its
// real-time (CTemplateProcessRTAS, CTemplateProcessRTAS_MIDI) and AudioSuite (CTemplateProcessAS)
// forms add the audio paths.
//
// Life cycle: the factory makes the instance, which makes both framework applications, and hands
// it to the kit only when both exist (ValidOrRefused). The kit's effect initialisation starts the
// processing application, creates the host controls, starts the view application and reads the
// latency. An instance whose start-up fails reports the ZException once and drops both
// applications, so nothing it is asked afterwards can reach a half-built looper or document.
//
// Host controls, fixed at initialisation: control 1 is the master bypass "Master Bypass\nBypass"
// ('bypa', on/off, off by default); control i + 2 is published parameter i, a linear control for
// a float element (its range, step 0.1, its default; shown with the prefixes from the plain unit
// to exa) or a discrete control for a discrete one (indices 0 .. values - 1, its default), named by
// the element's labels. A new control starts at the element's present value. A change the host
// makes reaches the processing element and the editor's proxy (ControlValueChanged), never back
// to the host.
//
// Settings chunk 'xmlC' "Complete Plugins Settings": the kit's 56-byte header, then the processing
// document's preset text, exactly its length, without a 0 byte. The size query serialises the
// document once and the chunk written afterwards is that very text, so it always fits what the
// host made room for.
//
// The editor: the first time the host opens the plug-in window, the instance makes the editor
// bridge on the view application's window (CTemplateCustomUI) and stores its rectangle; each
// opening makes the kit's outer view with one CTemplateNoUIView in it, which the kit owns. The
// host's port attaches the editor window at the origin its bounds give, and its removal detaches
// it. The bridge lives until the instance goes.
//
// Every operation the kit calls catches a ZException, reports it (ZException::Report) and answers
// the host's error code.
//
// Thread rule: the host's main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ITemplateProcess.h"
#include "protools/CEffectProcess.h"

class CTemplateNoUIView;
class ITemplateCustomUI;

class CTemplateProcess : public ITemplateProcess, public virtual CEffectProcess {
 public:
  static constexpr OSType kSettingsChunkID = 'xmlC';
  static const char* const kSettingsChunkName;  // "Complete Plugins Settings"
  static const char* const kBypassNames;        // "Master Bypass\nBypass"
  static constexpr OSType kBypassID = 'bypa';

  // Registers the settings chunk.
  CTemplateProcess();
  ~CTemplateProcess() override;

  // Starts the processing application, creates the host controls, starts the view application
  // and stores the latency; 0. A ZException is reported, both applications are dropped and the
  // answer is kDAEErr_InstantiationFailed (-7054), as for an instance that has no applications.
  int32_t EffectInit() override;
  // The kit stores the rate; the processing application takes it when it is a positive whole
  // number of Hz that differs from its own (ITemplateProcess::SetProcessingSampleRate). The latency of the
  // new rate is stored.
  int32_t SetSampleRate(double sampleRate) override;
  // The latency the processing document reports now, frames; 0.
  int32_t GetLatency(int32_t* frames) override;
  using ITemplateProcess::GetLatency;
  // The kit's idle processing and the editor's idle time; when the kit needs nothing of the host,
  // Idle.
  int32_t ProcessIdle() override;
  // Records the time of the call, in ticks of 1/60 s; 0.
  virtual int32_t Idle();
  // The tick of 1/60 s at `seconds` of the event clock, modulo 2^32.
  static uint32_t TickOf(double seconds);

  // ---- Controls
  // The kit's: the control takes the value, the host is told unless it made the change itself,
  // and ControlValueChanged follows.
  int32_t SetControlValue(int32_t control, int32_t value) override;
  int32_t BeginControlGesture(int32_t control) override;
  int32_t EndControlGesture(int32_t control) override;
  // A parameter's control value as a float (its continuous value, or its index); nothing for the
  // master bypass or a number that is no parameter's control; 0.
  int32_t GetControlValue(int32_t control, float* value) override;
  using CEffectProcess::GetControlValue;
  // The host changed control `control`: its parameter's element takes the new value (and the
  // editor's proxy is told); the master bypass is the kit's alone.
  int32_t ControlValueChanged(int32_t control) override;
  // The master bypass: the kit's name. A parameter's control: its element's label for maxLength
  // characters, cut to maxLength and terminated at name[maxLength] (name holds maxLength + 1
  // bytes), *extra 0. A number that is no control: 0, nothing written.
  int32_t GetControlName(int32_t control, char* name, int32_t maxLength, int32_t requester, int16_t* extra) override;

  // ---- The settings chunk 'xmlC'; other chunks are the kit's.
  // Serialises the document and answers its length + 56 (the text is kept for GetChunk); 0 and
  // nothing written for a null size.
  int32_t GetChunkSize(OSType chunkID, long* size) override;
  // Writes the text the size query kept (or, without one, the document's text now): the size word,
  // then the text from byte 56. kDAEErr_BadChunk (-7083) for an empty text or one that does not
  // fit the room the host gave; 0 for a null chunk.
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
  // Loads the text of the chunk (its size word less 56 bytes from byte 56) into the processing
  // document as a preset, all or nothing. kDAEErr_BadChunk (-7083) without loading for a chunk of
  // 56 bytes or less, and when loading failed (reported); 0 for a null chunk.
  int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

  // ---- The editor in the host's window
  // The kit's outer view of the editor, or null (no custom UI kept) when the view application has
  // no editor window or making the views failed.
  CCustomView* CreateCustomView() override;
  // With a port: the editor is attached to the port's window at (-left, -top) of the port's bounds
  // when both are 0 or less, else at (0, 0), and the no-UI view is shown. Without: detached and
  // the no-UI view hidden.
  void SetEditorPort(CGrafPtr port) override;
  // (0, 0, window height, window width) once the editor exists; the null rectangle before.
  void GetEditorRect(Rect* rect) override;
  int32_t ForwardControlUpdate(int32_t control, int32_t value) override;
  ITemplateCustomUI* GetCustomUI() const { return fCustomUI.get(); }
  CTemplateNoUIView* GetNoUIView() const { return fNoUIView; }

  // What a process factory answers for an instance it has just made: the instance when both its
  // applications exist; otherwise it is deleted and CDAEError kDAEErr_InstantiationFailed (-7054)
  // is raised, which the kit answers to the host.
  static CEffectProcess* ValidOrRefused(CTemplateProcess* made);

 protected:
  // Control 1, then one control per published parameter.
  void CreateControls();
  // The parameter of a control number; -1 for the master bypass or a number that is no
  // parameter's control.
  int ParameterOfControl(int32_t control);

  int32_t fLatency;          // frames, as last read at initialisation, a rate change or a run's start
  uint32_t fLastIdleTick;    // ticks of 1/60 s
  std::string fChunkText;    // the preset text of the last size query, until GetChunk takes it
  bool fChunkTextKept;
  std::unique_ptr<ITemplateCustomUI> fCustomUI;  // null until the host first asks for the editor
  CTemplateNoUIView* fNoUIView;                  // the kit's; null until made
  Rect fEditorRect;                              // QuickDraw order, pixels
};
