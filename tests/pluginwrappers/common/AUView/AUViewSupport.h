// A fake Audio Unit answering the view's custom properties from tables the test fills, and an
// application to make the view's documents and elements in.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "FakeAudioUnit.h"
#include "LooperSupport.h"
#include "ZAUViewProperties.h"
#include "ZElement.h"
#include "ZXMLDocument.h"

namespace tarvo::test {

// Tests fill the tables through AddParameter and Share, and the unit's answers read them back. The
// name answer captures this, so a ViewUnit must stay at one address and outlive any reading of its
// unit.
class ViewUnit {
 public:
  ViewUnit() {
    // Looks the name up when asked, not when registered, so parameters added after construction
    // are found too.
    unit->AnswerProperty(ZAUPROP_PARAMETERNAME, 0, {sizeof(ZAUParameterName), [this](void* d) {
                                                      auto* n = static_cast<ZAUParameterName*>(d);
                                                      auto it = names.find(n->parameterID);
                                                      // The casts give both returns one type, which the
                                                      // lambda's deduced return type requires.
                                                      if (it == names.end()) return (OSStatus)kAudioUnitErr_InvalidParameter;
                                                      // Each read creates a new string that the reader
                                                      // owns and must release.
                                                      n->name = CFStringCreateWithCString(nullptr, it->second.c_str(),
                                                                                          kCFStringEncodingUTF8);
                                                      return (OSStatus)noErr;
                                                    }});
  }

  // A parameter listed in 64004 under the name 64005 gives.
  void AddParameter(AudioUnitParameterID id, const char* name, const AudioUnitParameterInfo& info) {
    unit->SetParameterInfo(id, info);
    ids.push_back(id);
    // Answered again with the whole longer list on each call. A repeated id would be listed twice,
    // while names keeps just its latest name.
    unit->AnswerValue(ZAUPROP_PARAMETERIDS, 0, ids);
    names[id] = name;
  }

  // Elements shared under property ids from 70000 on; a null name stands for a null 64001 entry.
  void Share(const std::vector<std::pair<const char*, boost::shared_ptr<ZElement>>>& shared) {
    std::vector<uint32_t> propertyIds;
    std::vector<std::string> sharedNames;
    std::vector<bool> nulls;
    for (size_t i = 0; i < shared.size(); ++i) {
      // Three elements get 70000, 70001 and 70002, in the order of their names; every call starts
      // again at 70000.
      uint32_t id = 70000 + uint32_t(i);
      propertyIds.push_back(id);
      // A std::string can't hold null, so the flag is what tells a null name from an empty one.
      nulls.push_back(!shared[i].first);
      sharedNames.push_back(shared[i].first ? shared[i].first : "");
      boost::shared_ptr<ZElement> element = shared[i].second;
      unit->AnswerProperty(id, 0, {sizeof(boost::shared_ptr<ZElement>), [element](void* d) {
                                     // Constructs the pointer in place, since assignment would
                                     // first release whatever the buffer's bytes seemed to point
                                     // to. The reader gains a share of ownership and must destroy
                                     // it.
                                     new (d) boost::shared_ptr<ZElement>(element);
                                     return (OSStatus)noErr;
                                   }});
    }
    unit->AnswerValue(ZAUPROP_ELEMENTIDS, 0, propertyIds);
    unit->AnswerProperty(ZAUPROP_ELEMENTNAMES, 0,
                         {uint32_t(shared.size() * sizeof(CFStringRef)), [sharedNames, nulls](void* d) {
                            auto* out = static_cast<CFStringRef*>(d);
                            for (size_t i = 0; i < sharedNames.size(); ++i)
                              out[i] = nulls[i] ? nullptr
                                                : CFStringCreateWithCString(nullptr, sharedNames[i].c_str(),
                                                                            kCFStringEncodingUTF8);
                            return (OSStatus)noErr;
                          }});
  }

  bool WasRead(AudioUnitPropertyID id) const {
    for (const auto& r : unit->reads)
      if (r.first == id) return true;
    return false;
  }

  FakeAudioUnitInstance unit;
  std::vector<uint32_t> ids;
  std::map<AudioUnitParameterID, std::string> names;
};

inline boost::shared_ptr<ZXMLElement> ViewDocumentXML() {
  static const std::string text = "<doctype name=\"V\" class=\"MorwickAUViewDocumentClass\">\n</doctype>\n";
  // Parsed once and kept for the whole run, so all callers get the same element and see each
  // other's changes to it.
  static boost::shared_ptr<ZXMLDocument> document(new ZXMLDocument(text.data(), int(text.size())));
  return document->GetChild(0);
}

// How many messages of the kind the log holds.
inline int Count(const DeliveryLog& log, int32_t what) {
  int n = 0;
  // The comparison binds tighter than += and adds 1 or 0.
  for (const Delivery& d : log) n += d.what == what;
  return n;
}

}  // namespace tarvo::test
