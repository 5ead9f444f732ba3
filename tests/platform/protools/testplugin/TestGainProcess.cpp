/*
 * Holds the controls, chunks and MIDI intake shared by the AudioSuite and real-time instances.
 * EffectInit creates the controls, and Gain turns their current values into the factor that the
 * subclasses apply to audio. TakeMidi leaves the latest note in an atomic, from which ProcessIdle
 * moves it into the controls. The counters kept along the way come out as text in the info chunk,
 * while the settings chunk carries level and mode in both directions.
 */
#include "TestGainProcess.h"

#include <cstdio>
#include <cstring>

#include "corefoundation/CFBundle.h"
#include "protools/CPluginControl_Discrete.h"
#include "protools/CPluginControl_Linear.h"
#include "protools/CPluginControl_OnOff.h"
#include "protools/ControlValueMapping.h"
#include "protools/DisplayPrefix.h"

namespace {
// Indexed by the mode control's value, so the entries must match its range of 0 to 4.
const float kModeFactors[5] = {1.0f, -1.0f, 0.0f, 0.5f, 2.0f};

std::string BundleInfo() {
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR(TESTGAIN_IDENTIFIER));
  if (!bundle) return "bundle=none\n";
  auto text = [&](const char* key) {
    // The key string is created here and must be released, whereas the looked-up value is borrowed
    // from the bundle and must not be.
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
    CFRelease(name);
    return value ? __CFStringToUTF8(static_cast<CFStringRef>(value)) : std::string("?");
  };
  CFURLRef resource = CFBundleCopyResourceURL(bundle, CFSTR("TestGainNotes"), CFSTR("txt"), nullptr);
  std::string found = resource ? "yes" : "no";
  if (resource) CFRelease(resource);
  return "bundle=" + text("CFBundleIdentifier") + " " + text("CFBundleVersion") + "\nresource=" + found + "\n";
}
}  // namespace

TestGainProcess::TestGainProcess() {
  AddChunk(kSettingsChunk, "Test Gain Settings", kSettingsChunkRegistration);
  AddChunk(kInfoChunk, "Test Gain Info", 0);
}

TestGainProcess::~TestGainProcess() = default;

int32_t TestGainProcess::EffectInit() {
  ++fInits;
  // The order of the AddControl calls must match the enum, whose indices 1, 2 and 3 are used to
  // reach the controls everywhere else.
  AddControl(new CPluginControl_OnOff('bypa', "Master Bypass\nBypass", false, true));
  DefineMasterBypassControlIndex(kBypassControl);
  AddControl(new CPluginControl_Linear('levl', "Level\nLvl", 0.0, 100.0, 0.1, 100.0, true, FindDisplayPrefix(1.0),
                                       DisplayPrefixesEnd()));
  AddControl(new CPluginControl_Discrete('mode', "Mode\nMd", 0, 4, 0, true));
  return CEffectProcess::EffectInit();
}

int32_t TestGainProcess::SetSampleRate(double sampleRate) {
  ++fRateCalls;
  fLastRate = sampleRate;
  return CEffectProcess::SetSampleRate(sampleRate);
}

int32_t TestGainProcess::ProcessIdle() {
  ++fIdles;
  // The exchange takes the note and clears it in one step, so a note is applied once and one
  // arriving meanwhile waits for the next idle call. Note 60 at velocity 101 sets level 60 and
  // mode 101 % 5 = 1, which inverts.
  int note = fPendingNote.exchange(-1);
  if (note >= 0) {
    TouchControl(kLevelControl);
    SetControlValue(kLevelControl, LinearToControlValue(note >> 8, 0.0, 100.0));
    ReleaseControl(kLevelControl);
    TouchControl(kModeControl);
    SetControlValue(kModeControl, DiscreteToControlValue((note & 0xFF) % 5, 0, 4));
    ReleaseControl(kModeControl);
  }
  return CEffectProcess::ProcessIdle();
}

int32_t TestGainProcess::ControlValueChanged(int32_t control) {
  ++fChanges;
  return CEffectProcess::ControlValueChanged(control);
}

