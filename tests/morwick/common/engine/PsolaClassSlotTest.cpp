// The engine's virtual operations keep their slots: the bay calls the engine through its table, and
// the order is part of the engine's interface. CorrectionRatio once moved from slot 27 to 24,
// declared before AnalyzePitch, and nothing noticed for many rounds.
#include <cstddef>

#include <gtest/gtest.h>

#include "PsolaClass.h"
#include "VirtualSlot.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::VirtualSlotOf;

// The protected operations, named from a class of the engine's own.
struct SlotProbe : PsolaClass {
  // A pointer to a protected member may only be formed through the derived class, so this names
  // SlotProbe and not PsolaClass. The probe overrides nothing, so the slot it reads is the
  // engine's own.
  static std::ptrdiff_t AnalyzePitchSlot() { return VirtualSlotOf(&SlotProbe::AnalyzePitch); }
  static std::ptrdiff_t SynthesizeStereoSlot() { return VirtualSlotOf(&SlotProbe::SynthesizeStereo); }
  static std::ptrdiff_t SynthesizeMonoSlot() { return VirtualSlotOf(&SlotProbe::SynthesizeMono); }
};

// Slots count from zero. Under the Itanium C++ ABI a virtual destructor takes two entries, the
// complete and the deleting one; declared first, it fills 0 and 1, which puts Process at 2.
TEST(PsolaClassSlots, EveryVirtualOperationHasItsSlotAfterTheTwoOfTheDestructor) {
  const struct {
    // Used only in the failure message, to tell which row broke.
    const char* operation;
    std::ptrdiff_t slot;
    // Written out by hand, not derived from the row's position, so a change of declaration order
    // shows up as a mismatch. With CorrectionRatio declared before AnalyzePitch, it would read 24
    // and push AnalyzePitch, SynthesizeStereo and SynthesizeMono to 25, 26 and 27: four rows fail.
    std::ptrdiff_t expected;
  } rows[] = {
      {"Process", VirtualSlotOf(&PsolaClass::Process), 2},
      {"ProcessStereo", VirtualSlotOf(&PsolaClass::ProcessStereo), 3},
      {"ProcessMono", VirtualSlotOf(&PsolaClass::ProcessMono), 4},
      {"SetPitchShift", VirtualSlotOf(&PsolaClass::SetPitchShift), 5},
      {"SetFormantShift", VirtualSlotOf(&PsolaClass::SetFormantShift), 6},
      {"SetReferencePitch", VirtualSlotOf(&PsolaClass::SetReferencePitch), 7},
      {"SetScale", VirtualSlotOf(&PsolaClass::SetScale), 8},
      {"SetIgnoredNotes", VirtualSlotOf(&PsolaClass::SetIgnoredNotes), 9},
      {"SetCorrectionTime", VirtualSlotOf(&PsolaClass::SetCorrectionTime), 10},
      {"SetPitchRange", VirtualSlotOf(&PsolaClass::SetPitchRange), 11},
      {"SetCorrectionEnabled", VirtualSlotOf(&PsolaClass::SetCorrectionEnabled), 12},
      {"SetReferenceChannel", VirtualSlotOf(&PsolaClass::SetReferenceChannel), 13},
      {"SetTransposeEnabled", VirtualSlotOf(&PsolaClass::SetTransposeEnabled), 14},
      {"GetCorrectionCents", VirtualSlotOf(&PsolaClass::GetCorrectionCents), 15},
      {"GetInputPitch", VirtualSlotOf(&PsolaClass::GetInputPitch), 16},
      {"GetOutputPitch", VirtualSlotOf(&PsolaClass::GetOutputPitch), 17},
      {"GetLatency", VirtualSlotOf(&PsolaClass::GetLatency), 18},
      {"SetSampleRateAndBlockSize", VirtualSlotOf(&PsolaClass::SetSampleRateAndBlockSize), 19},
      {"Reset", VirtualSlotOf(&PsolaClass::Reset), 20},
      {"SetSampleRate", VirtualSlotOf(&PsolaClass::SetSampleRate), 21},
      {"SetBlockSize", VirtualSlotOf(&PsolaClass::SetBlockSize), 22},
      {"Allocate", VirtualSlotOf(&PsolaClass::Allocate), 23},
      {"AnalyzePitch", SlotProbe::AnalyzePitchSlot(), 24},
      {"SynthesizeStereo", SlotProbe::SynthesizeStereoSlot(), 25},
      {"SynthesizeMono", SlotProbe::SynthesizeMonoSlot(), 26},
      {"CorrectionRatio", VirtualSlotOf(&PsolaClass::CorrectionRatio), 27},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every shifted
  // operation and shows where the shift begins.
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
