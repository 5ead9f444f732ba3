// The base of a Carbon view component of an Audio Unit: the view selectors of the component
// entry, the user pane the view makes in the host's window, the offset at which the view's
// content goes, the view's Audio Unit event listener and the host's listener callback.
//
// Thread rule: the host's main thread, which opens the view and runs the window's events.
#pragma once

#include "CAAUParameter.h"
#include "audiounit/AudioUnitUtilities.h"
#include "carbon/CarbonEvents.h"
#include "carbon/MacWindows.h"

enum : int16_t {
  kAudioUnitCarbonViewCreateSelect = 0x301,
  kAudioUnitCarbonViewSetEventListenerSelect = 0x302,
};

typedef int32_t AudioUnitCarbonViewEventID;
enum : AudioUnitCarbonViewEventID {
  kEventControl_MouseDownInControl = 0,
  kEventControl_MouseUpInControl = 1,
};

struct Float32Point {
  Float32 x;
  Float32 y;
};

typedef void (*AudioUnitCarbonViewEventListener)(void* inUserData, AudioUnitCarbonView inView,
                                                 const AudioUnitParameter* inParameter,
                                                 AudioUnitCarbonViewEventID inEvent, const void* inEventParam);

// The two view calls as a host makes them.
OSStatus AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl);
OSStatus AudioUnitCarbonViewSetEventListener(AudioUnitCarbonView view, AudioUnitCarbonViewEventListener listener,
                                             void* userData);

class AUCarbonViewBase {
 public:
  // Creates the view's event listener on the current run loop with the interval.
  explicit AUCarbonViewBase(AudioUnitCarbonView instance, Float32 notificationInterval = 0.1f);
  // Disposes of the user pane (when the host window still holds it) and the event listener.
  virtual ~AUCarbonViewBase();
  AUCarbonViewBase(const AUCarbonViewBase&) = delete;
  AUCarbonViewBase& operator=(const AUCarbonViewBase&) = delete;

  virtual int GetVersion() { return 1; }
  virtual void PostConstructor() {}
  virtual void PreDestructor() {}
  // Makes the user pane at the location in the parent control, sets the offset (0, 0 in a
  // compositing window, else the location), hands the pane out and answers CreateUI.
  virtual OSStatus CreateCarbonView(AudioUnit unit, WindowRef window, ControlRef parent, const Float32Point& location,
                                    const Float32Point& size, ControlRef& outControl);
  virtual OSStatus CreateUI(Float32 xOffset, Float32 yOffset) { return noErr; }
  // Focus and scrolling of the pane are the host window's; nothing is handled here.
  virtual bool HandleEvent(EventHandlerCallRef next, EventRef event) { return false; }
  virtual void RespondToEventTimer(EventLoopTimerRef timer) {}

  void SetEventListener(AudioUnitCarbonViewEventListener listener, void* userData) {
    mEventListenerProc = listener;
    mEventListenerUserData = userData;
  }
  // The host's listener (when set) hears the event; a mouse-down or mouse-up also goes out as a
  // begin or end gesture through the view's event listener, sent by this view.
  void TellListener(const CAAUParameter& parameter, AudioUnitCarbonViewEventID event, void* eventParam);

  // The view selectors, the can-do and the version; badComponentSelector for any other.
  static ComponentResult ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view);

  AudioUnitCarbonView GetComponentInstance() const { return mComponentInstance; }
  AudioUnit GetEditAudioUnit() const { return mEditAudioUnit; }
  WindowRef GetCarbonWindow() const { return mCarbonWindow; }
  ControlRef GetCarbonPane() const { return mCarbonPane; }
  AUEventListenerRef GetParameterListener() const { return mParameterListener; }
  Float32 GetXOffset() const { return mXOffset; }
  Float32 GetYOffset() const { return mYOffset; }

 protected:
  AudioUnitCarbonView mComponentInstance;
  AudioUnit mEditAudioUnit;
  WindowRef mCarbonWindow;
  ControlRef mCarbonPane;
  AUEventListenerRef mParameterListener;
  AudioUnitCarbonViewEventListener mEventListenerProc;
  void* mEventListenerUserData;
  Float32 mXOffset;
  Float32 mYOffset;

 private:
  static void EventListenerDispatcher(void* refCon, void* object, const AudioUnitEvent* event, uint64_t hostTime,
                                      AudioUnitParameterValue value);
};
