/*
 * Connects one instance of the host's process class to the two framework applications. EffectInit
 * starts the processing side, builds the host controls from its parameters and then starts the
 * view side; afterwards parameter changes arrive through ControlValueChanged, settings through the
 * chunk calls, and the editor through CreateCustomView and SetEditorPort. Control numbers and
 * parameter indices differ by a fixed 2, so the order in CreateControls carries the mapping that
 * ParameterOfControl and GetControlName use. GetChunkSize and GetChunk share fChunkText, and the
 * editor calls share fCustomUI, fNoUIView and fEditorRect.
 */
#include "CTemplateProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "CTemplateCustomUI.h"
#include "CTemplateDiscreteControl.h"
#include "CTemplateNoUIView.h"
#include "DAEPlugin_Main.h"
#include "DAE_PluginWindow.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPlugin.h"
#include "ZRTASSetParameterFn.h"
#include "ZWindow.h"
#include "carbon/CarbonEvents.h"
#include "protools/CDAEError.h"
#include "protools/CNoResourceView.h"
#include "protools/CPluginControl_Discrete.h"
#include "protools/CPluginControl_Linear.h"
#include "protools/CPluginControl_OnOff.h"
#include "protools/CViewFactory.h"
#include "protools/DAEPlugInInterface.h"
#include "protools/DisplayPrefix.h"

namespace {
// Labels are cut to what the kit shows: 255 characters and a 0 byte.
constexpr int kNameBufferSize = 256;
}  // namespace

const char* const CTemplateProcess::kSettingsChunkName = "Complete Plugins Settings";
const char* const CTemplateProcess::kBypassNames = "Master Bypass\nBypass";

CTemplateProcess::CTemplateProcess()
    : fLatency(0), fLastIdleTick(0), fChunkTextKept(false), fNoUIView(nullptr), fEditorRect{0, 0, 0, 0} {
  AddChunk(kSettingsChunkID, kSettingsChunkName, kSettingsChunkRegistration);
}

// The bridge goes before the applications do: it holds the view application's window.
CTemplateProcess::~CTemplateProcess() {
  fCustomUI.reset();
  fNoUIView = nullptr;
}

// ---- Life cycle

int32_t CTemplateProcess::EffectInit() {
  if (!IsValid()) return kDAEErr_InstantiationFailed;
  try {
    StartProcessingPlugin();
    // A one-channel type feeds the graph's second input from the zero buffer.
    SetPluginSignalInputs(fProcessing, GetNumInputs());
    // Must follow the start of the processing application, because each control takes its first
    // value from that application's elements.
    CreateControls();
    StartViewPlugin();
    fLatency = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    DropApplications();
    return kDAEErr_InstantiationFailed;
  }
  return 0;
}

void CTemplateProcess::CreateControls() {
  // Added before the parameter controls so that it takes number 1 and parameter 0 takes number 2.
  DefineMasterBypassControlIndex(AddControl(new CPluginControl_OnOff(kBypassID, kBypassNames, false, true)));
  const int count = GetParameterCount();
  for (int i = 0; i < count; ++i) {
    char name[kNameBufferSize];
    GetParameterName(i, name, sizeof name, 0);
    // Owns the control until AddControl takes it, so an exception in between frees it.
    std::unique_ptr<CPluginControl> control;
    boost::shared_ptr<tarvo::ZElement> element = fProcessing->GetParameter(i);
    // The class chosen here must agree with the casts in GetControlValue and ControlValueChanged,
    // which test the same parameter kind.
    if (GetParameterKind(i) == kFloatParameter) {
      control.reset(new CPluginControl_Linear(0, name, GetParameterMin(i), GetParameterMax(i), GetParameterStep(i),
                                              GetFloatDefault(i), true, FindDisplayPrefix(1.0),
                                              DisplayPrefixesEnd()));
    } else {
      control.reset(new CTemplateDiscreteControl(name, GetDiscreteMin(i), GetDiscreteMax(i), GetDiscreteDefault(i),
                                                 element));
    }
    // The host reads the element's present value from the start, not only after its first change.
    if (element) {
      const float value = element->GetType() == tarvo::ZFLOAT ? element->GetZFloat() : float(element->GetDiscrete());
      control->SetValue(tarvo::ZRTASSetParameterFn::ControlValueOf(*element, value));
    }
    AddControl(control.release());
  }
}

