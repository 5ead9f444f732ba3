// log_registry: the logs of a process by name, the rules that set them up, and the per-log caches
// that hold messages while caching is on.
//
// Enable rules are (pattern, on or off) in the order added: a log is on unless a matching rule
// says otherwise, and the last matching rule wins. Appender and modifier rules are copied into
// each log made later whose name matches. Caching starts on with a limit of 256 messages per log;
// the message that goes over the limit turns caching off, which writes every cache out (logs in
// name order, each cache in order) and empties them.
//
// One registry serves the process (instance()); it is made on first use and destroyed at exit,
// after which every write does nothing. Tests may make registries of their own.
//
// Thread rule: any thread. The registry's recursive lock guards the map, the rules, the caches and
// the caching settings; it is taken before any log's lock, never after.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logger_impl.h"

namespace tarvo {

class named_log;

// The wildcard test, byte-wise and case-sensitive: "*" matches any run of characters. The pieces
// between stars are sought from left to right, each at its first occurrence after the previous
// one; a pattern that does not start (end) with a star must match at the start (end) of the name.
// "*" and "" match every name.
bool name_matches(const std::string& name, const std::string& pattern);

class log_registry {
 public:
  log_registry();
  // Turns caching off (writing the caches out), then does nothing more for any caller.
  ~log_registry();
  log_registry(const log_registry&) = delete;
  log_registry& operator=(const log_registry&) = delete;

  // The registry of the process. instance_destroyed() tells whether it is gone already.
  static log_registry& instance();
  static bool instance_destroyed();

  // The log of that name, made and set up from the rules when there is none.
  boost::shared_ptr<logger_impl> find_or_create(const std::string& name);

  // Each appends an enable rule and applies all of them again to the logs made so far.
  void add_disable_rule(const std::string& pattern);
  void add_enable_rule(const std::string& pattern);
  void apply_enable_rules();
  // Rules for logs made from now on.
  void add_appender_rule(const std::string& pattern, const logger_impl::appender& appender, int32_t index);
  void add_modifier_rule(const std::string& pattern, const logger_impl::modifier& modifier, int32_t index);

  // Turning caching on stores the limit; turning it off writes out and empties every cache.
  void set_caching(bool on, int32_t limit);
  bool is_caching() const { return caching.load(std::memory_order_relaxed); }
  bool is_destroyed() const { return destroyed.load(std::memory_order_relaxed); }
  // Appends the text to the log's cache (nothing for a log that is off); going over the limit
  // turns caching off.
  void cache_message(const named_log& log, const std::string& text);

 private:
  struct entry {
    boost::shared_ptr<logger_impl> log;
    std::vector<std::string> cache;
  };
  template <typename F>
  struct function_rule {
    std::string pattern;
    F function;
    int32_t index;
  };

  explicit log_registry(recursive_lock* sharedLock);
  void add_rule(const std::string& pattern, bool on);
  bool enabled_by_rules(const std::string& name) const;

  std::unique_ptr<recursive_lock> ownLock;
  recursive_lock* lock;  // the process's registry uses the lock made at load time
  std::map<std::string, entry> logs;
  std::vector<function_rule<logger_impl::appender>> appenderRules;
  std::vector<function_rule<logger_impl::modifier>> modifierRules;
  std::vector<std::pair<std::string, bool>> enableRules;
  std::atomic<bool> caching;
  int32_t cacheLimit;
  std::atomic<bool> destroyed;
};

}  // namespace tarvo
