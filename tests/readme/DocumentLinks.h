// How tests/readme reads the pointers of the documents (README.md, docs/*.md, examples/README.md)
// and of the programs' --help into the documents, and which of them lead nowhere.
//
// A pointer is:
//   - a link, [text](target): a file of the checkout relative to the document's folder, and after a
//     '#' an anchor, the heading of that document whose anchor it is (a heading's anchor is its
//     text in lower case, spaces made hyphens, what is neither a letter, a digit, a hyphen nor an
//     underscore left out, and "-1", "-2" after one that came before); a link with a scheme
//     (https:) leads outside and is not followed;
//   - a document named by its path from the checkout's root (`docs/scripts.md`, `README.md`, the
//     README), which must be there;
//   - a section named after a document: `docs/scripts.md, "Scripts of user actions"`, `[link](x.md),
//     "Sample rates"`, `the README's section "The first result"` (single quotes too);
//   - a section of the document itself: `"A script", below`, `"Tones above a range" below`, `above,
//     "What a save keeps"`.
// A section named so must be a heading of that document: the heading's whole text, or the part of
// it before a comma or a colon ("What a save keeps" of "What a save keeps, and what becomes of one
// that never ended"). Headings are read from the prose alone, never from a block's comment lines.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvo {
namespace test {
namespace readme {

// The anchor a heading's text gets, before any number for a heading that came before.
std::string Anchor(const std::string& heading);

// The headings of a document's prose, in order, without their '#' marks.
std::vector<std::string> Headings(const std::string& markdown);

// What a failure line says of the pointers of `text`, read as the document `from` (a path of the
// checkout, "README.md", "docs/engine.md"), or as a program's --help (`from` "cantorel-host --help",
// no markdown: its links are not read): one line for each pointer that leads nowhere. `documents`
// holds the text of each document by its path; `exists` says whether any other path of the
// checkout is there. A section of the document itself is a heading of `documents`' text for `from`, where it
// holds one, else of `text`.
std::vector<std::string> PointerFailures(const std::string& from, const std::string& text, bool markdown,
                                         const std::map<std::string, std::string>& documents,
                                         const std::function<bool(const std::string& path)>& exists);

}  // namespace readme
}  // namespace test
}  // namespace tarvo
