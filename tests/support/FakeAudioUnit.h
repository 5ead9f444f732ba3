// A scriptable Audio Unit for tests: properties are answered from a table of sizes and read
// functions, parameters from a value table with their infos; every parameter set is logged.
//
//   FakeAudioUnitInstance unit;               // registered, opened, closed at the end
//   unit->SetParameterInfo(7, info);          // ParameterInfo for element 7
//   unit->AnswerValue(64004, 0, std::vector<uint32_t>{7});
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AUComponentBase.h"
#include "audiounit/AudioUnitUtilities.h"

namespace tarvo::test {

class FakeAudioUnit : public AUComponentBase {
 public:
  struct Property {
    uint32_t size;
    std::function<OSStatus(void* data)> read;  // fills `size` bytes; the buffer carries any input
    OSStatus infoError = noErr;                // answered by the size query when not noErr
  };

  explicit FakeAudioUnit(AudioUnit instance) : AUComponentBase(instance) {}

  static ComponentResult Entry(ComponentParameters* params, Handle storage) {
    return AUComponentBase::Dispatch<FakeAudioUnit>(params, storage);
  }

  void AnswerProperty(AudioUnitPropertyID id, AudioUnitElement element, Property p) {
    properties[{id, element}] = std::move(p);
  }
  // A property holding a copy of the bytes of `value`.
  template <typename T>
  void AnswerValue(AudioUnitPropertyID id, AudioUnitElement element, const T& value) {
    AnswerProperty(id, element, Property{(uint32_t)sizeof(T), [value](void* d) {
                                           std::memcpy(d, &value, sizeof(T));
                                           return noErr;
                                         }});
  }
  template <typename T>
  void AnswerValue(AudioUnitPropertyID id, AudioUnitElement element, const std::vector<T>& values) {
    AnswerProperty(id, element, Property{(uint32_t)(values.size() * sizeof(T)), [values](void* d) {
                                           if (!values.empty()) std::memcpy(d, values.data(), values.size() * sizeof(T));
                                           return noErr;
                                         }});
  }
  void RemoveProperty(AudioUnitPropertyID id, AudioUnitElement element) { properties.erase({id, element}); }

  void SetParameterInfo(AudioUnitParameterID id, const AudioUnitParameterInfo& info) {
    AnswerValue(kAudioUnitProperty_ParameterInfo, id, info);
    if (!values.count(id)) values[id] = info.defaultValue;
  }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element, uint32_t& size,
                           Boolean& writable) override {
    auto it = properties.find({id, element});
    if (it == properties.end()) return kAudioUnitErr_InvalidProperty;
    if (it->second.infoError) return it->second.infoError;
    size = it->second.size;
    writable = false;
    return noErr;
  }
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element, void* data) override {
    reads.push_back({id, element});
    return properties.at({id, element}).read(data);
  }
  OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                        AudioUnitParameterValue& value) override {
    auto it = values.find(id);
    if (it == values.end()) return kAudioUnitErr_InvalidParameter;
    value = it->second;
    return noErr;
  }
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue value,
                        uint32_t) override {
    if (!values.count(id)) return kAudioUnitErr_InvalidParameter;
    values[id] = value;
    sets.push_back({id, value});
    return noErr;
  }

  std::map<std::pair<AudioUnitPropertyID, AudioUnitElement>, Property> properties;
  std::map<AudioUnitParameterID, AudioUnitParameterValue> values;
  std::vector<std::pair<AudioUnitParameterID, AudioUnitParameterValue>> sets;
  std::vector<std::pair<AudioUnitPropertyID, AudioUnitElement>> reads;  // reads that reached the table
};

// One registered, opened fake unit; closed (and its component unregistered) at the end.
class FakeAudioUnitInstance {
 public:
  FakeAudioUnitInstance() {
    ComponentDescription d{'aufx', 'fake', 'Test', 0, 0};
    component = RegisterComponent(&d, &FakeAudioUnit::Entry, "fake unit");
    OpenAComponent(component, &instance);
  }
  ~FakeAudioUnitInstance() {
    if (instance) CloseComponent(instance);
    UnregisterComponent(component);
  }
  FakeAudioUnitInstance(const FakeAudioUnitInstance&) = delete;
  FakeAudioUnitInstance& operator=(const FakeAudioUnitInstance&) = delete;

  FakeAudioUnit* operator->() const { return (FakeAudioUnit*)GetComponentInstanceStorage(instance); }
  AudioUnit get() const { return instance; }

 private:
  Component component = nullptr;
  AudioUnit instance = nullptr;
};

// A parameter info record with a C name.
inline AudioUnitParameterInfo MakeParameterInfo(const char* name, uint32_t unit, float min, float max, float def) {
  AudioUnitParameterInfo info{};
  std::strncpy(info.name, name, sizeof info.name - 1);
  info.unit = unit;
  info.minValue = min;
  info.maxValue = max;
  info.defaultValue = def;
  info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
  return info;
}

}  // namespace tarvo::test
