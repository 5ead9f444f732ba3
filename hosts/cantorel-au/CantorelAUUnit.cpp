/*
 * Puts a processing application behind the Audio Unit calls. The constructor starts it and
 * collects the shared elements and parameter names; later calls turn a unit's numeric id into an
 * element, by position in the application's parameters or in the shared list. Properties take two
 * steps: GetPropertyInfo checks the id and states the size, then GetProperty fills a buffer of
 * that size with few checks of its own, so the two switches must change together. Without an
 * application, GetPropertyInfo refuses every property and no parameter is found.
 */
#include "CantorelAUUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "MorwickProductHooks.h"
#include "ZAudioDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "audiounit/AudioUnitUtilities.h"
#include "corefoundation/CFArray.h"

namespace tarvo {

namespace {

// The elements of the engine that the editor edits (the scale and ignored-notes buffers) or polls
// (the pitch read-outs and the meter) directly, then the settings its controls show that are no
// parameters of the unit (they are not exposed to automation): without them those controls would
// show no value.
const char* const kSharedElements[] = {
    "notesInScale", "ignoredNotes", "correctionMeter", "inputPitch", "outputPitch",
    "scale", "currentScaleModified", "intonation", "pitchReference", "detune", "PitchShift", "FormantShift", "AcceptMIDI"};

// The global instance ties the message registry to the time the bundle's code is loaded. Create
// comes first because the custom scale messages are registered in it.
struct MessageRegistryLifetime {
  MessageRegistryLifetime() {
    ZMessageRegistry::Create();
    RegisterCustomScaleMessages();
  }
  ~MessageRegistryLifetime() { ZMessageRegistry::Destroy(); }
} gMessageRegistry;

// The bytes are read as MacRoman. The caller owns the string and must release it or hand that duty
// on.
CFStringRef NewString(const std::string& text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingMacRoman);
}

}  // namespace

CantorelAUUnit::CantorelAUUnit(AudioUnit instance) : AUComponentBase(instance), presetChanges(0) {
  // The application is built in a local and moved into app last, so a ZException at an earlier
  // step destroys it and leaves app null, the state the other methods test for.
  try {
    ZApp::SetIdentifier(ZString(GetBundleIdentifier()));
    std::unique_ptr<ZPlugin> made(new ZPlugin);
    made->SetName(GetProductName());
    RegisterDocumentClasses(made.get());
    made->SetResourceName(ZString(GetDocumentResourceName()));
    // The start message is posted and dispatched here, not left to the timer, since the lines
    // below need the document at once.
    made->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), made.get());
    made->DispatchAll();
    made->StartTimer();
    boost::shared_ptr<ZDocument> document = made->GetDocument();
    if (!document) ZTHROW(-1, "The unit's processing application has no document.");
    made->AddElementsRecursive(document);
    // A name the document lacks is skipped and the later ones close up: without "ignoredNotes",
    // "correctionMeter" would have property 65001 instead of 65002. Clients must therefore pair
    // the ids with the names the unit reports, not count on this table's order.
    for (const char* name : kSharedElements) {
      boost::shared_ptr<ZElement> element;
      if (document->FindElement(ZString(name), element) && element) {
        sharedNames.push_back(name);
        shared.push_back(element);
      }
    }
    // Runs after AddElementsRecursive so that its elements are counted. Entry i belongs to
    // parameter i, which FillParameterInfo relies on.
    for (int32_t i = 0; i < made->GetParameterCount(); ++i)
      parameterNames.push_back(NewString(made->GetParameter(i)->GetName()));
    app = std::move(made);
  } catch (ZException& e) {
    e.Report();
  }
}

CantorelAUUnit::~CantorelAUUnit() {
  for (CFStringRef name : parameterNames) CFRelease(name);
  // The unit's own references to the elements are dropped before the application goes.
  shared.clear();
  app.reset();
}

// Answers an empty pointer for an id past the end or when there is no application, so callers need
// only test the result.
boost::shared_ptr<ZElement> CantorelAUUnit::Parameter(AudioUnitParameterID id) const {
  if (!app || id >= uint32_t(app->GetParameterCount())) return boost::shared_ptr<ZElement>();
  return app->GetParameter(int32_t(id));
}

