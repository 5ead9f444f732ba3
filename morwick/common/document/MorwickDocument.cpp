#include "MorwickDocument.h"

#include <cstring>
#include <vector>

#include "MorwickCustomScales.h"
#include "MorwickNameScaleDialog.h"
#include "ZApp.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZMessage.h"
#include "ZSignalBay.h"

namespace tarvo {

namespace {

const int32_t kNotes = 12;  // semitones of an octave

// Pitch transposition steps, index 0 to 24: 12 - index semitones.
const char* const kPitchSteps[] = {
    "Up Octave",          "Up 7th",             "Up Minor 7th",       "Up 6th",
    "Up Minor 6th",       "Up 5th",             "Up Augmented 4th",   "Up 4th",
    "Up 3rd",             "Up Minor 3rd",       "Up 2nd",             "Up Minor 2nd",
    "None",
    "Down Minor 2nd",     "Down 2nd",           "Down Minor 3rd",     "Down 3rd",
    "Down 4th",           "Down Augmented 4th", "Down 5th",           "Down Minor 6th",
    "Down 6th",           "Down Minor 7th",     "Down 7th",           "Down Octave",
};
const int kPitchNone = 12;  // the step that does not transpose

// Formant transposition steps, index 0 to 10: 5 - index semitones.
const char* const kFormantSteps[] = {"Smallest", "Smaller4", "Smaller3", "Smaller2", "Smaller1", "Natural",
                                     "Bigger1",  "Bigger2",  "Bigger3",  "Bigger4",  "Biggest"};
const int kFormantNatural = 5;

const char* const kPitchLabels[3] = {"Pitch Transposition", "Ptch Tns", "PtTs"};
const char* const kFormantLabels[3] = {"Formant Transposition", "Frmt Tns", "Ftps"};

}  // namespace

MorwickDocument::MorwickDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZAudioDocument(xml, app), ZPluginPresetsAudioDocument(xml, app) {
  const struct {
    const char* name;
    boost::shared_ptr<ZElement> MorwickDocument::*field;
    bool observed;
  } lookups[] = {
      {"AcceptMIDI", &MorwickDocument::acceptMIDI, true},
      {"key", &MorwickDocument::key, true},
      {"scale", &MorwickDocument::scale, false},
      {"notesInScale", &MorwickDocument::notesInScale, false},
      {"PitchShift", &MorwickDocument::pitchShift, false},
      {"FormantShift", &MorwickDocument::formantShift, false},
      {"transposeOnOff", &MorwickDocument::transposeOnOff, false},
  };
  for (const auto& lookup : lookups) {
    boost::shared_ptr<ZElement> found;
    if (!FindElement(ZString(lookup.name), found)) continue;
    this->*lookup.field = found;
    if (lookup.observed) bindings.emplace_back(found, this);
  }

  pitchTranspose = MakeTransposeElement("pitchTranspose", kPitchSteps, int(sizeof kPitchSteps / sizeof *kPitchSteps),
                                        kPitchNone, kPitchLabels);
  formantTranspose = MakeTransposeElement("formantTranspose", kFormantSteps,
                                          int(sizeof kFormantSteps / sizeof *kFormantSteps), kFormantNatural,
                                          kFormantLabels);
}

// The transposition steps default to their initial, neutral steps, so a host's reset to the
// default leaves the voice untransposed; stored states hold values only and are not affected.
boost::shared_ptr<ZElement> MorwickDocument::MakeTransposeElement(const char* name, const char* const* items, int count,
                                                                  int initial, const char* const labels[3]) {
  boost::shared_ptr<ZElement> element(new ZElement(name, ZDISCRETE, GetLooper(), 0));
  for (int i = 0; i < count; ++i) element->AddDiscreteValue(items[i]);
  bindings.emplace_back(element, this);
  element->SetDiscrete(initial, false);
  element->SetDiscreteDefault(initial);
  element->SetLabel(ZString(labels[0]), ZElement::kFullLabel);
  element->SetLabel(ZString(labels[1]), ZElement::kMediumLabel);
  element->SetLabel(ZString(labels[2]), ZElement::kShortLabel);
  element->exposed = true;
  element->archivable = true;
  AddChildElement(element);
  return element;
}

// The elements observed may outlive the document (a published parameter is held by the plug-in
// application); the bindings leave them when the document goes.
MorwickDocument::~MorwickDocument() {}

bool MorwickDocument::IsKindOf(const char* className) {
  return IsClassName(className, "MorwickDocumentClass") || ZAudioDocument::IsKindOf(className);
}

void MorwickDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZMIDINOTEON:
      ToggleScaleNote(*message);
      return;
    case ZMIDINOTEOFF:
      return;
    case kCustomScaleDone:
      SaveCustomScale();
      return;
    case kCustomScaleCancel:
      CancelScaleEdits();
      return;
    default:
      ZPluginPresetsAudioDocument::HandleZMessage(message);
  }
}

