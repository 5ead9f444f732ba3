// ZMessageRegistry: the table from message name to id through which XML names messages. There is
// one per loaded deliverable, made by the deliverable's module initialiser before anything uses
// messages:
//
//   ZMessageRegistry::Create();                      // the framework's 168 messages
//   ZMessageRegistry::Get()->Define("...", id);      // then the product's own, at or above
//                                                    // ZUSERMESSAGESTART
//
// and destroyed by its module terminator. Ids need not be unique; names are.
//
// Thread rule: filled by the initialiser alone, then only read (no lock).
#pragma once

#include <map>
#include <string>

namespace tarvo {

class ZMessageRegistry {
 public:
  // Makes the registry with the framework's messages; a registry made before is destroyed first.
  static void Create();
  static void Destroy();
  // The registry, or null before Create and after Destroy.
  static ZMessageRegistry* Get();

  // Raises ZException -1 for a name already present; the registry is
  // then unchanged. The id is not checked.
  void Define(const char* name, int id);
  // The id of exactly that name; ZException -1 for any other.
  int Lookup(const char* name) const;
  int Count() const { return static_cast<int>(ids.size()); }

  // Defines every framework message (ZMessageIds.h).
  void DefineStandardMessages();

 private:
  ZMessageRegistry();
  ~ZMessageRegistry();
  ZMessageRegistry(const ZMessageRegistry&) = delete;
  ZMessageRegistry& operator=(const ZMessageRegistry&) = delete;

  std::map<std::string, int> ids;
};

}  // namespace tarvo
