// ZClassRegistry: builds objects from XML by the class name the XML gives. Each application owns
// one, made by its constructor, which at once has it register the framework's classes
// (RegisterFrameworkClasses); the product then registers its own on the same registry. Two
// applications in one process know only their own registrations.
//
// Defaults. A layer may offer a class for a name that the application may fill itself (the
// window manager, the paste-data manager, the menus, the toolbar): the default is used the first
// time the name is made with nothing registered under it, and is registered then.
//
// Thread rule: registrations in the application's constructor and right after it; Create on the
// thread that reads the application's XML. No lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <string>

#include "ZCreator.h"

namespace tarvo {

class ZApp;
class ZObject;
class ZXMLElement;

class ZClassRegistry {
 public:
  explicit ZClassRegistry(ZApp* owner);
  // Deletes every creator.
  ~ZClassRegistry();
  ZClassRegistry(const ZClassRegistry&) = delete;
  ZClassRegistry& operator=(const ZClassRegistry&) = delete;

  // Takes ownership of `creator` and keeps it under `className`. A name already registered keeps
  // its first creator; the one offered is deleted. Nothing is reported either way.
  void Register(const char* className, ZCreator* creator);
  // A new object of the class registered as exactly `className`, made from `xml` (the element that
  // names the class). Raises ZException -1 for a name
  // without a creator; the class's own exceptions pass unchanged.
  boost::shared_ptr<ZObject> Create(const char* className, boost::shared_ptr<ZXMLElement> xml);
  // Registers the framework's classes, one new ZStandardCreator<T>(owner) each, in this order:
  //   ZWindowClass, ZCarbonPaneClass, ZPluginWindowClass, ZPluginLogoViewClass,
  //   ZPluginBackgroundClass, ZViewClass, DrawImageClass, ZBevelViewClass, ZBoxClass,
  //   ZStringViewClass, ZWorkAreaBackgroundClass, ZGraphAreaBackgroundClass, ZArcKnobClass,
  //   ZBitmapButtonClass, ZLabelButtonClass, ZRadioButtonGroupClass, ZFloatEditClass,
  //   ZMetalButtonClass, ZMetalDividerViewClass, ZMetalPopupMenuClass, ZMetalSliderClass,
  //   ZMeterClass, ZMidiBWKeysView, ZNyquistZoomScrollViewClass, ZAudioDocumentClass,
  //   ZSimpleTabClass, ZSimpleTabMgrClass, LeftRightSpanScaleClass, VertScaleClass,
  //   HorizTicksClass, ZElementClass, ZSignalBayClass, ZElementBayClass, ZThruBayClass,
  //   ZMeterBayClass, ZAudioBlend.
  // Two names carry no "Class" suffix, and XML must use them so. The layers also offer their
  // defaults (the window manager, the paste-data manager). Called once, by the application's
  // constructor. The registry is core, below the classes it registers: the operation is defined
  // with the framework's table of classes, at its top, and calls each layer's own registration.
  void RegisterFrameworkClasses();
  // Takes ownership of `creator` as the default for `className` (see above). A name that has a
  // default keeps its first one; the one offered is deleted.
  void RegisterDefault(const char* className, ZCreator* creator);

  // True for a name registered; a default counts once it has been used.
  bool IsRegistered(const char* className) const;
  int Count() const { return static_cast<int>(creators.size()); }
  ZApp* GetOwner() const { return owner; }

 private:
  std::map<std::string, std::unique_ptr<ZCreator>> creators;
  std::map<std::string, std::unique_ptr<ZCreator>> defaults;  // names nothing is registered under yet
  ZApp* owner;  // not owned; handed to the framework creators
};

}  // namespace tarvo
