// The test Audio Unit that the Audio Unit view edits: a processing application of the product
// built from the product's processing resource, whose published elements are the unit's
// parameters (parameter i is published element i) and which shares the elements the editor edits
// or polls directly. It answers the view's custom properties (ZAUViewProperties.h) and counts the
// PresetChanged calls it hears (property kPresetChangeCount).
//
// Thread rule: the host's main thread, which opens the unit, calls it and runs its timer.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "AUComponentBase.h"
#include "ZAUViewProperties.h"

namespace tarvo {

class ZElement;
class ZPlugin;

class CantorelAUUnit : public AUComponentBase, public ZAUPresetTarget {
 public:
  // The count of PresetChanged calls heard, a 32-bit integer.
  enum : AudioUnitPropertyID { kPresetChangeCount = 64100 };
  // The property holding shared element i is kSharedElementBase + i.
  enum : AudioUnitPropertyID { kSharedElementBase = 65000 };

  // Starts the processing application; a start that fails leaves the unit without one, answering
  // no parameter and no custom property.
  explicit CantorelAUUnit(AudioUnit instance);
  ~CantorelAUUnit() override;

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           uint32_t& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData) override;
  OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                        AudioUnitParameterValue& outValue) override;
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                        AudioUnitParameterValue value, uint32_t bufferOffset) override;

  // Counts the call and tells the parameter listeners that every parameter may have changed.
  void PresetChanged() override;

  static ComponentResult Entry(ComponentParameters* params, Handle storage);

 private:
  boost::shared_ptr<ZElement> Parameter(AudioUnitParameterID id) const;
  bool FillParameterInfo(AudioUnitParameterID id, AudioUnitParameterInfo& info);

  std::unique_ptr<ZPlugin> app;
  std::vector<std::string> sharedNames;              // of the elements found
  std::vector<boost::shared_ptr<ZElement>> shared;   // in the order of sharedNames
  std::vector<CFStringRef> parameterNames;           // owned; the infos' CFString names
  uint32_t presetChanges;
};

}  // namespace tarvo
