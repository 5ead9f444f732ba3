/*
 * Keeps one logger_impl per name, sets each up from the stored rules, and holds messages back
 * while caching is on. Rules added earlier shape a log inside find_or_create; enable rules also
 * reach existing logs through apply_enable_rules. Messages arrive through cache_message and leave
 * through set_caching(false), which hands them to logger_impl::write. The maps, rules and caches
 * share one recursive lock, so these methods can call each other while holding it.
 */
#include "log_registry.h"

#include <new>

#include "named_log.h"

namespace tarvo {

namespace {
// Made when the program is loaded, before any log is used, and never destroyed, so that writers
// running during exit still find it. It lives in static storage rather than on the heap, so a
// bundle that is unloaded leaves nothing allocated behind.
alignas(recursive_lock) unsigned char gRegistryLockStorage[sizeof(recursive_lock)];
recursive_lock* const gRegistryLock = new (gRegistryLockStorage) recursive_lock;
// Kept outside the registry so that it can still be read after the registry is destroyed.
std::atomic<bool> gInstanceDestroyed(false);
const int32_t kDefaultCacheLimit = 256;
}  // namespace

// "Plug*Log" splits into "Plug" and "Log"; in "PluginErrorLog" they are found at 0 and 11, so
// lastEnd is 14, the name's length, and the name matches. A pattern without stars is a single
// piece that must both start and end the name, which makes it an equality test. A run of stars
// adds no empty pieces.
bool name_matches(const std::string& name, const std::string& pattern) {
  if (pattern.empty() || pattern == "*") return true;
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t star = pattern.find('*', start);
    if (star == std::string::npos) star = pattern.size();
    if (star > start) pieces.push_back(pattern.substr(start, star - start));
    start = star + 1;
  }
  if (pieces.empty()) return true;
  size_t position = 0, first = 0, lastEnd = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const size_t found = name.find(pieces[i], position);
    if (found == std::string::npos) return false;
    if (i == 0) first = found;
    position = lastEnd = found + pieces[i].size();
  }
  if (pattern.front() != '*' && first != 0) return false;
  if (pattern.back() != '*' && lastEnd != name.size()) return false;
  return true;
}

log_registry::log_registry() : log_registry(nullptr) {}

// ownLock must be declared before lock in the class, because lock's initializer reads it.
log_registry::log_registry(recursive_lock* sharedLock)
    : ownLock(sharedLock ? nullptr : new recursive_lock),
      lock(sharedLock ? sharedLock : ownLock.get()),
      caching(true),
      cacheLimit(kDefaultCacheLimit),
      destroyed(false) {}

log_registry::~log_registry() {
  // Must run before the destroyed flag is set: set_caching writes nothing out once is_destroyed
  // answers true.
  set_caching(false, kDefaultCacheLimit);
  recursive_lock_guard guard(*lock);
  destroyed.store(true, std::memory_order_relaxed);
  // Only the registry made by instance() uses this lock, so the pointer identifies it.
  if (lock == gRegistryLock) gInstanceDestroyed.store(true, std::memory_order_relaxed);
  logs.clear();
  appenderRules.clear();
  modifierRules.clear();
  enableRules.clear();
}

log_registry& log_registry::instance() {
  static log_registry registry(gRegistryLock);
  return registry;
}

bool log_registry::instance_destroyed() { return gInstanceDestroyed.load(std::memory_order_relaxed); }

// With the rules ("*", off) then ("Audio*", on), "AudioIn" ends up on and "Midi" off.
bool log_registry::enabled_by_rules(const std::string& name) const {
  bool on = true;
  for (const auto& rule : enableRules)
    if (name_matches(name, rule.first)) on = rule.second;
  return on;
}

// The lock is held from lookup to insertion, so two threads asking for one name get the same log.
// The log enters the map only after its rules have been applied. Among matching rules with equal
// indexes, the one added last runs first, since logger_impl inserts ahead of equals.
boost::shared_ptr<logger_impl> log_registry::find_or_create(const std::string& name) {
  recursive_lock_guard guard(*lock);
  auto it = logs.find(name);
  if (it != logs.end()) return it->second.log;
  boost::shared_ptr<logger_impl> log(new logger_impl(name));
  for (const auto& rule : appenderRules)
    if (name_matches(name, rule.pattern)) log->add_appender(rule.function, rule.index);
  for (const auto& rule : modifierRules)
    if (name_matches(name, rule.pattern)) log->add_modifier(rule.function, rule.index);
  log->set_enabled(enabled_by_rules(name));
  logs[name].log = log;
  return log;
}

void log_registry::add_rule(const std::string& pattern, bool on) {
  {
    recursive_lock_guard guard(*lock);
    enableRules.emplace_back(pattern, on);
  }
  apply_enable_rules();
}

void log_registry::add_disable_rule(const std::string& pattern) { add_rule(pattern, false); }

void log_registry::add_enable_rule(const std::string& pattern) { add_rule(pattern, true); }

void log_registry::apply_enable_rules() {
  recursive_lock_guard guard(*lock);
  // Recomputed from the whole rule list, so a log that no rule matches is switched on.
  for (auto& named : logs) named.second.log->set_enabled(enabled_by_rules(named.first));
}

void log_registry::add_appender_rule(const std::string& pattern, const logger_impl::appender& appender,
                                     int32_t index) {
  recursive_lock_guard guard(*lock);
  appenderRules.push_back({pattern, appender, index});
}

void log_registry::add_modifier_rule(const std::string& pattern, const logger_impl::modifier& modifier,
                                     int32_t index) {
  recursive_lock_guard guard(*lock);
  modifierRules.push_back({pattern, modifier, index});
}

void log_registry::set_caching(bool on, int32_t limit) {
  recursive_lock_guard guard(*lock);
  // Cleared before the caches are written out, so a message that an appender sends meanwhile is
  // written directly instead of being cached again.
  caching.store(on, std::memory_order_relaxed);
  if (on) {
    cacheLimit = limit;
    return;
  }
  if (is_destroyed()) return;
  for (auto& named : logs) {
    std::vector<std::string> cached;
    // Emptied before writing, so a nested call that turns caching off cannot write the same
    // messages twice or disturb this walk.
    cached.swap(named.second.cache);
    // The log tests its flag again here, so messages cached before it was switched off are
    // dropped.
    for (const std::string& text : cached) named.second.log->write(text);
  }
}

void log_registry::cache_message(const named_log& log, const std::string& text) {
  const boost::shared_ptr<logger_impl>& impl = log.impl();
  if (!impl || !impl->is_enabled()) return;
  bool overLimit = false;
  {
    recursive_lock_guard guard(*lock);
    auto it = logs.find(impl->name());
    if (it == logs.end()) return;
    it->second.cache.push_back(text);
    // With a limit of 256, the 257th message gives 257 > 256 and is written out with the rest.
    // Both sides are widened to signed 64 bits, so a negative limit is exceeded by the first
    // message.
    overLimit = int64_t(it->second.cache.size()) > int64_t(cacheLimit);
  }
  if (overLimit) set_caching(false, kDefaultCacheLimit);
}

}  // namespace tarvo
