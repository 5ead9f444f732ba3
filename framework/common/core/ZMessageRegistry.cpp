/*
 * Keeps one global table from name to id: Create replaces it and fills it through Define, and
 * Lookup reads it.
 */
#include "ZMessageRegistry.h"

#include "ZException.h"
#include "ZMessageIds.h"

namespace tarvo {

namespace {
ZMessageRegistry* gRegistry = nullptr;
}  // namespace

ZMessageRegistry::ZMessageRegistry() {}

ZMessageRegistry::~ZMessageRegistry() {}

void ZMessageRegistry::Create() {
  Destroy();
  gRegistry = new ZMessageRegistry;
  gRegistry->DefineStandardMessages();
}

void ZMessageRegistry::Destroy() {
  delete gRegistry;
  gRegistry = nullptr;
}

ZMessageRegistry* ZMessageRegistry::Get() { return gRegistry; }

void ZMessageRegistry::Define(const char* name, int id) {
  std::string key(name ? name : "");
  // Tested first because emplace would silently keep the old id.
  if (ids.count(key)) ZTHROW(-1, "Message already defined");
  ids.emplace(key, id);
}

int ZMessageRegistry::Lookup(const char* name) const {
  auto it = ids.find(name ? name : "");
  // Null is refused even if the empty name has been defined.
  if (!name || it == ids.end()) ZTHROW(-1, "Message not found");
  return it->second;
}

void ZMessageRegistry::DefineStandardMessages() {
// An entry such as M(ZCOPY, 15) becomes Define("ZCOPY", ZCOPY).
#define TARVO_DEFINE_MESSAGE(name, id) Define(#name, name);
  TARVO_FRAMEWORK_MESSAGES(TARVO_DEFINE_MESSAGE)
#undef TARVO_DEFINE_MESSAGE
}

}  // namespace tarvo
