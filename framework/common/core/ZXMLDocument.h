// ZXMLDocument: a block of text in the framework's XML dialect. Its top-level child elements are
// parsed on first use and again after the text changes; children are found by index or tag name
// and appended as text. It also checks the declaration and the signature of XML resources.
//
// The dialect is small: only the space separates inside tags, values are double-quoted (or bare
// numbers followed by a space or slash), "<a />" is self-closing and "<a/>" is an open tag named
// "a/". The writer escapes & < > " and the apostrophe in attribute values as "&amp;", "&lt;",
// "&gt;", "&quot;" and "&apos;"; the reader decodes those and numeric entities of the ASCII range
// in attribute values, and leaves any other '&' as it stands. Inner text is neither escaped nor
// decoded. A comment runs from "<!--" to the next "-->" whatever it holds. Element and attribute
// names are never empty, never begin with '!', '?' or '/' and hold no '<', '>', '=', quote or
// white space: the reader makes no element of another tag and the writer refuses such a name.
// What the writer writes the reader reads back.
//
// Parsing is one pass over the text; lookups by index and by name take constant time.
//
// Thread rule: build and read a document on one thread. A thread that asks for children while
// another is parsing the same document scans the text itself instead of waiting.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZLockedList.h"
#include "ZXMLTag.h"

namespace tarvo {

class ZXMLElement;
class ZFile;

class ZXMLDocument {
 public:
  // Copies exactly `length` bytes and blanks the comments in them.
  ZXMLDocument(const char* text, int length);
  // Reads the whole file from its current position with one read (GetSize bytes); comments are
  // kept. A ZException of the file (not open, size or read failure) passes through.
  explicit ZXMLDocument(boost::shared_ptr<ZFile> file);
  virtual ~ZXMLDocument();
  ZXMLDocument(const ZXMLDocument&) = delete;
  ZXMLDocument& operator=(const ZXMLDocument&) = delete;

  const char* GetText() const { return text.data(); }  // always followed by a NUL
  int GetLength() const { return length; }

  int CountChildren();
  boost::shared_ptr<ZXMLElement> GetChild(int index);
  int CountNamedChildren(const char* name);
  boost::shared_ptr<ZXMLElement> GetNamedChild(const char* name, int n);
  // True when the text stops inside no top-level element: each is closed (or self-closing), the
  // text does not end inside a tag or a comment, and elements nest at most kMaxDepth deep. A file
  // cut short, or one with a closing tag too few or too many inside an element, fails this; the
  // children are still parsed as far as they go.
  bool IsComplete();

  // Appends the child, written as text, and marks the document for a new parse.
  void AddChild(boost::shared_ptr<ZXMLElement> child, int indent);

  // Parses the tag at `position`; answers the position of its closing '>', or 0 when the text
  // ends inside the tag or a '<' outside a quoted value comes before its '>'.
  int ParseTag(ZXMLTag& tag, int position) const;

  // True for a name the dialect can write and read back as itself (see above).
  static bool IsElementName(const char* name);
  static const int kMaxDepth = 64;
  // The most bytes of XML text taken from outside (a settings chunk, a preset file, a resource):
  // far above the product's own (a few kilobytes), far below what a reader would choke on.
  static const int kMaxOutsideText = 4 * 1024 * 1024;

  virtual void Dump();

  // True when the text is longer than the 39-byte declaration and begins with it exactly.
  static bool HasXMLDeclaration(const char* text, int length);
  // True when the text carries a signature element whose RSA signature over the SHA-1 digest of
  // the signed bytes verifies with the resource key, and nothing but white space follows it.
  static bool VerifySignature(const char* text, int length);
  // The digest of the signed bytes: everything up to and including the '<' of the first
  // "<signature", with every CR and LF left out. Answers that position, or -1 when there is none.
  static int SignatureDigest(const char* text, int length, unsigned char digest[20]);
  // The PEM text of the key that verifies resources: the file named by CANTOREL_RESOURCE_KEY when
  // that is set, else the key built into the program. The file is read through the one walk of its
  // name (posix/PathWalk.h), each time a resource is checked; empty, so that nothing verifies, when
  // it cannot be read so: the walk refuses it (another user's link planted in a sticky folder), the
  // trust rule does (posix/Trust.h: another user's file, or one in a folder others may write to),
  // it is no ordinary file (a FIFO, a device such as /dev/zero, a folder, a descriptor's name), or
  // it holds more than kMostResourceKeyBytes.
  static std::string ResourcePublicKey();
  // The name of the file that holds that key, CANTOREL_RESOURCE_KEY; empty when the key built into
  // the program verifies.
  static std::string ResourceKeyName();
  // Reads the key file `path` as ResourcePublicKey reads it: through the walk of its name, asked of
  // the trust rule, an ordinary file of at most kMostResourceKeyBytes. False when it cannot, with
  // `why` (when given) saying why in the programs' words ("it holds more than 16384 bytes", "the
  // file 'k.pem' belongs to another user (uid N), in a sticky folder that anyone may write to").
  static bool ReadResourceKeyFile(const std::string& path, std::string* pem, std::string* why = nullptr);
  // For a program whose resources did not verify, one line on the key file the setting names,
  // empty when it names none. When the file cannot be used as ReadResourceKeyFile reads it, why,
  // with the setting, the file and the bound on it: "CANTOREL_RESOURCE_KEY names 'k.pem', which
  // verifies no resource: it holds more than 16384 bytes (...)" (another user's key, or one in a
  // folder others may write to, among them: the trust rule's words). When it holds a PEM public
  // key, that the resources were checked against it: "... names 'k.pem': the resources were
  // checked against the key in that file, not against the key built into the program"; whether
  // that key signed them only the check tells.
  static std::string ResourceKeyTrouble();
  // A key is a few lines of PEM text (an RSA-8192 public key's are under 1,500 bytes).
  static const size_t kMostResourceKeyBytes = 16 * 1024;

  static const char kDeclaration[];
  static const int kDeclarationLength = 39;

 protected:
  ZXMLDocument();  // empty text, for elements
  void AppendText(const char* bytes, size_t count);
  void AppendByte(char c) { AppendText(&c, 1); }

 private:
  struct ParsedChild;
  // False when the text ends inside a top-level tag, which is then left out.
  bool ParseChildren(std::vector<ParsedChild>& out) const;
  void EnsureParsed();
  void BlankComments();
  int ScanTag(ZXMLTag& tag, int position, bool& broken) const;
  int FindComment(int from) const;   // the position of the next "<!--", or -1
  int CommentEnd(int start) const;   // the position after the "-->" ending it, or -1

  std::vector<char> text;  // the text and a NUL after it
  int length;
  ZLockedList<boost::shared_ptr<ZXMLElement>> children;
  std::vector<boost::shared_ptr<ZXMLElement>> cache;           // the same children, by index
  std::unordered_map<std::string, std::vector<int>> byName;    // indices in `cache` per tag name
  std::atomic<bool> parsing;
  bool needsParse;
  bool complete;  // of the latest parse: every top-level element closed, no tag cut short
};

}  // namespace tarvo
