/*
 * Runs a message through a log's modifiers and then its appenders, all under the log's own lock.
 * Because that lock is recursive, a function called from write may add to the same log or write to
 * it again.
 */
#include "logger_impl.h"

namespace tarvo {

logger_impl::logger_impl(const std::string& name) : logName(name), enabled(false) {}

// Takes the lock so that a write running on another thread finishes before the flag changes.
void logger_impl::set_enabled(bool flag) {
  recursive_lock_guard guard(lock);
  enabled.store(flag, std::memory_order_relaxed);
}

// Inserting index 5 into 1, 5, 9 stops at the existing 5 and places the new entry before it.
template <typename F>
void logger_impl::insert_sorted(std::vector<std::pair<F, int32_t>>& list, const F& function, int32_t index) {
  auto it = list.begin();
  while (it != list.end() && it->second < index) ++it;
  list.insert(it, std::make_pair(function, index));
}

void logger_impl::add_appender(const appender& function, int32_t index) {
  recursive_lock_guard guard(lock);
  insert_sorted(appenders, function, index);
}

void logger_impl::add_modifier(const modifier& function, int32_t index) {
  recursive_lock_guard guard(lock);
  insert_sorted(modifiers, function, index);
}

void logger_impl::write(const std::string& text) {
  recursive_lock_guard guard(lock);
  if (!is_enabled()) return;
  std::string copy = text;
  // Snapshots, so that a function that adds to this log does not disturb the walk.
  const auto currentModifiers = modifiers;
  const auto currentAppenders = appenders;
  for (const auto& m : currentModifiers) m.first(logName, copy);
  for (const auto& a : currentAppenders) a.first(logName, copy);
}

}  // namespace tarvo
