// logger_impl: one named log. Each message first passes through the log's modifiers, which may
// change its text, then reaches its appenders, which write it somewhere; both run in ascending
// order of their index. A log that is off writes nothing.
//
// Thread rule: any thread. The lists, the flag and the writing are guarded by the log's own
// recursive lock; is_enabled reads the flag without it. The registry's lock, when both are
// needed, is always taken first.
#pragma once

#include <atomic>
#include <boost/function.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "recursive_lock.h"

namespace tarvo {

class logger_impl {
 public:
  // Receives the log name and the text, which it may change.
  typedef boost::function<void(const std::string& name, std::string& text)> modifier;
  // Receives the log name and the text as the modifiers left it.
  typedef boost::function<void(const std::string& name, const std::string& text)> appender;

  // Off, without modifiers or appenders.
  explicit logger_impl(const std::string& name);
  logger_impl(const logger_impl&) = delete;
  logger_impl& operator=(const logger_impl&) = delete;

  const std::string& name() const { return logName; }
  void set_enabled(bool enabled);
  bool is_enabled() const { return enabled.load(std::memory_order_relaxed); }

  // Inserts by index; an entry goes before those already there with the same index.
  void add_appender(const appender& function, int32_t index);
  void add_modifier(const modifier& function, int32_t index);

  // Runs the modifiers on a copy of the text, then the appenders; nothing when the log is off.
  // What a modifier or appender raises passes to the caller (an empty function raises
  // boost::bad_function_call).
  void write(const std::string& text);

 private:
  template <typename F>
  static void insert_sorted(std::vector<std::pair<F, int32_t>>& list, const F& function, int32_t index);

  std::string logName;
  std::atomic<bool> enabled;
  std::vector<std::pair<appender, int32_t>> appenders;
  std::vector<std::pair<modifier, int32_t>> modifiers;
  recursive_lock lock;
};

}  // namespace tarvo