int32_t CTemplateProcess::SetSampleRate(double sampleRate) {
  int32_t result = CEffectProcess::SetSampleRate(sampleRate);
  try {
    // The framework takes whole Hz, so a host rate of 44099.9 is passed on as 44100.
    SetProcessingSampleRate(int(std::lround(sampleRate)));
    fLatency = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  // The kit's own result is answered only when the processing side raised no exception.
  return result;
}

int32_t CTemplateProcess::GetLatency(int32_t* frames) {
  if (!frames) return 0;
  try {
    *frames = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  return 0;
}

int32_t CTemplateProcess::ProcessIdle() {
  int32_t result = CEffectProcess::ProcessIdle();
  if (fCustomUI) fCustomUI->Idle();
  // The editor has had its idle time by now, even when a nonzero kit result skips Idle.
  return result != 0 ? result : Idle();
}

// The tick counter of 1/60 s wraps at 2^32 as the system's did (after 828 days of uptime); a
// clock that is no finite time counts as tick 0.
uint32_t CTemplateProcess::TickOf(double seconds) {
  const double ticks = std::floor(seconds * 60.0);
  if (!std::isfinite(ticks)) return 0;
  // Taking the floor of the quotient also brings negative times into range: -1 s is -60 ticks and
  // becomes 4294967236.
  const double wrapped = ticks - std::floor(ticks / 4294967296.0) * 4294967296.0;
  // Converting a double outside the range of uint32_t would be undefined, hence the test before
  // the cast.
  return wrapped >= 0.0 && wrapped < 4294967296.0 ? uint32_t(wrapped) : 0;
}

int32_t CTemplateProcess::Idle() {
  uint32_t tick = TickOf(GetCurrentEventTime());
  if (tick != fLastIdleTick) fLastIdleTick = tick;
  return 0;
}

// Takes ownership of the argument: a refused instance is deleted before the throw, and a null one
// throws too.
CEffectProcess* CTemplateProcess::ValidOrRefused(CTemplateProcess* made) {
  if (made && made->IsValid()) return made;
  delete made;
  throw CDAEError(kDAEErr_InstantiationFailed);
}

// ---- Controls

int CTemplateProcess::ParameterOfControl(int32_t control) {
  if (control == GetMasterBypassControlIndex() || !GetControl(control)) return -1;
  // With 10 parameters, controls 2 to 11 give 0 to 9; control 0 would give -2 and is answered with
  // -1.
  const int index = control - 2;
  return index >= 0 && index < GetParameterCount() ? index : -1;
}

int32_t CTemplateProcess::SetControlValue(int32_t control, int32_t value) {
  return CEffectProcess::SetControlValue(control, value);
}

int32_t CTemplateProcess::BeginControlGesture(int32_t control) { return TouchControl(control); }

int32_t CTemplateProcess::EndControlGesture(int32_t control) { return ReleaseControl(control); }

int32_t CTemplateProcess::GetControlValue(int32_t control, float* value) {
  const int index = ParameterOfControl(control);
  if (index < 0 || !value) return 0;
  CPluginControl* c = GetControl(control);
  if (GetParameterKind(index) == kFloatParameter) {
    // If the control is not of the expected class, the caller's value is left as it was.
    if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(c)) *value = float(continuous->GetContinuous());
  } else if (auto* discrete = dynamic_cast<CPluginControl_Discrete*>(c)) {
    *value = float(discrete->GetDiscrete());
  }
  return 0;
}

int32_t CTemplateProcess::ControlValueChanged(int32_t control) {
  const int index = ParameterOfControl(control);
  if (index < 0) return 0;
  try {
    // The kit's control already holds the new value, so it is read back from there in the
    // parameter's own units.
    CPluginControl* c = GetControl(control);
    if (GetParameterKind(index) == kFloatParameter) {
      if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(c))
        SetFloatParameter(index, continuous->GetContinuous());
    } else if (auto* discrete = dynamic_cast<CPluginControl_Discrete*>(c)) {
      SetDiscreteParameter(index, discrete->GetDiscrete());
    }
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  return 0;
}

int32_t CTemplateProcess::GetControlName(int32_t control, char* name, int32_t maxLength, int32_t requester,
                                         int16_t* extra) {
  if (!GetControl(control)) return 0;
  if (control == GetMasterBypassControlIndex())
    return CEffectProcess::GetControlName(control, name, maxLength, requester, extra);
  if (!name || maxLength < 0) return kDAEErr_Param;
  if (extra) *extra = 0;
  char label[kNameBufferSize];
  try {
    // The bypass and unknown numbers have returned above, so the subtraction gives a parameter's
    // index.
    GetParameterName(control - 2, label, sizeof label, maxLength);
  } catch (tarvo::ZException& e) {
    e.Report();
    // A label that cannot be read becomes an empty name, and the call still answers 0.
    label[0] = 0;
  }
  // With maxLength 4, the label "Cutoff" is written as "Cuto" with the 0 byte at name[4].
  const size_t length = std::min(std::strlen(label), size_t(maxLength));
  std::memcpy(name, label, length);
  name[length] = 0;
  return 0;
}

// ---- The settings chunk

int32_t CTemplateProcess::GetChunkSize(OSType chunkID, long* size) {
  if (chunkID != kSettingsChunkID) return CEffectProcess::GetChunkSize(chunkID, size);
  if (!size) return 0;
  WriteSettings(&fChunkText);
  // Lets GetChunk write the text measured here, so a document change between the two calls cannot
  // alter the length. A text of 1000 bytes is answered as 1056.
  fChunkTextKept = true;
  *size = long(fChunkText.size()) + kChunkHeaderSize;
  return 0;
}

int32_t CTemplateProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kSettingsChunkID) return CEffectProcess::GetChunk(chunkID, chunk);
  if (!chunk) return 0;
  if (!fChunkTextKept) WriteSettings(&fChunkText);
  std::string text;
  // Takes the text out of the member before the size check, so a refused call uses it up as well
  // and the next GetChunk serialises afresh.
  text.swap(fChunkText);
  fChunkTextKept = false;
  const long size = long(text.size()) + kChunkHeaderSize;
  // On entry fSize is the room the host made, header included; on success it becomes the size
  // used.
  if (text.empty() || size > chunk->fSize) return kDAEErr_BadChunk;
  chunk->fSize = int32_t(size);
  std::memcpy(chunk->fData, text.data(), text.size());
  return 0;
}

