#include "ZPsolaBay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ZBuffer.h"
#include "ZDelayBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZStandardAlert.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const std::memory_order kAcquire = std::memory_order_acquire;
const std::memory_order kRelease = std::memory_order_release;

// Setter bits of EngineSettings::changes.
enum : uint32_t {
  kSetPitchShift = 1u << 0,
  kSetFormantShift = 1u << 1,
  kSetReferencePitch = 1u << 2,
  kSetScale = 1u << 3,
  kSetIgnoredNotes = 1u << 4,
  kSetCorrectionTime = 1u << 5,
  kSetPitchRange = 1u << 6,
  kSetCorrectionEnabled = 1u << 7,
  kSetTransposeEnabled = 1u << 8,
  kSetReferenceChannel = 1u << 9,
  kSetEverything = (1u << 10) - 1,
};

const char* const kOnOff[] = {"Bypass", "On"};
const char* const kNoYes[] = {"No", "Yes"};
const char* const kKeys[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
const char* const kSourceTypes[] = {"Normal (D2 - E6)", "Male (D2 - B4)", "Female (E3 - E6)",
                                    "Lower Register (E0 - E4)", "Upper Register (E4 - D#7)"};

// The tonic is not listed: the engine always takes the key note and its octaves as targets.
const std::vector<int32_t> kBuiltInDegrees[] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},  // Chromatic
    {2, 4, 5, 7, 9, 11},                  // Major
    {2, 3, 5, 7, 8, 10},                  // Minor
    {3, 5, 6, 7, 10},                     // Blues
};

// Cents from equal temperament of degrees 0 to 11, per intonation.
const int32_t kIntonationCents[ZPsolaBay::kIntonations][ZPsolaBay::kNotes] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                   // Equal
    {0, -29, 4, 16, -14, -2, -10, 2, 14, -16, 18, -12},                     // Classic Just
    {0, 5, 4, -2, -14, -29, -49, 2, 41, 6, -31, -12},                       // Harmonic
    {0, -10, 4, -6, -16, -2, -12, 2, -8, -18, -4, -14},                     // Indian Raga
    {0, 30, -20, -50, -45, 2, 23, 6, -14, -43, -70, 10},                    // Arabic
    {0, 27, -58, -42, -123, -130, -126, -211, 24, -61, -57, -142},          // Bali/Java
    {0, -42, 32, 10, -22, 22, 18, 25, -27, -4, 19, -14},                    // Tibetan
    {0, -12, -44, -66, -88, -110, -132, -164, -176, -198, -220, -242},      // Carlos Alpha
    {0, -10, 4, -6, 8, -2, 12, 2, -8, 6, -4, 10},                           // Pythagorean
    {0, -24, -7, 10, -14, 3, -21, -3, -27, -10, 7, -17},                    // Mean
};

// Pitch range looked for, Hz, per "sourceType" index.
const float kSourceRanges[][2] = {{73.0f, 1318.0f}, {73.0f, 494.0f}, {165.0f, 1318.0f}, {20.0f, 330.0f}, {330.0f, 2489.0f}};

const float kDefaultPitchCorrectionTime = 50.0f;  // ms
const float kDefaultReadOutHertz = 100.0f;

float Limit(float value, float low, float high) { return std::max(low, std::min(high, value)); }

}  // namespace

// The configuration that SetDefaults gives: no shift, key "C" (440 Hz x 2^(3/12)), "Major" in
// "Equal", nothing ignored, 50 ms, the "Normal" range, both switches off, both channels.
ZPsolaBay::EngineSettings::EngineSettings()
    : pitchShift(0.0f),
      formantShift(0.0f),
      referencePitch(440.0f * std::pow(2.0f, 3.0f / 12.0f)),
      tones(),
      toneCount(0),
      ignoredNotes(),
      correctionTime(kDefaultPitchCorrectionTime),
      lowestPitch(kSourceRanges[0][0]),
      highestPitch(kSourceRanges[0][1]),
      correctionEnabled(false),
      transposeEnabled(false),
      referenceChannel(2),
      changes(0) {
  for (int32_t degree : kBuiltInDegrees[1]) tones[toneCount++] = float(degree);
}

ZPsolaBay::ZPsolaBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper)
    : ZBlockProcessingBay(element, looper) {
  InitBuiltInScales();
  CreateElements();
}

ZPsolaBay::ZPsolaBay(const ZPsolaBay& source)
    : ZBlockProcessingBay(source),
      scales(source.scales) {
  CreateElements();
}

ZPsolaBay::~ZPsolaBay() { ReleaseElements(); }

