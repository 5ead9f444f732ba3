// Carbon stand-in: basic types and status codes shared by the Carbon families.
#pragma once

#include <cstdint>

typedef int32_t OSStatus;
typedef int16_t OSErr;
typedef int16_t SInt16;
typedef uint32_t OSType;

enum : OSStatus {
  noErr = 0,
  paramErr = -50,
  userCanceledErr = -128,
  eventNotHandledErr = -9874,
  errAENoUserInteraction = -1713,
};

// QuickDraw rectangle, in its own field order.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// QuickDraw point, in its own field order.
struct Point {
  int16_t v;
  int16_t h;
};

// QuickDraw colour.
struct RGBColor {
  uint16_t red, green, blue;  // 0 to 65535
};

// A window of the Window Manager; opaque to everything but the window stand-in.
typedef struct OpaqueWindowPtr* WindowRef;