float TestGainProcess::Gain() const {
  auto* level = static_cast<CPluginControl_Linear*>(GetControl(kLevelControl));
  auto* mode = static_cast<CPluginControl_Discrete*>(GetControl(kModeControl));
  // Without its controls the signal passes at unity. Otherwise level 50 in mode 3 gives 0.5 * 0.5
  // = 0.25.
  if (!level || !mode) return 1.0f;
  return float(level->GetContinuous() / 100.0) * kModeFactors[mode->GetDiscrete()];
}

void TestGainProcess::TakeMidi(const DirectMidiPacket& packet) {
  int n = fMidiCount.load();
  if (n < kMidiLogSize) {
    std::memcpy(fMidiLog[n].bytes, packet.mData, 3);
    fMidiLog[n].offset = packet.mTimestamp;
    // The count is stored after the entry is filled, so a reader that goes by the count finds
    // complete entries. Once 32 packets are logged, later ones are dropped from the log but can
    // still set the pending note.
    fMidiCount.store(n + 1);
  }
  // The mask removes the channel, and velocity 0 is left out because MIDI treats it as a note-off.
  // Note 60 at velocity 101 is stored as 60 * 256 + 101 = 15461.
  if ((packet.mData[0] & 0xF0) == 0x90 && packet.mData[2] != 0) fPendingNote = packet.mData[1] << 8 | packet.mData[2];
}

std::string TestGainProcess::SettingsText() const {
  char text[64];
  std::snprintf(text, sizeof text, "level=%d mode=%d", int(GetControlValue(kLevelControl)),
                int(GetControlValue(kModeControl)));
  return text;
}

std::string TestGainProcess::InfoText() const {
  char text[160];
  std::snprintf(text, sizeof text, "rate=%g\nrateCalls=%d\ninits=%d\nchanges=%d\nidles=%d\n", fLastRate, fRateCalls,
                fInits, fChanges, fIdles);
  // The text buffer is copied into the string here, before the loop reuses it for entries such as
  // "903C65@12": three bytes in hex, then the offset.
  std::string info = BundleInfo() + text + KindInfo() + "midi=";
  for (int i = 0; i < fMidiCount.load(); ++i) {
    std::snprintf(text, sizeof text, "%s%02X%02X%02X@%u", i ? " " : "", fMidiLog[i].bytes[0], fMidiLog[i].bytes[1],
                  fMidiLog[i].bytes[2], unsigned(fMidiLog[i].offset));
    info += text;
  }
  return info + "\n";
}

// Any ID other than the settings one yields the info text, so callers filter out foreign IDs
// first.
std::string TestGainProcess::ChunkText(OSType chunkID) const {
  return chunkID == kSettingsChunk ? SettingsText() : InfoText();
}

int32_t TestGainProcess::GetChunkSize(OSType chunkID, long* size) {
  if (chunkID != kSettingsChunk && chunkID != kInfoChunk) return CEffectProcess::GetChunkSize(chunkID, size);
  if (!size) return kDAEErr_Param;
  *size = kChunkHeaderSize + long(ChunkText(chunkID).size());
  return 0;
}

int32_t TestGainProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kSettingsChunk && chunkID != kInfoChunk) return CEffectProcess::GetChunk(chunkID, chunk);
  if (!chunk) return kDAEErr_Param;
  std::string text = ChunkText(chunkID);
  // On entry fSize is the room the caller offers, header included; on success it becomes the size
  // used. The text is built anew, so the check uses its present length.
  if (chunk->fSize < kChunkHeaderSize + int32_t(text.size())) return kDAEErr_BadChunk;
  chunk->fSize = kChunkHeaderSize + int32_t(text.size());
  std::memcpy(chunk->fData, text.data(), text.size());
  return 0;
}

int32_t TestGainProcess::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID == kInfoChunk) return kDAEErr_BadChunk;
  if (chunkID != kSettingsChunk) return CEffectProcess::SetChunk(chunkID, chunk);
  if (!chunk || chunk->fSize <= kChunkHeaderSize) return kDAEErr_BadChunk;
  // The chunk text is written without a terminating zero, so its length has to come from fSize.
  // Both numbers must parse before either control is changed.
  std::string text(chunk->fData, size_t(chunk->fSize - kChunkHeaderSize));
  int level = 0, mode = 0;
  if (std::sscanf(text.c_str(), "level=%d mode=%d", &level, &mode) != 2) return kDAEErr_BadChunk;
  SetControlValue(kLevelControl, level);
  SetControlValue(kModeControl, mode);
  return 0;
}
