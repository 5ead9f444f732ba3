// NearNames: the names a user most likely meant when a name given on a command line names
// nothing, so that the refusal can offer the right spelling.
//
// Two names are compared by their letters and digits alone, without case ("Pitch Correction Time"
// and "pitchCorrectionTime" are one folded name), and then by the letters and digits one has to
// leave out, add or change to make one of the other (edits). A name is near the one given when the
// edits are at most a quarter of the given name's letters and digits, and one edit always is:
// "Pitch Correction Time" is near "Pitch Correcton Time" (one edit) and "ky" near "key", while
// "foo" is near no name of these programs.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvo {
namespace host {
namespace NearNames {

// The letters and digits of `name`, in lower case.
std::string Folded(const std::string& name);
// The edits between the folded forms of `a` and `b`.
size_t Edits(const std::string& a, const std::string& b);
// Whether `edits` away from `given` is near it.
bool IsNear(const std::string& given, size_t edits);
// The names of `names` nearest `given` and near it (every one at the fewest edits, in their order,
// each once); none when no name is near.
std::vector<std::string> Nearest(const std::string& given, const std::vector<std::string>& names);
// The names as a refusal lists them: 'a', 'b' or 'c' with the quote given.
std::string Listed(const std::vector<std::string>& names, char quote);

}  // namespace NearNames
}  // namespace host
}  // namespace tarvo
