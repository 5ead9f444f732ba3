/*
 * Builds the table of named elements that a view binds to, by asking the unit for its parameters
 * and shared elements through custom properties. The constructor fills the table, copies the
 * unit's stream format into the document and then listens for parameter-info changes; FindElement
 * consults the table before the document's own tree. A change notification runs the other way: the
 * static callback turns a parameter id back into a name, finds the entry and has it tell its
 * observers.
 */
#include "ZAudioUnitViewDocument.h"

#include <cmath>
#include <limits>
#include <vector>

#include "ZAUViewProperties.h"
#include "ZApp.h"
#include "ZAudioUnitViewElement.h"
#include "ZException.h"
#include "ZMessage.h"

namespace tarvo {

namespace {

// Names travel as 256-byte Mac Roman C strings; a name that does not fit or convert is none.
bool ToCName(CFStringRef name, char (&buffer)[256]) {
  // Mac Roman takes one byte a character, so up to 255 characters fit beside the terminating zero.
  return name && CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingMacRoman);
}

// A property of 32-bit words (or pointers): its size query and read. Empty when either fails.
template <typename T>
std::vector<T> ReadList(AudioUnit unit, AudioUnitPropertyID id) {
  uint32_t size = 0;
  if (AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, nullptr) != noErr || size < sizeof(T))
    return {};
  // The division drops a partial item at the end: 10 bytes of 4-byte items give 2 items and a read
  // of 8 bytes.
  std::vector<T> list(size / sizeof(T));
  uint32_t read = uint32_t(list.size() * sizeof(T));
  if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, list.data(), &read) != noErr) return {};
  // The unit may return less than was offered: of 3 ids with 8 bytes read, 2 stay and the zeroed
  // third goes. The minimum keeps a larger reported size from growing the list.
  list.resize(std::min<size_t>(list.size(), read / sizeof(T)));
  return list;
}

// 64005 for the parameter: the name the editor binds it under, as a new string; null when absent.
CFStringRef CopyParameterName(AudioUnit unit, AudioUnitParameterID id) {
  ZAUParameterName name{id, nullptr};
  if (!ReadAUProperty(unit, ZAUPROP_PARAMETERNAME, 0, name)) return nullptr;
  return name.name;
}

}  // namespace

ZAudioUnitViewDocument::ZAudioUnitViewDocumentCreator::ZAudioUnitViewDocumentCreator(ZApp* app, AudioUnit unit,
                                                                                     ZAudioUnitEditor* editor)
    : ZStandardCreator<ZAudioUnitViewDocument>(app), unit(unit), editor(editor) {}

boost::shared_ptr<ZObject> ZAudioUnitViewDocument::ZAudioUnitViewDocumentCreator::Create(
    boost::shared_ptr<ZXMLElement> xml) {
  return boost::shared_ptr<ZObject>(new ZAudioUnitViewDocument(xml, owner, unit, editor));
}

ZAudioUnitViewDocument::ZAudioUnitViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit,
                                               ZAudioUnitEditor* editor)
    : ZAudioDocument(xml, app), ZPluginAudioDocument(xml, app), unit(unit), editor(editor) {
  // Without a unit the map stays empty and no listener is registered, which is why the destructor
  // makes the same test.
  if (!unit) return;
  AddParameterElements(app);
  // Runs after the parameters, so a shared element takes the place of a parameter element with the
  // same name.
  AddSharedElements();
  TakeStreamFormat();
  // Registered last: a notification finds the map filled, and an exception from the steps above
  // leaves no listener pointing at a document that was never completed.
  AudioUnitAddPropertyListener(unit, kAudioUnitProperty_ParameterInfo, ParameterInfoChanged, this);
}

ZAudioUnitViewDocument::~ZAudioUnitViewDocument() {
  // The callback searches the map, so it is taken off the unit before the elements go.
  if (unit) AudioUnitRemovePropertyListener(unit, kAudioUnitProperty_ParameterInfo, ParameterInfoChanged);
  elements.clear();
}

void ZAudioUnitViewDocument::AddParameterElements(ZApp* app) {
  for (AudioUnitParameterID id : ReadList<uint32_t>(unit, ZAUPROP_PARAMETERIDS)) {
    CAAUParameter parameter(unit, id, kAudioUnitScope_Global, 0);
    char name[256];
    bool named;
    // The parameter's own name is used only when the unit gives none. A given name that fails to
    // convert leaves the parameter out.
    if (CFStringRef given = CopyParameterName(unit, id)) {
      named = ToCName(given, name);
      CFRelease(given);
    } else {
      named = ToCName(parameter.GetName(), name);
    }
    if (!named) continue;
    // The type chosen here also decides later which notice the element sends when its parameter
    // info changes.
    ZElementType type = parameter.GetNumIndexedParams() != 0 ? ZDISCRETE : ZFLOAT;
    elements[name] = boost::shared_ptr<ZElement>(new ZAudioUnitViewElement(name, type, app, parameter, editor));
  }
}