int32_t CTemplateProcess::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kSettingsChunkID) return CEffectProcess::SetChunk(chunkID, chunk);
  if (!chunk) return 0;
  if (chunk->fSize <= kChunkHeaderSize) return kDAEErr_BadChunk;
  // The text has no 0 byte, so its length comes from the size word alone: 1056 gives 1000.
  return ReadSettings(chunk->fData, chunk->fSize - kChunkHeaderSize) ? 0 : kDAEErr_BadChunk;
}

// ---- The editor in the host's window

namespace {
// The kit's description of the one custom view that hosts the editor.
const char* const kNoUIViewDescription = "view=custom resource=none";
}  // namespace

ITemplateCustomUI* NewTemplateCustomUI(ITemplateProcess* process) {
  if (!process) return nullptr;
  boost::shared_ptr<tarvo::DAE_PluginWindow> editor =
      boost::dynamic_pointer_cast<tarvo::DAE_PluginWindow>(process->GetViewWindow());
  // Null when the view application's window is missing or of another class; CreateCustomView then
  // answers null too.
  return editor ? new CTemplateCustomUI(editor) : nullptr;
}

CCustomView* CTemplateProcess::CreateCustomView() {
  std::unique_ptr<CNoResourceView> outer;
  bool madeUI = false;
  try {
    // Later openings reuse the bridge and the rectangle stored with it; only the views are built
    // anew.
    if (!fCustomUI) {
      fCustomUI.reset(NewTemplateCustomUI(this));
      if (!fCustomUI) return nullptr;
      madeUI = true;
      short left = 0, top = 0, right = 0, bottom = 0;
      fCustomUI->GetStoredRect(&left, &top, &right, &bottom);
      // Rect is ordered top, left, bottom, right, unlike the arguments of GetStoredRect.
      fEditorRect = Rect{top, left, bottom, right};
    }
    const int16_t width = int16_t(fEditorRect.right - fEditorRect.left);
    const int16_t height = int16_t(fEditorRect.bottom - fEditorRect.top);
    outer.reset(new CNoResourceView(width, height));
    CCustomView* inner = BuildViewFromDescription(kNoUIViewDescription, width, height);
    fNoUIView = dynamic_cast<CTemplateNoUIView*>(inner);
    // Without the expected inner view the host still gets the outer one, empty, and the null
    // fNoUIView makes SetEditorPort skip it.
    if (!fNoUIView) {
      delete inner;
      return outer.release();
    }
    outer->AddSubView(fNoUIView);
    // The view gets a plain pointer; the bridge stays owned by this instance.
    fNoUIView->SetCustomUI(fCustomUI.get());
    return outer.release();
  } catch (...) {
    // No half-made editor: the outer view takes the inner one with it.
    if (madeUI) fCustomUI.reset();
    // A bridge kept from an earlier opening survives the failure; only one made in this call is
    // dropped.
    fNoUIView = nullptr;
    return nullptr;
  }
}

void CTemplateProcess::SetEditorPort(CGrafPtr port) {
  CEffectProcess::SetEditorPort(port);
  try {
    if (port) {
      if (fCustomUI) {
        Rect bounds;
        GetPortBounds(port, &bounds);
        // Bounds starting at (-20, -30) attach the editor at (20, 30); with left 5 and top -30 it
        // goes to (0, 0).
        const bool shifted = bounds.left <= 0 && bounds.top <= 0;
        fCustomUI->Attach(GetWindowFromPort(port), short(shifted ? -bounds.left : 0), short(shifted ? -bounds.top : 0));
      }
      if (fNoUIView) fNoUIView->SetShown(true);
    } else {
      if (fCustomUI) fCustomUI->Detach();
      if (fNoUIView) fNoUIView->SetShown(false);
    }
  } catch (tarvo::ZException& e) {
    // There is no result to carry an error, so reporting is all that tells of a failed attach or
    // detach.
    e.Report();
  }
}

void CTemplateProcess::GetEditorRect(Rect* rect) {
  if (rect) *rect = fEditorRect;
}

int32_t CTemplateProcess::ForwardControlUpdate(int32_t control, int32_t value) {
  // Before the editor is first opened there is no bridge to update, and the answer is 0.
  return fCustomUI ? fCustomUI->UpdateControl(control, value) : 0;
}
