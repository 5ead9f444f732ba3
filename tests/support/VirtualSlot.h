// The slot of a class's table of virtual operations that a pointer to a virtual member function
// names, for the tests that hold a class's slot order: a class whose operations are called
// through its table by code built apart from it (a bay calling its engine, a host its
// application) must keep each operation in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvo {
namespace test {

// The slot index in the class's own (primary) table, counted from the table's first function
// (the two entries of a virtual destructor are slots 0 and 1 of a class that declares it first);
// -1 for a function that is not virtual or sits only in the table of a second base. Under the
// Itanium C++ ABI (GCC and clang on Linux) such a pointer holds 1 plus the byte offset of the
// function's entry in the table, and the adjustment of `this` to the table's part of the object.
template <typename Member>
std::ptrdiff_t VirtualSlotOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t), "a pointer to member is a function and an adjustment");
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1) == 0 || words[1] != 0) return -1;
  return std::ptrdiff_t((words[0] - 1) / sizeof(void*));
}

}  // namespace test
}  // namespace tarvo