boost::shared_ptr<ZXMLElement> ZPsolaBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement("bay"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZPsolaBayClass");
  xml->SetIntAttribute("numchannels", int(GetChannelCount()));
  return xml;
}

void ZPsolaBay::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  SyncCustomScaleTones();
  ZBlockProcessingBay::ExtractBody(element);
}

boost::shared_ptr<ZBay> ZPsolaBay::Clone() { return boost::shared_ptr<ZBay>(new ZPsolaBay(*this)); }

PsolaClass* ZPsolaBay::MakeEngine() { return new PsolaClass; }

// --- elements ---

// Each element is made with its range, values and labels before the bay observes it; none of that
// is a change of value, so no element starts marked. Values are left as made until SetDefaults.
void ZPsolaBay::CreateElements() {
  struct Row {
    boost::shared_ptr<ZElement> ZPsolaBay::*slot;
    const char* name;
    ZElementType type;
    unsigned bufferLength;
    bool hasRange;  // a float's range, or a buffer's display range; otherwise left as made
    float low, high;
    const char* const* values;
    int valueCount;
    const char* labels[3];  // full, medium, short; null for none
    bool archivable, exposed, observed;
  };
  static const Row rows[] = {
      {&ZPsolaBay::pitchShift, "PitchShift", ZFLOAT, 0, true, -1200.0f, 1200.0f, nullptr, 0,
       {"Pitch Shift", nullptr, "PiSh"}, true, false, true},
      {&ZPsolaBay::formantShift, "FormantShift", ZFLOAT, 0, true, -1200.0f, 1200.0f, nullptr, 0,
       {"Formant Shift", nullptr, "FiSh"}, true, false, true},
      {&ZPsolaBay::pitchCorrectionOnOff, "pitchCorrectionOnOff", ZDISCRETE, 0, false, 0, 0, kOnOff, 2,
       {"Correct Pitch", "CorrPitch", "CrPi"}, true, true, true},
      {&ZPsolaBay::currentScaleModified, "currentScaleModified", ZDISCRETE, 0, false, 0, 0, kNoYes, 2,
       {nullptr, nullptr, nullptr}, true, false, false},
      {&ZPsolaBay::transposeOnOff, "transposeOnOff", ZDISCRETE, 0, false, 0, 0, kOnOff, 2,
       {"Transpose", nullptr, "Tran"}, true, true, true},
      {&ZPsolaBay::key, "key", ZDISCRETE, 0, false, 0, 0, kKeys, 12, {"Key", nullptr, nullptr}, true, true, true},
      {&ZPsolaBay::scale, "scale", ZDISCRETE, 0, false, 0, 0, nullptr, 0, {nullptr, nullptr, nullptr}, false, false,
       true},
      {&ZPsolaBay::builtInScaleNames, "BuiltInScaleNames", ZDISCRETE, 0, false, 0, 0, kMorwickBuiltInScaleNames,
       kBuiltInScales, {"Scale", nullptr, "Scal"}, false, false, true},
      {&ZPsolaBay::customScaleNames, "CustomScaleNames", ZDISCRETE, 0, false, 0, 0, nullptr, 0,
       {nullptr, nullptr, nullptr}, true, false, true},
      {&ZPsolaBay::intonation, "intonation", ZDISCRETE, 0, false, 0, 0, kMorwickIntonationNames, kIntonations,
       {"Tuning", nullptr, "Tune"}, true, false, true},
      {&ZPsolaBay::sourceType, "sourceType", ZDISCRETE, 0, false, 0, 0, kSourceTypes, 5,
       {"Pitch Range", "PitchRan", "PiRa"}, true, true, true},
      {&ZPsolaBay::detune, "detune", ZFLOAT, 0, true, -50.0f, 50.0f, nullptr, 0, {"Detune", nullptr, "Detn"}, true,
       false, true},
      {&ZPsolaBay::pitchCorrectionTime, "pitchCorrectionTime", ZFLOAT, 0, true, 0.0f, 400.0f, nullptr, 0,
       {"Pitch Correcton Time", "PitCorrTime", "CrTm"}, true, true, true},
      {&ZPsolaBay::pitchReference, "pitchReference", ZDISCRETE, 0, false, 0, 0, kMorwickReferenceNames, kMorwickReferences,
       {"Reference Source", "RefSource", "RfSc"}, true, false, true},
      {&ZPsolaBay::correctionMeter, "correctionMeter", ZFLOAT, 0, true, -200.0f, 200.0f, nullptr, 0,
       {nullptr, nullptr, nullptr}, false, false, true},
      {&ZPsolaBay::inputPitch, "inputPitch", ZFLOAT, 0, true, 100.0f, 500.0f, nullptr, 0, {nullptr, nullptr, nullptr},
       false, false, true},
      {&ZPsolaBay::outputPitch, "outputPitch", ZFLOAT, 0, true, 100.0f, 500.0f, nullptr, 0,
       {nullptr, nullptr, nullptr}, false, false, true},
      {&ZPsolaBay::ignoredNotes, "ignoredNotes", ZBUFFER, kNotes, true, 0.0f, 1.0f, nullptr, 0,
       {nullptr, nullptr, nullptr}, true, false, true},
      {&ZPsolaBay::notesInScale, "notesInScale", ZBUFFER, kNotes, false, 0, 0, nullptr, 0,
       {nullptr, nullptr, nullptr}, false, false, true},
      {&ZPsolaBay::currentCustomScale, "currentCustomScale", ZBUFFER, kNotes, false, 0, 0, nullptr, 0,
       {nullptr, nullptr, nullptr}, true, false, true},
      {&ZPsolaBay::customScaleTones, "customScaleTones", ZBUFFER, kNotes * kSavedCustomScales, true, 0.0f, 1.0f,
       nullptr, 0, {nullptr, nullptr, nullptr}, true, false, true},
      {&ZPsolaBay::currentScaleIndex, "currentScaleIndex", ZFLOAT, 0, false, 0, 0, nullptr, 0,
       {nullptr, nullptr, nullptr}, true, false, true},
  };

  ZLooper* looper = GetLooper();
  for (const Row& row : rows) {
    boost::shared_ptr<ZElement> element(new ZElement(row.name, row.type, looper, row.bufferLength));
    if (row.hasRange && row.type == ZFLOAT) element->SetRange(row.low, row.high, true);
    if (row.hasRange && row.type == ZBUFFER) element->SetZBufferRange(row.low, row.high);
    for (int i = 0; i < row.valueCount; ++i) element->AddDiscreteValue(row.values[i]);
    const int keys[3] = {ZElement::kFullLabel, ZElement::kMediumLabel, ZElement::kShortLabel};
    for (int k = 0; k < 3; ++k)
      if (row.labels[k]) element->SetLabel(ZString(row.labels[k]), keys[k]);
    element->ClearDeferredChange();
    if (row.observed) ObserveElement(element);
    element->archivable = row.archivable;
    element->exposed = row.exposed;
    this->*row.slot = element;
    AddElement(element);
  }
  customScaleNames->archiveList = true;
  for (int i = 0; i < builtInScaleNames->CountDiscreteValues(); ++i)
    scale->AddDiscreteValue(builtInScaleNames->GetDiscreteString(i));
  GetElement()->SetLookupRoot(GetElement().get());
}

