// The stand-ins' handles to what they make and dispose of (windows, controls, event handlers,
// component instances, listeners): a handle is a serial number, never the object's address.
// Memory freed by one object is soon given to the next, so an address would let a disposed
// object's handle, or a record kept under it, name whatever is made there later; a serial is
// never given twice, so a handle of something disposed of finds nothing, ever.
//
// The table owns its records and finds each by its handle. A handle is the serial moved up four
// bits into a value of the handle's pointer type: callers compare, store and pass it back, and
// nothing dereferences it. A value that no Add answered (null, a made-up number, a disposed
// object's handle) finds nothing.
//
// Thread rule: none of its own; whoever holds a table guards it as it guards the rest of its state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace corefoundation {

// `Handle` is the opaque pointer type callers hold; `Owner` holds a record (std::unique_ptr or
// std::shared_ptr).
template <typename Handle, typename Owner>
class SerialHandles {
 public:
  typedef typename Owner::element_type Record;

  // Takes the record and answers its handle, which no record had before.
  Handle Add(Owner record) {
    const uint64_t serial = ++last;
    records.emplace(serial, std::move(record));
    return HandleOf(serial);
  }
  // The record of `handle`; null for one not answered by Add or already removed.
  Record* Find(Handle handle) const {
    const Owner* owner = OwnerOf(handle);
    return owner ? owner->get() : nullptr;
  }
  // The owner of the record of `handle` (to share a std::shared_ptr beyond the table's lock).
  const Owner* OwnerOf(Handle handle) const {
    auto found = records.find(SerialOf(handle));
    return found == records.end() ? nullptr : &found->second;
  }
  // Takes the record out; its handle finds nothing from then on. An empty owner for none.
  Owner Remove(Handle handle) {
    auto found = records.find(SerialOf(handle));
    if (found == records.end()) return Owner();
    Owner taken = std::move(found->second);
    records.erase(found);
    return taken;
  }
  bool Contains(Handle handle) const { return records.count(SerialOf(handle)) != 0; }
  size_t Size() const { return records.size(); }
  // Calls `visit(handle, owner)` for every record, oldest first; it must not add or remove.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& entry : records) visit(HandleOf(entry.first), entry.second);
  }

  // The serial a handle carries (0 for null or a value that is no handle); says nothing of
  // whether its record is still there.
  static uint64_t SerialOf(Handle handle) {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(handle);
    return bits & kLowBits ? 0 : uint64_t(bits >> kShift);
  }
  static Handle HandleOf(uint64_t serial) { return reinterpret_cast<Handle>(uintptr_t(serial) << kShift); }

 private:
  static constexpr unsigned kShift = 4;
  static constexpr uintptr_t kLowBits = (uintptr_t(1) << kShift) - 1;

  uint64_t last = 0;  // the serial answered last; the first is 1, so no handle is null
  std::map<uint64_t, Owner> records;
};

}  // namespace corefoundation
