// MorwickScales: the product's built-in scales, in the order of their numbers. A scale is chosen
// by its number, the scale index the settings chunk stores as "currentScaleIndex": the built-in
// scales come first, then the custom scales the user kept, in the order of "CustomScaleNames".
// The engine's bay lists them; cantorel-host names them to a user who gives a scale by its name.
//
// Thread rule: constants; any thread.
#pragma once

namespace tarvo {

constexpr int kMorwickBuiltInScales = 4;
constexpr const char* kMorwickBuiltInScaleNames[kMorwickBuiltInScales] = {"Chromatic", "Major", "Minor", "Blues"};

}  // namespace tarvo
