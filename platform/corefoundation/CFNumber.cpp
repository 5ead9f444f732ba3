/*
 * Boxes C numbers and converts them back to a requested type, reporting whether the conversion was
 * exact. Whatever type it was made from, a number holds its value either as a 64-bit integer or as
 * a double, with isFloat telling which, and remembers the original type only for CFNumberGetType.
 * An inexact conversion still stores its nearest, saturated or truncated result, so callers must
 * look at the return value as well as the output.
 */
#include "corefoundation/CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
const __CFBoolean* MakeBoolean(bool value) {
  auto* b = new __CFBoolean;  // never released: it lives as long as the process
  b->value = value;
  return b;
}

bool IsFloatType(CFNumberType type) {
  return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType ||
         type == kCFNumberDoubleType;
}

// The width in bytes of an integer type; 0 for a type that is not one.
size_t IntegerWidth(CFNumberType type) {
  switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return 8;
    case kCFNumberLongType:
      return sizeof(long);
    case kCFNumberCFIndexType:
      return sizeof(CFIndex);
    default:
      return 0;
  }
}

// Copies with memcpy, so the destination need not be aligned. A value too wide for the target
// keeps only its low bytes.
void StoreInteger(int64_t v, size_t width, void* out) {
  switch (width) {
    case 1: { int8_t x = int8_t(v); std::memcpy(out, &x, 1); break; }
    case 2: { int16_t x = int16_t(v); std::memcpy(out, &x, 2); break; }
    case 4: { int32_t x = int32_t(v); std::memcpy(out, &x, 4); break; }
    default: std::memcpy(out, &v, 8); break;
  }
}

// Reads through a signed type of the exact width, so the sign carries over: the byte 0xFF loads as
// -1.
int64_t LoadInteger(const void* in, size_t width) {
  switch (width) {
    case 1: { int8_t x; std::memcpy(&x, in, 1); return x; }
    case 2: { int16_t x; std::memcpy(&x, in, 2); return x; }
    case 4: { int32_t x; std::memcpy(&x, in, 4); return x; }
    default: { int64_t x; std::memcpy(&x, in, 8); return x; }
  }
}

const double kTwoTo63 = 9223372036854775808.0;

// For width 1 the limit is 1 << 7 = 128, which admits -128 to 127. Eight bytes return early
// because the same shift would reach the sign bit of int64_t.
bool FitsWidth(int64_t v, size_t width) {
  if (width >= 8) return true;
  const int64_t limit = int64_t(1) << (width * 8 - 1);
  return v >= -limit && v < limit;
}
}  // namespace

const CFBooleanRef kCFBooleanTrue = MakeBoolean(true);
const CFBooleanRef kCFBooleanFalse = MakeBoolean(false);

// Reads as many bytes from valuePtr as the type calls for, so the two must agree. Returns null for
// a null pointer or a type that is neither a float nor an integer handled above.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
  if (!valuePtr) return nullptr;
  auto* n = new __CFNumber;
  n->type = type;
  if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
    float f;
    std::memcpy(&f, valuePtr, sizeof f);
    n->isFloat = true;
    n->real = f;
  } else if (IsFloatType(type)) {
    std::memcpy(&n->real, valuePtr, sizeof n->real);
    n->isFloat = true;
  } else if (size_t width = IntegerWidth(type)) {
    n->integer = LoadInteger(valuePtr, width);
  } else {
    delete n;
    return nullptr;
  }
  return n;
}

CFNumberType CFNumberGetType(CFNumberRef number) { return number ? number->type : 0; }

Boolean CFNumberIsFloatType(CFNumberRef number) { return number && number->isFloat; }

// False with nothing written means a null argument or an unknown type; false after a write means
// the value was changed on the way.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
  if (!number || !valuePtr) return false;
  if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
    double d = number->isFloat ? number->real : double(number->integer);
    float f = float(d);
    std::memcpy(valuePtr, &f, sizeof f);
    // NaN never equals itself, so it is counted as exact by name. Otherwise widening the float
    // back must give the same double: 0.5 passes, 0.1 does not.
    return std::isnan(d) || double(f) == d;
  }
  if (IsFloatType(type)) {
    double d = number->isFloat ? number->real : double(number->integer);
    std::memcpy(valuePtr, &d, sizeof d);
    // Near 2^63 the double rounds up to 2^63, which no 64-bit integer holds: not exact.
    return number->isFloat || (d < kTwoTo63 && int64_t(d) == number->integer);
  }
  size_t width = IntegerWidth(type);
  if (!width) return false;
  if (number->isFloat) {
    double d = number->real;
    // NaN is handled before the cast to an integer, which would be undefined for it.
    if (std::isnan(d)) {
      StoreInteger(0, width, valuePtr);
      return false;
    }
    // Out of range saturates at the width's limits, found as integers: 2^63 - 1 has no double.
    const double limit = std::ldexp(1.0, int(width * 8 - 1));
    // For one byte the limit is 128 and most is 127: 200.0 stores 127, -200.0 stores -128, and 3.7
    // stores 3. All three return false.
    const int64_t most = width >= 8 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (width * 8 - 1)) - 1;
    double t = std::trunc(d);
    int64_t v = t >= limit ? most : t < -limit ? -most - 1 : int64_t(t);
    StoreInteger(v, width, valuePtr);
    return t == d && d >= -limit && d < limit;
  }
  // Integers wrap here where floats saturate: 300 read as one byte stores 300 - 256 = 44 and
  // returns false.
  StoreInteger(number->integer, width, valuePtr);
  return FitsWidth(number->integer, width);
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return boolean && boolean->value; }