void ZAudioUnitViewDocument::AddSharedElements() {
  uint32_t size = 0;
  if (AudioUnitGetPropertyInfo(unit, ZAUPROP_ELEMENTIDS, kAudioUnitScope_Global, 0, &size, nullptr) != noErr ||
      size == 0)
    return;
  std::vector<uint32_t> ids = ReadList<uint32_t>(unit, ZAUPROP_ELEMENTIDS);
  if (ids.empty()) return;
  // Read only once there are ids to match, because every string obtained here has to be released
  // by the loop below.
  std::vector<CFStringRef> names = ReadList<CFStringRef>(unit, ZAUPROP_ELEMENTNAMES);
  // Counts over the names, not the ids, so that surplus names are released too: with 2 ids and 3
  // names, the third is released without a lookup.
  for (size_t i = 0; i < names.size(); ++i) {
    CFStringRef given = names[i];
    if (!given) continue;
    char name[256];
    if (i < ids.size() && ToCName(given, name)) {
      // A fresh, empty holder for each id, as the unit builds its pointer directly in it.
      boost::shared_ptr<ZElement> element;
      if (ReadAUProperty(unit, ids[i], 0, element) && element) elements[name] = element;
    }
    CFRelease(given);
  }
}

void ZAudioUnitViewDocument::TakeStreamFormat() {
  int32_t rate = 44100;
  int32_t channels = 2;
  int64_t frames = 512;
  AudioStreamBasicDescription format{};
  // The bounds lie one beyond the int32 range and are exclusive because the cast truncates toward
  // zero: 2147483647.5 passes and becomes 2147483647, while 2147483648.0 keeps the default of
  // 44100.
  if (ReadAUProperty(unit, kAudioUnitProperty_StreamFormat, 0, format)) {
    // A rate no int can hold is not a rate: the default stays.
    if (std::isfinite(format.mSampleRate) && format.mSampleRate > std::numeric_limits<int32_t>::min() - 1.0 &&
        format.mSampleRate < std::numeric_limits<int32_t>::max() + 1.0)
      rate = int32_t(format.mSampleRate);
    // As for the rate: a count no int32 holds leaves the default.
    if (format.mChannelsPerFrame <= uint32_t(std::numeric_limits<int32_t>::max()))
      channels = int32_t(format.mChannelsPerFrame);
    frames = int64_t(format.mFramesPerPacket);
  }
  boost::shared_ptr<ZMessage> value(new ZMessage(0));
  value->AddItem("Framerate", rate);
  value->AddItem("Numchannels", channels);
  value->AddItem("Framecount", frames);
  boost::shared_ptr<ZElement> audioFormat;
  // The qualified call bypasses this class's map, so a unit element that happens to be named
  // "audioformat" is not the one written to.
  if (ZPluginAudioDocument::FindElement(ZString("audioformat"), audioFormat)) audioFormat->SetValue(value, false);
}

bool ZAudioUnitViewDocument::IsKindOf(const char* className) {
  // Continues directly at ZDocument, so the audio document classes in between are not asked for
  // their names.
  return IsClassName(className, "ZAudioUnitViewDocumentClass") || ZDocument::IsKindOf(className);
}

bool ZAudioUnitViewDocument::FindElement(const ZString& name, boost::shared_ptr<ZElement>& out) {
  // The extra zeroed byte keeps the key terminated even if the reported size leaves out the
  // terminator.
  std::vector<char> cName(size_t(name.GetCStringSize()) + 1, 0);
  if (name.GetCString(cName.data())) {
    auto it = elements.find(cName.data());
    if (it != elements.end()) {
      out = it->second;
      return true;
    }
  }
  return ZElement::FindElement(name, out);
}

boost::shared_ptr<ZAudioDocument> ZAudioUnitViewDocument::AudioUnitDocument() const {
  boost::shared_ptr<ZAudioDocument> document;
  // Asked of the unit on every call and not stored, so the view holds no lasting reference to the
  // unit's document.
  if (!unit || !ReadAUProperty(unit, ZAUPROP_DOCUMENT, 0, document)) return boost::shared_ptr<ZAudioDocument>();
  return document;
}

boost::shared_ptr<ZSignalBay> ZAudioUnitViewDocument::GetOutputNetwork() {
  boost::shared_ptr<ZAudioDocument> document = AudioUnitDocument();
  return document ? document->GetOutputNetwork() : boost::shared_ptr<ZSignalBay>();
}

void ZAudioUnitViewDocument::FlushDeferredElementChanges(boost::shared_ptr<ZElement>) {}

void ZAudioUnitViewDocument::ParameterInfoChanged(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope,
                                                  AudioUnitElement element) {
  if (id != kAudioUnitProperty_ParameterInfo || !refCon) return;
  try {
    // For this property the element argument carries the parameter id.
    static_cast<ZAudioUnitViewDocument*>(refCon)->RefreshParameter(element);
  } catch (...) {
    // The unit's notification must return to it; the element is simply not refreshed.
  }
}

void ZAudioUnitViewDocument::RefreshParameter(AudioUnitParameterID id) {
  CFStringRef given = CopyParameterName(unit, id);
  if (!given) return;
  char name[256];
  bool named = ToCName(given, name);
  CFRelease(given);
  if (!named) return;
  auto it = elements.find(name);
  if (it == elements.end()) return;
  // The name may now belong to a shared element that replaced the parameter's; the cast fails for
  // another type of element, which is then left alone.
  if (auto* parameter = dynamic_cast<ZAudioUnitViewElement*>(it->second.get()))
    parameter->RefreshFromParameterInfo(it->second);
}

}  // namespace tarvo
