// CommandLineValue: the one rule every host program applies to a value given on its command line
// for a control, an element or a parameter.
//
// - A number is read whole in the C locale ("0.5", "-3", "1e2"); NaN and the infinities are no
//   value for anything and are refused as a bad command line (status 2) before anything runs, and
//   so is a number too large for a double, with or without an exponent. One too small to tell
//   from 0 ("1e-400") is 0, which the programs print as the value taken.
// - A value is then normalised as the plug-in normalises it: a continuous one is brought into its
//   range (a float element into the range it was given; one left at the range every float element
//   starts with, -1 to 1, holds any value a float holds), a discrete one given as a number becomes
//   the nearest item of its list.
// - Whenever the value taken differs from the one given, the program prints the value taken.
// - A value name is taken only as its list spells it. A refusal of a name near one the list holds
//   says how that one is spelt (NearNames::SpeltAs), and takes nothing: "Bb" and "d" are refused,
//   and the line says "A#" and "D".
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <string>
#include <vector>

namespace tarvo {
namespace host {
namespace CommandLineValue {

enum Reading {
  kNumber,     // a finite number
  kNotFinite,  // "nan", "inf", "-infinity", ... or a number beyond the double range
  kNoNumber,   // anything else (a value name, or a mistake)
};

// Reads `text` whole as a number; `number` is set only for kNumber.
Reading Read(const std::string& text, double* number);
// True when the text reads as NaN or an infinity: a value to refuse with status 2.
bool IsNotFinite(const std::string& text);
// Why a text that IsNotFinite is refused, for the line after the value: "NaN and infinities are no
// value", and for a number too large for a double "it is beyond the range of a number (...)".
std::string NotFiniteReason(const std::string& text);
// True when the text is a number too small to tell from 0, which Read gives as 0: the value taken
// differs from the one given and is printed.
bool IsBelowRange(const std::string& text);
// The value brought into minimum .. maximum (a reversed range counts from its smaller end).
double Clamped(double value, double minimum, double maximum);
// A float element's value brought into its range, unless the range is the -1 to 1 every float
// element starts with: an element given no range of its own is not held to that one (the scale
// index lies beyond it on purpose), and keeps the value as given. Either way the element holds a
// float: a value beyond a float's range is taken as the largest float of its sign (3.40282e+38),
// never as an infinity, which the plug-in would refuse and so keep the value it had.
double InElementRange(double value, double minimum, double maximum);
// The item of a list of `count` items (count >= 1) nearest to `value`: rounded, halves away from
// zero, and brought into 0 .. count - 1.
long NearestIndex(double value, long count);
// A number as the programs print it ("%g").
std::string Text(double value);
// The values of a list given by number, for a line that refuses a value given by its name:
// "0 "Left", 1 "Right", 2 "Stereo"" over `names` in index order, each within `quote`.
std::string Numbered(const std::vector<std::string>& names, char quote);
// The command line's way to choose `value` when it is one of `names`: "; SETTING=0 chooses "Left""
// for `setting`; empty when it is none of them.
std::string NumberChosen(const std::vector<std::string>& names, const std::string& value, const std::string& setting,
                         char quote);
// What a scale index takes, for a line that refuses a scale given by its name: "the number of a
// scale, 0 "Chromatic", 1 "Major", ..." over `scales` in the order of their numbers, each name
// within `quote`, and when `value` is one of them "; SETTING=2 chooses "Minor"" for `setting`,
// the command line's way to choose it.
std::string ScaleNumbers(const std::vector<std::string>& scales, const std::string& value, const std::string& setting,
                         char quote);

}  // namespace CommandLineValue
}  // namespace host
}  // namespace tarvo