// Lets go of every element: those the bay observes stop sending it their changes.
void ZPsolaBay::ReleaseElements() {
  for (boost::shared_ptr<ZElement>* element :
       {&pitchShift, &formantShift, &pitchCorrectionOnOff, &currentScaleModified, &transposeOnOff, &key, &scale,
        &builtInScaleNames, &customScaleNames, &intonation, &sourceType, &detune, &pitchCorrectionTime,
        &pitchReference, &correctionMeter, &inputPitch, &outputPitch, &ignoredNotes, &notesInScale,
        &currentCustomScale, &customScaleTones, &currentScaleIndex})
    ReleaseElement(*element);
}

// Each element's value is set (marked, so that it reaches the engine as a change) and then stored
// as its default; "pitchReference" stores its default first.
void ZPsolaBay::SetDefaults() {
  ZBlockProcessingBay::SetDefaults();
  auto setFloat = [](ZElement* element, float value) {
    element->SetZFloat(value, false);
    element->SetZFloatDefault(value);
  };
  auto setIndex = [](ZElement* element, int index) {
    element->SetDiscrete(index, false);
    element->SetDiscreteDefault(index);
  };
  setFloat(pitchShift.get(), 0.0f);
  setFloat(formantShift.get(), 0.0f);
  setIndex(pitchCorrectionOnOff.get(), 0);
  setIndex(transposeOnOff.get(), 0);
  wanted.correctionEnabled = false;
  wanted.transposeEnabled = false;
  SendSettings(kSetCorrectionEnabled | kSetTransposeEnabled);
  setIndex(key.get(), 3);
  setFloat(detune.get(), 0.0f);
  setIndex(scale.get(), 1);
  setFloat(currentScaleIndex.get(), 1.0f);
  setIndex(intonation.get(), 0);
  ZBuffer* ignored = ignoredNotes->GetZBuffer();
  std::fill(ignored->GetData(), ignored->GetData() + ignored->GetLength(), 0.0f);
  ignoredNotes->SetZBuffer(ignored, false);
  setIndex(sourceType.get(), 0);
  setFloat(pitchCorrectionTime.get(), kDefaultPitchCorrectionTime);
  pitchReference->SetDiscreteDefault(2);
  pitchReference->SetDiscrete(2, false);
  setFloat(correctionMeter.get(), 0.0f);
  setFloat(inputPitch.get(), kDefaultReadOutHertz);
  setFloat(outputPitch.get(), kDefaultReadOutHertz);
}

