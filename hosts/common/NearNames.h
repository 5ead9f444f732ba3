// NearNames: the names a user most likely meant when a name or a value name given on a command
// line names nothing, so that the refusal can say how it is spelt. cantorel-host, bayrender and
// cantorel-auhost refuse a near name through these: a type ("pmrt"), a control or parameter, an
// element, and a value of a list ("Male" for "Male (D2 - B4)", "d" and "Bb" for a key).
//
// The rules, in the order SpeltAs tries them; the first that finds the item meant says it:
//
// | rule                 | given, list       | the refusal adds                    | why                          |
// |----------------------|-------------------|-------------------------------------|------------------------------|
// | another case         | "d", "pmrt"       | "d" is spelt "D"                    | a list is matched exactly    |
// | a flat               | "Bb", keys        | "Bb" is "A#": ... never by a flat   | keys are named by sharps     |
// | a letter's own sharp | "E#", keys        | "E#" is "F": ... E and B have none  | no key is spelt E# or B#     |
// | H for B              | "H", keys         | "H" is "B": ... from A to G ...     | H names B in some countries  |
// | the music sharp sign | "C\u266f", keys   | "C\u266f" is spelt "C#"             | the lists spell it "#"       |
// | nearest by edits     | "Male", ranges    | "Male" is spelt "Male (D2 - B4)"    | a slip, or a name's words    |
// |                      | "detun", elements | "detun" is spelt "detune"           | without their parentheses    |
//
// A note rule applies only where the list names notes by their sharps (it holds "A#"), and only
// when the list holds the note meant. Nearest by edits: two names are compared by their letters
// and digits alone, without case ("Pitch Correction Time" and "pitchCorrectionTime" are one folded
// name), a name also by its words before a parenthesis ("Male (D2 - B4)" as "Male"), and then by
// the letters and digits one has to leave out, add or change to make one of the other (edits). A
// name is near the one given when the edits are at most a quarter of the given name's letters and
// digits, though one edit always is, and never all of them (kNearShare): "Pitch Correction Time" is near
// "Pitch Correcton Time" (one edit) and "ky" near "key", while "foo" is near no name of these
// programs, nor "X" near the key "A".
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvo {
namespace host {
namespace NearNames {

// The share of a given name's letters and digits that may be edits away from a near name: a
// quarter, so that a slip or two in a long name is forgiven and a different short word is not.
constexpr size_t kNearShare = 4;

// The letters and digits of `name`, in lower case.
std::string Folded(const std::string& name);
// The edits between the folded forms of `a` and `b`.
size_t Edits(const std::string& a, const std::string& b);
// The groups of `forms` (each the forms of one name) at the fewest edits from `given` by any of
// their forms, and near it: their indexes, in order; none when no group is near.
std::vector<size_t> NearestOf(const std::string& given, const std::vector<std::vector<std::string>>& forms);
// The names of `names` nearest `given` and near it, each by itself and by its words before a
// parenthesis (every one at the fewest edits, in their order, each once); none when no name is
// near.
std::vector<std::string> Nearest(const std::string& given, const std::vector<std::string>& names);
// The names as a refusal lists them: 'a', 'b' or 'c' with the quote given.
std::string Listed(const std::vector<std::string>& names, char quote);
// What a refusal of `given`, which `names` does not hold, adds to say how it is spelt: the first
// rule of the table above that finds the item meant ("; "d" is spelt "D"", "; "Bb" is "A#": a note
// is named by its letter or its sharp, never by a flat"); empty when none does. Names within
// `quote`.
std::string SpeltAs(const std::string& given, const std::vector<std::string>& names, char quote);

}  // namespace NearNames
}  // namespace host
}  // namespace tarvo
