#include "AUCarbonViewBase.h"

#include <cmath>

#include "audiounit/ComponentParameters.h"

OSStatus AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl) {
  ComponentParameters p = audiounit::MakeParameters(unit, window, parent, location, size, outControl);
  return CallComponent(view, kAudioUnitCarbonViewCreateSelect, &p);
}

OSStatus AudioUnitCarbonViewSetEventListener(AudioUnitCarbonView view, AudioUnitCarbonViewEventListener listener,
                                             void* userData) {
  ComponentParameters p = audiounit::MakeParameters(listener, userData);
  return CallComponent(view, kAudioUnitCarbonViewSetEventListenerSelect, &p);
}

AUCarbonViewBase::AUCarbonViewBase(AudioUnitCarbonView instance, Float32 notificationInterval)
    : mComponentInstance(instance),
      mEditAudioUnit(nullptr),
      mCarbonWindow(nullptr),
      mCarbonPane(nullptr),
      mParameterListener(nullptr),
      mEventListenerProc(nullptr),
      mEventListenerUserData(nullptr),
      mXOffset(0),
      mYOffset(0) {
  AUEventListenerCreate(EventListenerDispatcher, this, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                        notificationInterval, notificationInterval, &mParameterListener);
}

AUCarbonViewBase::~AUCarbonViewBase() {
  if (mCarbonPane) DisposeControl(mCarbonPane);
  if (mParameterListener) AUListenerDispose(mParameterListener);
}

OSStatus AUCarbonViewBase::CreateCarbonView(AudioUnit unit, WindowRef window, ControlRef parent,
                                            const Float32Point& location, const Float32Point& size,
                                            ControlRef& outControl) {
  mEditAudioUnit = unit;
  mCarbonWindow = window;
  Rect bounds;
  bounds.left = (int16_t)location.x;
  bounds.top = (int16_t)location.y;
  bounds.right = (int16_t)(location.x + size.x);
  bounds.bottom = (int16_t)(location.y + size.y);
  ControlRef pane = nullptr;
  OSStatus err = CreateUserPaneControl(nullptr, &bounds, 0, &pane);
  if (err) return err;
  if ((err = EmbedControl(pane, parent))) {
    DisposeControl(pane);
    return err;
  }
  mCarbonPane = pane;
  outControl = pane;
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  if (attributes & kWindowCompositingAttribute) {
    mXOffset = 0;
    mYOffset = 0;
  } else {
    mXOffset = location.x;
    mYOffset = location.y;
  }
  return CreateUI(mXOffset, mYOffset);
}

void AUCarbonViewBase::TellListener(const CAAUParameter& parameter, AudioUnitCarbonViewEventID event,
                                    void* eventParam) {
  if (mEventListenerProc) mEventListenerProc(mEventListenerUserData, mComponentInstance, &parameter, event, eventParam);
  AudioUnitEvent auEvent{};
  auEvent.mArgument.mParameter = parameter;
  if (event == kEventControl_MouseDownInControl)
    auEvent.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
  else if (event == kEventControl_MouseUpInControl)
    auEvent.mEventType = kAudioUnitEvent_EndParameterChangeGesture;
  else
    return;
  AUEventListenerNotify(mParameterListener, this, &auEvent);
}

void AUCarbonViewBase::EventListenerDispatcher(void*, void*, const AudioUnitEvent*, uint64_t,
                                               AudioUnitParameterValue) {
  // The view's controls follow their elements; the listener only sends.
}

ComponentResult AUCarbonViewBase::ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view) {
  if (!view) return paramErr;
  const intptr_t* a = params->params;
  switch (params->what) {
    case kAudioUnitCarbonViewCreateSelect: {
      auto unit = (AudioUnit)a[0];
      auto window = (WindowRef)a[1];
      auto parent = (ControlRef)a[2];
      auto* location = (const Float32Point*)a[3];
      auto* size = (const Float32Point*)a[4];
      auto* outControl = (ControlRef*)a[5];
      if (!unit || !window || !parent || !location || !size || !outControl) return paramErr;
      return view->CreateCarbonView(unit, window, parent, *location, *size, *outControl);
    }
    case kAudioUnitCarbonViewSetEventListenerSelect:
      view->SetEventListener((AudioUnitCarbonViewEventListener)a[0], (void*)a[1]);
      return noErr;
    case kComponentCanDoSelect:
      switch ((int16_t)a[0]) {
        case kComponentOpenSelect: case kComponentCloseSelect: case kComponentCanDoSelect:
        case kComponentVersionSelect:
          return 1;
        default:
          return 0;
      }
    case kComponentVersionSelect:
      return view->GetVersion();
    default:
      return badComponentSelector;
  }
}