// --- element changes ---

void ZPsolaBay::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  if (message->what != ZELEMENTCHANGED) {
    ZBlockProcessingBay::HandleZMessage(message);
    return;
  }
  ZElementId id = 0;
  if (!message->FindItem("elementid", id)) return;
  // The read-outs move after every block and no rule takes them: their notices end here, before
  // anything is collected from the audio thread.
  if (IsReadOut(id)) return;
  CollectHandOvers();
  OnElementChanged(id);
}

// The rules, by element (the first that matches). "Notify" is an immediate notice to the
// element's other observers, never to the bay itself. Engine settings are recorded and handed to
// the audio thread at once; the scale rules that rewrite elements wait for the first engine.
//   switches              the bypass flags and the engine's enabling setters
//   "currentScaleModified", "currentCustomScale"
//                         "notesInScale" takes the hand-set notes, silently, and is notified;
//                         the hand-set notes are applied
//   "scale"               "currentScaleModified" = "No", silently, notified; the scale is applied
//   "intonation"          the selected scale is applied with the new table
//   "currentScaleIndex"   "scale" takes it silently, truncated; a value that names no entry of the
//                         list selects "Chromatic"; applied while the notes are not hand-set
//   "notesInScale"        copied into "currentCustomScale"; "currentScaleModified" = "Yes",
//                         silently, notified; the notes are applied
//   "customScaleTones"    the scale table
//   "CustomScaleNames"    the scale table and the "scale" list
//   "key", "detune"       reference pitch 440 x 2^((key + detune / 100) / 12) Hz, key 0 = "A"
//   shifts, time, range, reference channel, ignored notes: the matching setting
// Values reach the engine limited to their elements' ranges.
void ZPsolaBay::OnElementChanged(ZElementId id) {
  auto is = [id](const boost::shared_ptr<ZElement>& element) { return element && id == ToElementId(element.get()); };

  if (is(pitchCorrectionOnOff)) {
    wanted.correctionEnabled = pitchCorrectionOnOff->GetDiscrete() != 0;
    SendSettings(kSetCorrectionEnabled);
  } else if (is(transposeOnOff)) {
    wanted.transposeEnabled = transposeOnOff->GetDiscrete() != 0;
    SendSettings(kSetTransposeEnabled);
  } else if (is(currentScaleModified) || is(currentCustomScale)) {
    NotesFromCustomScale();
    if (engineCreated) ApplyScale(-1, intonation->GetDiscrete());
  } else if (is(scale)) {
    currentScaleModified->SetDiscrete(0, true);
    currentScaleModified->NotifyChanged(this, false);
    if (engineCreated) ApplyScale(scale->GetDiscrete(), intonation->GetDiscrete());
  } else if (is(intonation)) {
    if (engineCreated) ApplyScale(scale->GetDiscrete(), intonation->GetDiscrete());
  } else if (is(currentScaleIndex)) {
    // An index past the list is read as one past the scale table is: "Chromatic". Taking it (and
    // not keeping what was in use) makes what is heard the selection that the state saves next,
    // and so what that state gives when it is loaded again.
    const float value = currentScaleIndex->GetZFloat();
    const bool listed = std::isfinite(value) && value > -1.0f && value < float(scale->CountDiscreteValues());
    scale->SetDiscrete(listed ? int(value) : 0, true);
    if (engineCreated && currentScaleModified->GetDiscrete() == 0)
      ApplyScale(scale->GetDiscrete(), intonation->GetDiscrete());
  } else if (is(ignoredNotes)) {
    const ZBuffer* flags = ignoredNotes->GetZBuffer();
    for (int j = 0; j < kNotes; ++j) wanted.ignoredNotes[j] = uint32_t(j) < flags->GetLength() ? flags->GetData()[j] : 0.0f;
    SendSettings(kSetIgnoredNotes);
  } else if (is(customScaleTones)) {
    if (engineCreated) RebuildCustomScales();
  } else if (is(customScaleNames)) {
    // The table follows the names as the list does: a restored name whose row of tones the state
    // did not hold must select its row as it stands, as the state saved next will store it.
    if (engineCreated) {
      RebuildCustomScales();
      RebuildScaleList();
    }
  } else if (is(key) || is(detune)) {
    SetReferencePitch();
  } else if (is(notesInScale)) {
    currentCustomScale->SetZBuffer(notesInScale->GetZBuffer(), true);
    currentScaleModified->SetDiscrete(1, true);
    currentScaleModified->NotifyChanged(this, false);
    if (engineCreated) ApplyScale(-1, intonation->GetDiscrete());
  } else if (is(pitchShift)) {
    const float cents = pitchShift->GetZFloat();
    if (!std::isfinite(cents)) return;
    wanted.pitchShift = Limit(cents, -1200.0f, 1200.0f) / 1200.0f;
    SendSettings(kSetPitchShift);
  } else if (is(formantShift)) {
    const float cents = formantShift->GetZFloat();
    if (!std::isfinite(cents)) return;
    wanted.formantShift = Limit(cents, -1200.0f, 1200.0f) / 1200.0f;
    SendSettings(kSetFormantShift);
  } else if (is(pitchCorrectionTime)) {
    const float milliseconds = pitchCorrectionTime->GetZFloat();
    if (!std::isfinite(milliseconds)) return;
    wanted.correctionTime = Limit(milliseconds, 0.0f, 400.0f);
    SendSettings(kSetCorrectionTime);
  } else if (is(sourceType)) {
    SetSourceType(sourceType->GetDiscrete());
  } else if (is(pitchReference)) {
    wanted.referenceChannel = int16_t(pitchReference->GetDiscrete());
    SendSettings(kSetReferenceChannel);
  }
}

