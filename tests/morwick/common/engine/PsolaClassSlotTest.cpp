// The engine's virtual operations keep their slots: the bay calls the engine through its table, and
// the order is part of the engine's interface. CorrectionRatio once moved from slot 27 to 24,
// declared before AnalyzePitch, and nothing noticed for many rounds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "PsolaClass.h"

namespace {

using tarvo::PsolaClass;

// The slot a pointer to a virtual member function names. Under the Itanium C++ ABI (GCC and clang
// on Linux) such a pointer holds 1 plus the byte offset of the function's entry in the table.
template <typename Member>
std::ptrdiff_t SlotOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t), "a pointer to member is a function and an adjustment");
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1) == 0) return -1;  // not virtual
  return std::ptrdiff_t((words[0] - 1) / sizeof(void*));
}

// The protected operations, named from a class of the engine's own.
struct SlotProbe : PsolaClass {
  static std::ptrdiff_t AnalyzePitchSlot() { return SlotOf(&SlotProbe::AnalyzePitch); }
  static std::ptrdiff_t SynthesizeStereoSlot() { return SlotOf(&SlotProbe::SynthesizeStereo); }
  static std::ptrdiff_t SynthesizeMonoSlot() { return SlotOf(&SlotProbe::SynthesizeMono); }
};

TEST(PsolaClassSlots, EveryVirtualOperationHasItsSlotAfterTheTwoOfTheDestructor) {
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  } rows[] = {
      {"Process", SlotOf(&PsolaClass::Process), 2},
      {"ProcessStereo", SlotOf(&PsolaClass::ProcessStereo), 3},
      {"ProcessMono", SlotOf(&PsolaClass::ProcessMono), 4},
      {"SetPitchShift", SlotOf(&PsolaClass::SetPitchShift), 5},
      {"SetFormantShift", SlotOf(&PsolaClass::SetFormantShift), 6},
      {"SetReferencePitch", SlotOf(&PsolaClass::SetReferencePitch), 7},
      {"SetScale", SlotOf(&PsolaClass::SetScale), 8},
      {"SetIgnoredNotes", SlotOf(&PsolaClass::SetIgnoredNotes), 9},
      {"SetCorrectionTime", SlotOf(&PsolaClass::SetCorrectionTime), 10},
      {"SetPitchRange", SlotOf(&PsolaClass::SetPitchRange), 11},
      {"SetCorrectionEnabled", SlotOf(&PsolaClass::SetCorrectionEnabled), 12},
      {"SetReferenceChannel", SlotOf(&PsolaClass::SetReferenceChannel), 13},
      {"SetTransposeEnabled", SlotOf(&PsolaClass::SetTransposeEnabled), 14},
      {"GetCorrectionCents", SlotOf(&PsolaClass::GetCorrectionCents), 15},
      {"GetInputPitch", SlotOf(&PsolaClass::GetInputPitch), 16},
      {"GetOutputPitch", SlotOf(&PsolaClass::GetOutputPitch), 17},
      {"GetLatency", SlotOf(&PsolaClass::GetLatency), 18},
      {"SetSampleRateAndBlockSize", SlotOf(&PsolaClass::SetSampleRateAndBlockSize), 19},
      {"Reset", SlotOf(&PsolaClass::Reset), 20},
      {"SetSampleRate", SlotOf(&PsolaClass::SetSampleRate), 21},
      {"SetBlockSize", SlotOf(&PsolaClass::SetBlockSize), 22},
      {"Allocate", SlotOf(&PsolaClass::Allocate), 23},
      {"AnalyzePitch", SlotProbe::AnalyzePitchSlot(), 24},
      {"SynthesizeStereo", SlotProbe::SynthesizeStereoSlot(), 25},
      {"SynthesizeMono", SlotProbe::SynthesizeMonoSlot(), 26},
      {"CorrectionRatio", SlotOf(&PsolaClass::CorrectionRatio), 27},
  };
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
