/*
 * Owns the controls of a plug-in process and moves their values between host, plug-in and saved
 * chunks. Controls are numbered from 1 in the order they were added. SetControlValue stores a
 * value, tells the host and then runs the hooks, and SetChunk restores a saved state through that
 * same path. Chunks are announced with AddChunk, while their bytes come from GetChunkSize and
 * GetChunk.
 */
#include "protools/CProcess.h"

#include <cstring>

#include "protools/CPluginControl.h"
#include "protools/PlugInNames.h"

namespace {
// The controls chunk after its header: the count, then one 32-bit value per control.
int32_t ControlsChunkSize(int32_t controls) { return kChunkHeaderSize + 4 + 4 * controls; }
}  // namespace

CProcess::CProcess() { AddChunk(kControlsChunkID, "Complete Controls State", kSettingsChunkRegistration); }

CProcess::~CProcess() = default;

// Takes ownership and returns the control's 1-based number; null adds nothing and returns 0.
int32_t CProcess::AddControl(CPluginControl* control) {
  if (!control) return 0;
  fControls.emplace_back(control);
  return GetNumControls();
}

void CProcess::DefineMasterBypassControlIndex(int32_t control) { fMasterBypass = control; }

CPluginControl* CProcess::GetControl(int32_t control) const {
  return control >= 1 && control <= GetNumControls() ? fControls[size_t(control - 1)].get() : nullptr;
}

int32_t CProcess::GetControlValue(int32_t control) const {
  CPluginControl* c = GetControl(control);
  // INT32_MIN is also the lowest regular control value, so a caller that must tell a missing
  // control apart has to check GetControl first.
  return c ? c->GetValue() : INT32_MIN;
}

int32_t CProcess::SetControlValue(int32_t control, int32_t value) {
  CPluginControl* c = GetControl(control);
  if (!c) return kDAEErr_Param;
  const bool changed = c->GetValue() != value;
  c->SetValue(value);
  // fHostSetting is the control the host is setting at this moment. Skipping it keeps the host
  // from hearing its own change, while another control changed from inside a hook is still
  // reported.
  if (changed && control != fHostSetting && fHost.controlChanged) fHost.controlChanged(fHost.context, control, value);
  // Runs even when the value stayed the same, and after it was stored, so the hook reads the new
  // one. Its result is returned, but the update is forwarded whatever it says.
  const int32_t result = ControlValueChanged(control);
  ForwardControlUpdate(control, value);
  return result;
}

int32_t CProcess::ControlValueChanged(int32_t) { return 0; }

int32_t CProcess::TouchControl(int32_t control) {
  if (!GetControl(control)) return kDAEErr_Param;
  if (fHost.controlTouched) fHost.controlTouched(fHost.context, control);
  return 0;
}

int32_t CProcess::ReleaseControl(int32_t control) {
  if (!GetControl(control)) return kDAEErr_Param;
  if (fHost.controlReleased) fHost.controlReleased(fHost.context, control);
  return 0;
}

int32_t CProcess::GetControlName(int32_t control, char* name, int32_t maxLength, int32_t, int16_t* extra) {
  CPluginControl* c = GetControl(control);
  if (!c || !name || maxLength < 1) return kDAEErr_Param;
  if (extra) *extra = 0;
  // The name buffer must hold maxLength + 1 bytes, the last one for the terminator.
  CopyPlugInString(c->GetNameOfLength(maxLength), name, maxLength + 1);
  return 0;
}

void CProcess::AddChunk(OSType chunkID, const char* name, int32_t registration) {
  // The first registration of an ID wins; a repeated one changes neither name nor registration.
  if (HasChunk(chunkID)) return;
  fChunks.push_back(ChunkEntry{chunkID, name ? name : "", registration});
}

bool CProcess::HasChunk(OSType chunkID) const {
  for (const ChunkEntry& entry : fChunks)
    if (entry.id == chunkID) return true;
  return false;
}

int32_t CProcess::GetChunkSize(OSType chunkID, long* size) {
  // AddChunk alone does not make an ID readable here. A derived class has to answer for its own
  // IDs before falling back to this method, as CEffectProcessMIDI does.
  if (chunkID != kControlsChunkID) return kDAEErr_BadChunk;
  if (!size) return kDAEErr_Param;
  *size = ControlsChunkSize(GetNumControls());
  return 0;
}

int32_t CProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kControlsChunkID) return kDAEErr_BadChunk;
  if (!chunk) return kDAEErr_Param;
  int32_t count = GetNumControls();
  // The caller states its room in fSize, and too little is refused before a byte is written. Three
  // controls need the header plus 16 bytes.
  if (chunk->fSize < ControlsChunkSize(count)) return kDAEErr_BadChunk;
  chunk->fSize = ControlsChunkSize(count);
  char* data = chunk->fData;
  std::memcpy(data, &count, 4);
  for (int32_t i = 0; i < count; ++i) {
    int32_t value = fControls[size_t(i)]->GetValue();
    std::memcpy(data + 4 + 4 * i, &value, 4);
  }
  return 0;
}

int32_t CProcess::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kControlsChunkID) return kDAEErr_BadChunk;
  if (!chunk) return kDAEErr_Param;
  // A chunk of another set of controls is refused whole rather than half applied.
  int32_t count = 0;
  if (chunk->fSize < kChunkHeaderSize + 4) return kDAEErr_BadChunk;
  std::memcpy(&count, chunk->fData, 4);
  // The count is compared first, so the expected size is worked out only from the real number of
  // controls and not from an arbitrary word in the chunk.
  if (count != GetNumControls() || chunk->fSize != ControlsChunkSize(count)) return kDAEErr_BadChunk;
  for (int32_t i = 0; i < count; ++i) {
    int32_t value;
    std::memcpy(&value, chunk->fData + 4 + 4 * i, 4);
    // Each restored control is marked as set by the host, so no change notice goes back for it.
    // Putting the earlier mark back keeps an enclosing host call intact.
    int32_t saved = fHostSetting;
    fHostSetting = i + 1;
    int32_t result = SetControlValue(i + 1, value);
    fHostSetting = saved;
    if (result != 0) return result;
  }
  return 0;
}

CCustomView* CProcess::CreateCustomView() { return nullptr; }

void CProcess::SetEditorPort(CGrafPtr port) { fEditorPort = port; }

void CProcess::GetEditorRect(Rect* rect) {
  if (rect) *rect = Rect{0, 0, 0, 0};
}

int32_t CProcess::ForwardControlUpdate(int32_t, int32_t) { return 0; }

int32_t CProcess::ProcessIdle() { return 0; }

int32_t CProcess::SetSampleRate(double sampleRate) {
  fSampleRate = sampleRate;
  return 0;
}