bool ZPsolaBay::IsReadOut(ZElementId id) const {
  for (const boost::shared_ptr<ZElement>* readOut : {&correctionMeter, &inputPitch, &outputPitch})
    if (*readOut && id == ToElementId(readOut->get())) return true;
  return false;
}

void ZPsolaBay::NotesFromCustomScale() {
  notesInScale->SetZBuffer(currentCustomScale->GetZBuffer(), true);
  notesInScale->NotifyChanged(this, false);
}

// Single precision throughout, as the tuning of the key note has always been computed.
void ZPsolaBay::SetReferencePitch() {
  float cents = detune->GetZFloat();
  if (!std::isfinite(cents)) return;
  cents = Limit(cents, -50.0f, 50.0f);
  const float semitones = float(key->GetDiscrete()) + cents * 0.01f;
  wanted.referencePitch = 440.0f * std::pow(2.0f, semitones / 12.0f);
  SendSettings(kSetReferencePitch);
}

void ZPsolaBay::SetSourceType(int32_t index) {
  if (index < 1 || index > 4) index = 0;
  wanted.lowestPitch = kSourceRanges[index][0];
  wanted.highestPitch = kSourceRanges[index][1];
  SendSettings(kSetPitchRange);
}

// --- scales ---

void ZPsolaBay::InitBuiltInScales() {
  for (const std::vector<int32_t>& degrees : kBuiltInDegrees) scales.push_back(degrees);
}

std::vector<int32_t> ZPsolaBay::GetScaleDegrees(int index) const {
  return index >= 0 && size_t(index) < scales.size() ? scales[size_t(index)] : std::vector<int32_t>();
}

void ZPsolaBay::ApplyScale(int32_t scaleIndex, int32_t intonationIndex) {
  if (scaleIndex >= int32_t(scales.size())) scaleIndex = 0;
  if (intonationIndex < 0 || intonationIndex >= kIntonations) intonationIndex = 0;

  ZBuffer* notes = notesInScale->GetZBuffer();
  float* flags = notes->GetData();
  std::vector<int32_t> degrees;
  if (scaleIndex < 0) {
    for (int32_t j = 0; j < kNotes; ++j)
      if (flags[j] == 1.0f) degrees.push_back(j);
  } else {
    degrees = scales[size_t(scaleIndex)];
    std::fill(flags, flags + kNotes, 0.0f);
    flags[0] = 1.0f;
    for (int32_t degree : degrees)
      if (degree >= 0 && degree < kNotes) flags[degree] = 1.0f;
    notesInScale->SetZBuffer(notes, true);
    notesInScale->NotifyChanged(this, false);
  }

  wanted.toneCount = 0;
  for (int32_t degree : degrees) {
    if (degree < 0 || degree >= kNotes || wanted.toneCount >= PsolaClass::kMaxScaleTones) continue;
    wanted.tones[wanted.toneCount++] = float(degree) + float(kIntonationCents[intonationIndex][degree]) / 100.0f;
  }
  SendSettings(kSetScale);
}