bool CantorelAUUnit::FillParameterInfo(AudioUnitParameterID id, AudioUnitParameterInfo& info) {
  boost::shared_ptr<ZElement> element = Parameter(id);
  if (!element) return false;
  info = AudioUnitParameterInfo{};
  // The structure was zeroed above and one byte is held back, so a name that is too long is cut
  // and still ends in a null.
  std::strncpy(info.name, element->GetName(), sizeof info.name - 1);
  // Lent, not given: the string stays the unit's until its destructor, and no flag asks the host
  // to release it.
  info.cfNameString = parameterNames[id];
  info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
               kAudioUnitParameterFlag_HasCFNameString;
  if (element->GetType() == ZDISCRETE) {
    info.unit = kAudioUnitParameterUnit_Indexed;
    info.minValue = 0;
    // Values are indices counted from 0, so a list of two items runs from 0 to 1.
    info.maxValue = float(element->CountDiscreteValues() - 1);
    info.defaultValue = float(element->GetDiscreteDefault());
  } else {
    info.unit = kAudioUnitParameterUnit_Generic;
    info.minValue = element->Min();
    info.maxValue = element->Max();
    info.defaultValue = element->GetZFloatDefault();
  }
  return true;
}

OSStatus CantorelAUUnit::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element,
                                         uint32_t& size, Boolean& writable) {
  writable = false;
  if (!app) return kAudioUnitErr_InvalidProperty;
  const uint32_t parameterCount = uint32_t(app->GetParameterCount());
  switch (id) {
    case kAudioUnitProperty_StreamFormat:
      size = sizeof(AudioStreamBasicDescription);
      return noErr;
    case kAudioUnitProperty_ParameterList:
    case ZAUPROP_PARAMETERIDS:
      size = parameterCount * sizeof(AudioUnitParameterID);
      return noErr;
    case kAudioUnitProperty_ParameterInfo:
      // For this property and the value strings, the element argument carries the parameter's id.
      if (element >= parameterCount) return kAudioUnitErr_InvalidParameter;
      size = sizeof(AudioUnitParameterInfo);
      return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
      boost::shared_ptr<ZElement> p = Parameter(element);
      // Only discrete elements have value names. GetProperty uses the element without testing it
      // again, so this refusal must stay.
      if (!p || p->GetType() != ZDISCRETE) return kAudioUnitErr_InvalidProperty;
      size = sizeof(CFArrayRef);
      return noErr;
    }
    case ZAUPROP_PARAMETERNAME:
      size = sizeof(ZAUParameterName);
      return noErr;
    case ZAUPROP_ELEMENTIDS:
      size = uint32_t(shared.size() * sizeof(AudioUnitPropertyID));
      return noErr;
    case ZAUPROP_ELEMENTNAMES:
      size = uint32_t(shared.size() * sizeof(CFStringRef));
      return noErr;
    case ZAUPROP_DOCUMENT:
      size = sizeof(boost::shared_ptr<ZAudioDocument>);
      return noErr;
    case ZAUPROP_PRESETTARGET:
      size = sizeof(ZAUPresetTarget*);
      return noErr;
    case kPresetChangeCount:
      size = sizeof(uint32_t);
      return noErr;
    default:
      // The first test keeps the unsigned subtraction from wrapping. With all 13 shared elements
      // found, the ids accepted are 65000 to 65012.
      if (id >= kSharedElementBase && id - kSharedElementBase < shared.size()) {
        size = sizeof(boost::shared_ptr<ZElement>);
        return noErr;
      }
      return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus CantorelAUUnit::GetProperty(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element, void* data) {
  switch (id) {
    case kAudioUnitProperty_StreamFormat: {
      AudioStreamBasicDescription format{};
      format.mSampleRate = 44100.0;
      format.mFormatID = kAudioFormatLinearPCM;
      format.mFramesPerPacket = 1;
      format.mChannelsPerFrame = 2;
      format.mBitsPerChannel = 32;
      format.mBytesPerFrame = format.mBytesPerPacket = 4;
      std::memcpy(data, &format, sizeof format);
      return noErr;
    }
    case kAudioUnitProperty_ParameterList:
    case ZAUPROP_PARAMETERIDS: {
      auto* ids = static_cast<AudioUnitParameterID*>(data);
      for (int32_t i = 0; i < app->GetParameterCount(); ++i) ids[i] = AudioUnitParameterID(i);
      return noErr;
    }
    case kAudioUnitProperty_ParameterInfo: {
      // Filled locally and then copied, so the caller's buffer stays untouched when the parameter
      // is unknown.
      AudioUnitParameterInfo info;
      if (!FillParameterInfo(element, info)) return kAudioUnitErr_InvalidParameter;
      std::memcpy(data, &info, sizeof info);
      return noErr;
    }
    case kAudioUnitProperty_ParameterValueStrings: {
      boost::shared_ptr<ZElement> p = Parameter(element);
      CFMutableArrayRef strings = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
      for (int i = 0; i < p->CountDiscreteValues(); ++i) {
        boost::shared_ptr<ZString> text = p->GetDiscreteString(i);
        CFStringRef s = NewString(text ? text->ToStdString() : std::string());
        CFArrayAppendValue(strings, s);
        // The array retained the string when it was appended, so this leaves the array as its only
        // owner; the array itself passes to the caller.
        CFRelease(s);
      }
      *static_cast<CFArrayRef*>(data) = strings;
      return noErr;
    }
    case ZAUPROP_PARAMETERNAME: {
      // The structure goes both ways: the caller sets parameterID and receives a name that it must
      // release.
      auto* name = static_cast<ZAUParameterName*>(data);
      boost::shared_ptr<ZElement> p = Parameter(name->parameterID);
      if (!p) return kAudioUnitErr_InvalidParameter;
      name->name = NewString(p->GetName());
      return noErr;
    }
    case ZAUPROP_ELEMENTIDS: {
      auto* ids = static_cast<AudioUnitPropertyID*>(data);
      for (size_t i = 0; i < shared.size(); ++i) ids[i] = kSharedElementBase + AudioUnitPropertyID(i);
      return noErr;
    }
    case ZAUPROP_ELEMENTNAMES: {
      auto* names = static_cast<CFStringRef*>(data);
      // Each string is new and the caller's to release, in the same order as the ids above.
      for (size_t i = 0; i < sharedNames.size(); ++i) names[i] = NewString(sharedNames[i]);
      return noErr;
    }
    case ZAUPROP_DOCUMENT:
      // The buffer is raw memory, so the pointer is constructed in place, not assigned. The caller
      // then holds a reference and must destroy it. A document of another class gives an empty
      // pointer.
      new (data) boost::shared_ptr<ZAudioDocument>(boost::dynamic_pointer_cast<ZAudioDocument>(app->GetDocument()));
      return noErr;
    // The conversion to ZAUPresetTarget* matters: it is the second base, so its address can differ
    // from the unit's, and the caller reads the pointer as that type.
    case ZAUPROP_PRESETTARGET:
      *static_cast<ZAUPresetTarget**>(data) = this;
      return noErr;
    case kPresetChangeCount:
      std::memcpy(data, &presetChanges, sizeof presetChanges);
      return noErr;
    default:
      // The index is not checked here; the id must be one that GetPropertyInfo accepts. The
      // reference is constructed in place, as for the document.
      new (data) boost::shared_ptr<ZElement>(shared[id - kSharedElementBase]);
      return noErr;
  }
}

OSStatus CantorelAUUnit::GetParameter(AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                      AudioUnitParameterValue& value) {
  boost::shared_ptr<ZElement> element = Parameter(id);
  if (!element) return kAudioUnitErr_InvalidParameter;
  value = app->GetParameterValue(element.get());
  return noErr;
}

// A value from a host is outside input: NaN and the infinities are refused, a float is brought into
// the element's range and an index to the nearest item of its list before the element takes it.
OSStatus CantorelAUUnit::SetParameter(AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                      AudioUnitParameterValue value, uint32_t) {
  boost::shared_ptr<ZElement> element = Parameter(id);
  if (!element) return kAudioUnitErr_InvalidParameter;
  if (!std::isfinite(value)) return paramErr;
  if (element->GetType() == ZFLOAT) {
    value = std::max(element->Min(), std::min(element->Max(), value));
  } else {
    // An empty list gives 0, not -1. With three items last is 2: 2.9 becomes 2, 1.5 rounds to 2
    // and -4 becomes 0.
    const float last = float(std::max(element->CountDiscreteValues() - 1, 0));
    value = std::round(std::max(0.0f, std::min(last, value)));
  }
  app->SetParameterValue(element.get(), value);
  return noErr;
}

void CantorelAUUnit::PresetChanged() {
  // Counted before the test for an application, so the count covers every call.
  ++presetChanges;
  if (!app) return;
  for (int32_t i = 0; i < app->GetParameterCount(); ++i) {
    AudioUnitParameter p{GetComponentInstance(), AudioUnitParameterID(i), kAudioUnitScope_Global, 0};
    // No sending listener is named, so none is left out of the notice.
    AUParameterListenerNotify(nullptr, nullptr, &p);
  }
}

ComponentResult CantorelAUUnit::Entry(ComponentParameters* params, Handle storage) {
  return AUComponentBase::Dispatch<CantorelAUUnit>(params, storage);
}

}  // namespace tarvo

// The unit's entry: the only symbol its bundle exports.
extern "C" __attribute__((visibility("default"))) ComponentResult CantorelAUEntry(ComponentParameters* params,
                                                                                 Handle storage) {
  // C linkage keeps the entry's name unmangled so that it can be looked up by that name; a member
  // function cannot have it, hence this forwarder.
  return tarvo::CantorelAUUnit::Entry(params, storage);
}
