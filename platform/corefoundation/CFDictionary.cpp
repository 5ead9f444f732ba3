/*
 * Implements the dictionary as a vector of key and value pairs searched from the front, so a
 * lookup costs time in proportion to the count and entries stay in insertion order. Ownership and
 * key comparison go through the callbacks stored in each dictionary: insertion retains, removal
 * and destruction release. A missing callback means the raw pointer is stored, dropped or compared
 * as it is.
 */
#include "corefoundation/CFDictionary.h"

namespace {
const void* RetainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
const void* CopyString(CFAllocatorRef, const void* value) {
  return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
}

bool KeysEqual(CFDictionaryRef dict, const void* a, const void* b) {
  return dict->keyCallBacks.equal ? dict->keyCallBacks.equal(a, b) : a == b;
}

// Returns the first match, or -1. Insertion checks here before appending, which keeps keys unique
// under the dictionary's own notion of equality.
long IndexOf(CFDictionaryRef dict, const void* key) {
  for (size_t i = 0; i < dict->entries.size(); ++i)
    if (KeysEqual(dict, dict->entries[i].first, key)) return long(i);
  return -1;
}
}  // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainValue, ReleaseValue, nullptr, CFEqual,
                                                                nullptr};
// Unlike the retaining set above, this one stores a copy of each key, so a caller that later
// changes its mutable string does not alter the stored key.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0, CopyString, ReleaseValue, nullptr, CFEqual,
                                                                      nullptr};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainValue, ReleaseValue, nullptr, CFEqual};

__CFDictionary::~__CFDictionary() {
  for (auto& entry : entries) {
    if (keyCallBacks.release) keyCallBacks.release(nullptr, entry.first);
    if (valueCallBacks.release) valueCallBacks.release(nullptr, entry.second);
  }
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  auto* d = new __CFDictionary;
  if (keyCallBacks) d->keyCallBacks = *keyCallBacks;
  if (valueCallBacks) d->valueCallBacks = *valueCallBacks;
  // Capacity is only a hint for the first allocation; the vector still grows past it.
  if (capacity > 0) d->entries.reserve(size_t(capacity));
  return d;
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
  if (!dict) return;
  // The new value is retained before the old one is released, so setting a key to the object it
  // already holds cannot free that object in between.
  const void* v = dict->valueCallBacks.retain ? dict->valueCallBacks.retain(nullptr, value) : value;
  long i = IndexOf(dict, key);
  // Replacing a value keeps the stored key and its position; the key passed in is neither retained
  // nor copied.
  if (i >= 0) {
    if (dict->valueCallBacks.release) dict->valueCallBacks.release(nullptr, dict->entries[size_t(i)].second);
    dict->entries[size_t(i)].second = v;
    return;
  }
  const void* k = dict->keyCallBacks.retain ? dict->keyCallBacks.retain(nullptr, key) : key;
  dict->entries.emplace_back(k, v);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key) {
  if (!dict) return;
  long i = IndexOf(dict, key);
  if (i < 0) return;
  // The pair is copied out and erased first, so code run by the release callbacks no longer finds
  // the entry.
  auto entry = dict->entries[size_t(i)];
  dict->entries.erase(dict->entries.begin() + i);
  if (dict->keyCallBacks.release) dict->keyCallBacks.release(nullptr, entry.first);
  if (dict->valueCallBacks.release) dict->valueCallBacks.release(nullptr, entry.second);
}

// The result is borrowed: no reference is added for the caller. Null can also be a stored value,
// which CFDictionaryContainsKey tells apart from a missing key.
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key) {
  if (!dict) return nullptr;
  long i = IndexOf(dict, key);
  return i < 0 ? nullptr : dict->entries[size_t(i)].second;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key) { return dict && IndexOf(dict, key) >= 0; }

CFIndex CFDictionaryGetCount(CFDictionaryRef dict) { return dict ? CFIndex(dict->entries.size()) : 0; }

// Either array may be null to skip it; the other needs room for CFDictionaryGetCount entries.
// Index i in both arrays belongs to the same entry, and nothing is retained.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values) {
  if (!dict) return;
  for (size_t i = 0; i < dict->entries.size(); ++i) {
    if (keys) keys[i] = dict->entries[i].first;
    if (values) values[i] = dict->entries[i].second;
  }
}