void ZPsolaBay::AddCustomScale(const ZString& name, const std::vector<int32_t>& degrees) {
  if (customScaleNames->CountDiscreteValues() == kSavedCustomScales - 1)
    ShowStandardAlert(0, false,
                      ZString("You have added the maximum number of custom scales that may be saved in a preset "
                              "(or session)."),
                      ZString("You may continue to add custom scales in this session, but additional ones will not "
                              "be saved in preset files."));
  scale->AddDiscreteValue(name);
  customScaleNames->AddDiscreteValue(name);
  // "notesInScale" has twelve notes; a degree outside them names no note and no intonation.
  std::vector<int32_t> kept;
  for (int32_t degree : degrees)
    if (degree >= 0 && degree < kNotes) kept.push_back(degree);
  scales.push_back(kept);
}

void ZPsolaBay::RebuildScaleList() {
  scale->RemoveDiscreteValues(true);
  for (int i = 0; i < builtInScaleNames->CountDiscreteValues(); ++i)
    scale->AddDiscreteValue(builtInScaleNames->GetDiscreteString(i));
  for (int i = 0; i < customScaleNames->CountDiscreteValues(); ++i)
    scale->AddDiscreteValue(customScaleNames->GetDiscreteString(i));
}

void ZPsolaBay::SyncCustomScaleTones() {
  currentScaleIndex->SetZFloat(float(scale->GetDiscrete()), true);
  const int rows = std::min(kSavedCustomScales, customScaleNames->CountDiscreteValues());
  float* flags = customScaleTones->GetZBuffer()->GetData();
  for (int i = 0; i < rows; ++i) {
    const size_t entry = size_t(kBuiltInScales) + size_t(i);
    // A name whose degrees were never saved has no entry; its row keeps what it holds.
    if (entry >= scales.size()) continue;
    float* row = flags + i * kNotes;
    std::fill(row, row + kNotes, 0.0f);
    row[0] = 1.0f;
    for (int32_t degree : scales[entry])
      if (degree >= 0 && degree < kNotes) row[degree] = 1.0f;
  }
}

void ZPsolaBay::RebuildCustomScales() {
  scales.resize(size_t(kBuiltInScales));
  const int rows = std::min(kSavedCustomScales, customScaleNames->CountDiscreteValues());
  const float* flags = customScaleTones->GetZBuffer()->GetData();
  for (int i = 0; i < rows; ++i) {
    std::vector<int32_t> degrees;
    for (int32_t j = 0; j < kNotes; ++j)
      if (flags[i * kNotes + j] == 1.0f) degrees.push_back(j);
    scales.push_back(degrees);
  }
}

// --- preparation ---

int32_t ZPsolaBay::BlockSizeForRate(float hertz) {
  const float frames = hertz * 0.0116f + 0.5f;
  // Not a number, or more frames than any buffer holds.
  if (!(frames >= 0.0f) || frames > float(1 << 24)) return 0;
  return int32_t(frames);
}

std::unique_ptr<ZPsolaBay::EngineKit> ZPsolaBay::MakeKit() {
  const int32_t frames = GetBlockSize();
  std::unique_ptr<EngineKit> fresh(new EngineKit);
  fresh->engine.reset(MakeEngine());
  if (!fresh->engine || !fresh->engine->SetSampleRateAndBlockSize(GetSampleRate(), frames))
    return std::unique_ptr<EngineKit>();
  const int32_t latency = fresh->engine->GetLatency();
  for (uint32_t c = 0; c < GetChannelCount(); ++c) {
    fresh->delays[c].reset(ZDelayBuffer::Create(uint32_t(frames + latency) * 2u));
    if (!fresh->delays[c]) return std::unique_ptr<EngineKit>();
  }
  if (GetChannelCount() == 1) fresh->scratch.reset(new ZBuffer(uint32_t(frames), "ZBuffer"));
  fresh->ignoredNotes.reset(new ZBuffer(kNotes, "ZBuffer"));
  fresh->engine->SetIgnoredNotes(fresh->ignoredNotes.get());
  fresh->blockSize = frames;
  fresh->latency = latency;
  fresh->startBypassed = true;
  return fresh;
}

bool ZPsolaBay::CreateEngine() {
  CollectHandOvers();
  std::unique_ptr<EngineKit> fresh = MakeKit();
  if (!fresh) return false;
  engineLatency = fresh->latency;
  engineBlockSize = fresh->blockSize;
  SetLatency(engineLatency);
  kitHandOver.Offer(std::move(fresh));
  engineCreated = true;
  engineRate = GetSampleRate();
  engineMaxBuffer = GetMaxBuffer();
  return true;
}

bool ZPsolaBay::EngineFitsFormat() const {
  return engineCreated && engineRate == GetSampleRate() && engineMaxBuffer == GetMaxBuffer();
}

