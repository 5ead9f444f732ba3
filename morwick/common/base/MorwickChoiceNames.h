// MorwickChoiceNames: the value names of the engine's two discrete settings that no host control
// carries, in the order of their indices: "intonation" (the editor's "Tuning") and "pitchReference"
// (its "Reference"). The settings chunk stores their indices alone; the engine's bay lists the names,
// and cantorel-host names them to a user who gives one of these settings by name.
//
// Thread rule: constants; any thread.
#pragma once

namespace tarvo {

constexpr int kMorwickIntonations = 10;
constexpr const char* kMorwickIntonationNames[kMorwickIntonations] = {
    "Equal", "Classic Just", "Harmonic", "Indian Raga", "Arabic", "Bali/Java", "Tibetan", "Carlos Alpha", "Pythagorean",
    "Mean"};

constexpr int kMorwickReferences = 3;
constexpr const char* kMorwickReferenceNames[kMorwickReferences] = {"Left", "Right", "Stereo"};

}  // namespace tarvo
