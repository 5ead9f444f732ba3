/*
 * Holds both ends of a Carbon view's calls. The host functions pack their arguments into a
 * parameter block, and ComponentEntryDispatch unpacks them by position and calls the view.
 * Creating a view embeds a user pane in the host's parent control, works out the content offset
 * and leaves the content to CreateUI. Afterwards TellListener reports control events to the host's
 * callback, and mouse-down and mouse-up also as parameter gestures.
 */
#include "AUCarbonViewBase.h"

#include <algorithm>
#include <cmath>

#include "audiounit/ComponentParameters.h"

namespace {
// A host's coordinate in pixels as a window coordinate: truncated toward zero, limited to the
// 16-bit range of window coordinates, NaN as 0. The host's numbers are checked before they are
// converted.
int16_t WindowCoordinate(double value) {
  // Comparisons with NaN are false, so without this test the limits below would turn it into
  // 32767.
  if (std::isnan(value)) return 0;
  // Limited before the cast, since converting an out-of-range double to int16_t is undefined. -3.7
  // gives -3 and 40000 gives 32767.
  return int16_t(std::trunc(std::max(-32768.0, std::min(32767.0, value))));
}
}  // namespace

OSStatus AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl) {
  // The order must match a[0] to a[5] in the create case of ComponentEntryDispatch; nothing checks
  // the types in between.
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
  // Tied to the run loop of the constructing thread, so the view must be constructed on the thread
  // that runs the window's events.
  AUEventListenerCreate(EventListenerDispatcher, this, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                        notificationInterval, notificationInterval, &mParameterListener);
}

AUCarbonViewBase::~AUCarbonViewBase() {
  // Set only once embedding succeeded, so a creation that failed earlier leaves nothing to dispose
  // of here.
  if (mCarbonPane) DisposeControl(mCarbonPane);
  if (mParameterListener) AUListenerDispose(mParameterListener);
}

OSStatus AUCarbonViewBase::CreateCarbonView(AudioUnit unit, WindowRef window, ControlRef parent,
                                            const Float32Point& location, const Float32Point& size,
                                            ControlRef& outControl) {
  mEditAudioUnit = unit;
  mCarbonWindow = window;
  Rect bounds;
  bounds.left = WindowCoordinate(location.x);
  bounds.top = WindowCoordinate(location.y);
  // Adds first and truncates once, so fractions count together: 10.6 + 20.6 ends at 31, where
  // truncating each would give 30. The sum is made in double to avoid Float32 rounding.
  bounds.right = WindowCoordinate(double(location.x) + size.x);
  bounds.bottom = WindowCoordinate(double(location.y) + size.y);
  ControlRef pane = nullptr;
  OSStatus err = CreateUserPaneControl(nullptr, &bounds, 0, &pane);
  if (err) return err;
  if ((err = EmbedControl(pane, parent))) {
    // mCarbonPane is not set yet, so the destructor would not dispose of this pane.
    DisposeControl(pane);
    return err;
  }
  // Stored before CreateUI so that an override can reach it through GetCarbonPane. If CreateUI
  // fails, the pane stays stored and the destructor disposes of it.
  mCarbonPane = pane;
  outControl = pane;
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  // Controls in a compositing window are placed relative to their parent, so content starts at 0,
  // 0. Otherwise coordinates are the window's, and content has to be moved to the pane's location.
  if (attributes & kWindowCompositingAttribute) {
    mXOffset = 0;
    mYOffset = 0;
  } else {
    // Keeps the fraction that the pane's bounds drop: at x = 10.5 the pane starts at 10 and the
    // offset is 10.5.
    mXOffset = location.x;
    mYOffset = location.y;
  }
  return CreateUI(mXOffset, mYOffset);
}

void AUCarbonViewBase::TellListener(const CAAUParameter& parameter, AudioUnitCarbonViewEventID event,
                                    void* eventParam) {
  // The host's callback comes first and hears every event; only the two mouse events go on to the
  // gesture notification below.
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

// Open and close have no case here and would get badComponentSelector, so the component's entry
// has to deal with them before passing calls on.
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
      // All six are tested because location, size and outControl are dereferenced in the call
      // below.
      if (!unit || !window || !parent || !location || !size || !outControl) return paramErr;
      return view->CreateCarbonView(unit, window, parent, *location, *size, *outControl);
    }
    case kAudioUnitCarbonViewSetEventListenerSelect:
      // A null listener switches the callback off, as TellListener tests for it.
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