// The engine starts in the settled bypass (state 0, counter at the latency), so a switch-on goes
// through the whole transition while the new engine fills.
bool ZPsolaBay::Prepare() {
  if (!ZBlockProcessingBay::Prepare()) return false;
  SetBlockSize(BlockSizeForRate(GetSampleRate()));
  if (EngineFitsFormat()) {
    // The engine made for this format starts again as a new one would: cleared, in the settled
    // bypass. The preparation set the latency back to the block's alone.
    SetLatency(engineLatency);
    resetRequested.store(true, kRelease);
    settleRequested.store(true, kRelease);
  } else if (!CreateEngine()) {
    return false;
  }
  if (!defaultsApplied) {
    defaultsApplied = true;
    SetDefaults();
  }
  return true;
}

void ZPsolaBay::OnSampleRateChanged() {
  if (EngineFitsFormat()) return;
  ZBlockProcessingBay::OnSampleRateChanged();
  SetBlockSize(BlockSizeForRate(GetSampleRate()));
  if (!engineCreated) return;
  CollectHandOvers();
  std::unique_ptr<EngineKit> fresh = MakeKit();
  if (!fresh) {
    // Blocks of the running engine's size keep it running; blocks of another size (none at all
    // at rates the engine does not process) wait for an engine made for them, and the silence the
    // bay outputs meanwhile has no latency.
    if (GetBlockSize() == engineBlockSize) {
      SetLatency(engineLatency);
    } else {
      engineLatency = 0;
      ZSignalBay::SetLatency(0);
      // No engine fits this format: the next usable rate makes one, even the rate before (no rate
      // is negative).
      engineRate = -1.0f;
    }
    return;
  }
  // The bypass state carries over, unless the engine this one replaces was never taken and was
  // to start it.
  const EngineKit* waiting = kitHandOver.Waiting();
  fresh->startBypassed = waiting && waiting->startBypassed;
  engineLatency = fresh->latency;
  engineBlockSize = fresh->blockSize;
  SetLatency(engineLatency);
  kitHandOver.Offer(std::move(fresh));
  engineRate = GetSampleRate();
  engineMaxBuffer = GetMaxBuffer();
}

void ZPsolaBay::Reset() {
  CollectHandOvers();
  resetRequested.store(true, kRelease);
  correctionMeter->SetZFloat(correctionMeter->GetZFloatDefault(), false);
  inputPitch->SetZFloat(inputPitch->GetZFloatDefault(), false);
  outputPitch->SetZFloat(outputPitch->GetZFloatDefault(), false);
  ZBlockProcessingBay::Reset();
}

// --- hand-over to the audio thread ---

// The copy asks for the setters of this change and of any copy the audio thread has not taken
// yet, which it replaces; a setter run twice sets the same value twice.
void ZPsolaBay::SendSettings(uint32_t changes) {
  std::unique_ptr<EngineSettings> copy(new EngineSettings(wanted));
  copy->changes = changes;
  if (const EngineSettings* waiting = settingsHandOver.Waiting()) copy->changes |= waiting->changes;
  settingsHandOver.Offer(std::move(copy));
}

void ZPsolaBay::CollectHandOvers() {
  kitHandOver.Collect();
  settingsHandOver.Collect();
}

// A new engine takes the whole configuration the old one had, then the changes waiting. One made
// for a new rate keeps the state; a settled state stays settled, measured against the new
// engine's latency, so that a rate change in the settled bypass does not hand the output to an
// engine that is not meant to be heard.
void ZPsolaBay::TakeHandOvers() {
  const bool settled = kit && transitionCounter >= uint32_t(kit->latency);
  if (kitHandOver.Take(kit)) {
    if (kit->startBypassed) {
      processingState = 0;
      transitionCounter = uint32_t(kit->latency);
    } else if (settled) {
      transitionCounter = std::max(transitionCounter, uint32_t(kit->latency));
    }
    ApplySettings(kSetEverything);
  }
  if (settingsHandOver.Take(applied)) ApplySettings(applied->changes);
  if (settleRequested.load(kAcquire) && settleRequested.exchange(false, std::memory_order_acq_rel) && kit) {
    processingState = 0;
    transitionCounter = uint32_t(kit->latency);
  }
  if (resetRequested.load(kAcquire) && resetRequested.exchange(false, std::memory_order_acq_rel) && kit) {
    kit->engine->Reset();
    for (const std::unique_ptr<ZDelayBuffer>& delay : kit->delays)
      if (delay) delay->Clear();
  }
}