// Both shifts are set whichever step changed, so a change of either overwrites whatever reached
// "PitchShift" from elsewhere. The formant shift is computed from the pitch shift as stored.
void MorwickDocument::OnElementChanged(ZElement* element) {
  if (!element || (element != pitchTranspose.get() && element != formantTranspose.get())) return;
  if (!pitchShift || !formantShift) return;
  const int32_t p = pitchTranspose->GetDiscrete();
  pitchShift->SetZFloat(float(kPitchNone - p) * 100.0f, false);
  const int32_t f = formantTranspose->GetDiscrete();
  formantShift->SetZFloat(float(kFormantNatural - f) * 100.0f + 0.5f * pitchShift->GetZFloat(), false);
}

// Key index 3 is C, pitch class 0: the tonic of key index k has pitch class k - 3, modulo 12.
int32_t MorwickDocument::ScaleDegree(int32_t note, int32_t keyIndex) {
  if (keyIndex < 0 || keyIndex >= kNotes) return -1;
  const int32_t degree = (note - (keyIndex - 3)) % kNotes;
  return degree < 0 ? degree + kNotes : degree;
}

// Runs on the processing application's looper (the main thread): the note reached it through the
// instance's note queue, which carried it off the thread that delivers MIDI. Values are read, one
// sample written and the element marked.
void MorwickDocument::ToggleScaleNote(const ZMessage& message) {
  if (!acceptMIDI || !key || !notesInScale) return;
  if (acceptMIDI->GetDiscrete() != 1) return;
  uint8_t note = 0;
  if (!message.FindItem("Which", note)) return;
  const int32_t degree = ScaleDegree(note, key->GetDiscrete());
  // The tonic always stays in the scale; a key outside the list names no degree.
  if (degree <= 0) return;
  ZBuffer* notes = notesInScale->GetZBuffer();
  if (!notes || uint32_t(degree) >= notes->GetLength()) return;
  float& flag = notes->GetData()[degree];
  flag = flag == 1.0f ? 0.0f : 1.0f;
  notesInScale->SetZBuffer(notes, false);
}

// Selecting the scale again makes the bay rebuild the notes from it and forget the edits.
void MorwickDocument::CancelScaleEdits() {
  if (scale) scale->SetDiscrete(scale->GetDiscrete(), false);
}

MorwickCustomScales* MorwickDocument::FindPsolaBay(boost::shared_ptr<ZBay>& holder) {
  boost::shared_ptr<ZSignalBay> network = GetOutputNetwork();
  if (!network) return nullptr;
  holder = network->FindBay("PsolaBay");
  return dynamic_cast<MorwickCustomScales*>(holder.get());
}

void MorwickDocument::SaveCustomScale() {
  if (!notesInScale || !scale) return;
  boost::shared_ptr<ZBay> holder;
  MorwickCustomScales* bay = FindPsolaBay(holder);
  if (!bay) return;

  const ZBuffer* notes = notesInScale->GetZBuffer();
  std::vector<int32_t> degrees;
  for (int32_t i = 0; i < kNotes && uint32_t(i) < notes->GetLength(); ++i)
    if (notes->GetData()[i] == 1.0f) degrees.push_back(i);

  // A selection outside the list has no name; the dialog then offers the suffix alone.
  const int32_t current = scale->GetDiscrete();
  ZString scaleName("");
  if (current >= 0 && current < scale->CountDiscreteValues()) scaleName = *scale->GetDiscreteString(current);

  MorwickNameScaleDialog dialog(ZString("SaveCustomScale"), ZApp::GetApplicationIdentifier(), GetApp(), scaleName);
  // A dialog whose nib could not be loaded has nothing to show: the scale is not kept.
  if (!dialog.HasWindow()) return;
  while (dialog.RunModal()) {
    if (dialog.GetName().Length() == 0) continue;
    bay->AddCustomScale(dialog.GetName(), degrees);
    scale->SetDiscrete(scale->CountDiscreteValues() - 1, false);
    return;
  }
}

}  // namespace tarvo