void ZPsolaBay::ApplySettings(uint32_t changes) {
  if (!kit) return;
  PsolaClass* engine = kit->engine.get();
  const EngineSettings& s = *applied;
  if (changes & kSetIgnoredNotes) std::copy(s.ignoredNotes, s.ignoredNotes + kNotes, kit->ignoredNotes->GetData());
  if (changes & kSetPitchShift) engine->SetPitchShift(s.pitchShift);
  if (changes & kSetFormantShift) engine->SetFormantShift(s.formantShift);
  if (changes & kSetReferencePitch) engine->SetReferencePitch(s.referencePitch);
  if (changes & kSetScale) engine->SetScale(s.tones, s.toneCount);
  if (changes & kSetCorrectionTime) engine->SetCorrectionTime(s.correctionTime);
  if (changes & kSetPitchRange) engine->SetPitchRange(s.lowestPitch, s.highestPitch);
  if (changes & kSetReferenceChannel) engine->SetReferenceChannel(s.referenceChannel);
  if (changes & kSetCorrectionEnabled) engine->SetCorrectionEnabled(s.correctionEnabled);
  if (changes & kSetTransposeEnabled) engine->SetTransposeEnabled(s.transposeEnabled);
}

// --- one block ---

// Each channel's input block goes into its delay line, and the output block takes what was
// written the engine's latency ago, in step with the engine's own output.
void ZPsolaBay::FeedDelayLines() {
  for (uint32_t c = 0; c < GetChannelCount(); ++c) {
    kit->delays[c]->Write(InputBlock(int(c)));
    kit->delays[c]->Read(OutputBlock(int(c)), uint32_t(kit->latency));
  }
}

// An idle bay writes the same values block after block; marking each would send its observers a
// change notice at every tick.
void ZPsolaBay::SetReadOuts(float cents, float inputHz, float outputHz) {
  const std::pair<ZElement*, float> readOuts[] = {
      {correctionMeter.get(), cents}, {inputPitch.get(), inputHz}, {outputPitch.get(), outputHz}};
  for (const auto& readOut : readOuts)
    if (readOut.first->GetZFloat() != readOut.second) readOut.first->SetZFloat(readOut.second, false);
}

// The requested mode (processing when either switch is on) is compared with the state once per
// block. On a change the counter restarts, and for as long as it stays below the latency both
// paths run while the output still comes from the state being left; the counter then stands
// still and only the new state's path runs.
void ZPsolaBay::ProcessBlock() {
  TakeHandOvers();
  const int32_t frames = ProcessingBlockSize();
  const uint32_t channels = GetChannelCount();
  if (!kit || frames < 1 || kit->blockSize != frames) {
    // Blocks of a new size wait for the engine made for them: silence meanwhile.
    for (uint32_t c = 0; c < channels; ++c)
      if (ZBuffer* out = OutputBlock(int(c))) out->Clear();
    return;
  }

  // One channel goes through the engine's one-channel form, which analyses it at its own level
  // whatever "pitchReference" names; the copy it makes for the second output goes to scratch. A
  // second channel that carries only the silence a host made up goes the same way, so that the
  // one signal is read as "Left" reads it, for "Right" and "Stereo" too; its output gets the copy.
  float* inputs[kMaxChannels];
  float* outputs[kMaxChannels];
  for (int c = 0; c < kMaxChannels; ++c) {
    const bool own = uint32_t(c) < channels;
    inputs[c] = InputBlock(own ? c : 0)->GetData();
    outputs[c] = own ? OutputBlock(c)->GetData() : kit->scratch->GetData();
  }
  PsolaClass* engine = kit->engine.get();
  const uint32_t latency = uint32_t(kit->latency);
  const bool oneSignal = channels == 1 || signalInputs.load(std::memory_order_relaxed) < 2;
  const auto runEngine = [&] {
    if (oneSignal)
      engine->ProcessMono(inputs, outputs, frames);
    else
      engine->Process(inputs, outputs, frames);
  };

  if (!applied->correctionEnabled && !applied->transposeEnabled) {
    if (processingState == 1) {
      transitionCounter = 0;
      processingState = 0;
    }
    FeedDelayLines();
    if (transitionCounter < latency) {
      runEngine();
      transitionCounter += uint32_t(frames);
    }
    SetReadOuts(0.0f, 0.0f, 0.0f);
  } else {
    if (processingState == 0) {
      transitionCounter = 0;
      processingState = 1;
    }
    runEngine();
    if (transitionCounter < latency) {
      FeedDelayLines();
      transitionCounter += uint32_t(frames);
    }
    SetReadOuts(engine->GetCorrectionCents(), engine->GetInputPitch(), engine->GetOutputPitch());
  }
}

}  // namespace tarvo
