/*
 * Checks named logs: which rule switches a log on or off, how messages wait in a cache until
 * output is settled, and the order in which appenders see them. A message passes the log's enabled
 * state, then the cache or the modifiers and appenders. Most tests build their own log_registry,
 * declared before the logs that join it, and collect output in a Written. The last test instead
 * uses the plugin logs that InitLogs sets up.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PluginLogs.h"
#include "log_registry.h"
#include "named_log.h"

using tarvo::log_registry;
using tarvo::logger_impl;
using tarvo::name_matches;
using tarvo::named_log;
using tarvo::write_message;

namespace {

// Every message that reached an appender, as (log name, text).
struct Written {
  std::vector<std::pair<std::string, std::string>> lines;
  // The appender keeps a pointer to this Written, so the object must stay in place and outlive
  // whatever may still write through it.
  logger_impl::appender Appender() {
    return [this](const std::string& name, const std::string& text) { lines.emplace_back(name, text); };
  }
};

TEST(NamedLogs, PatternsMatchPiecesInOrderAnchoredUnlessAStarSaysOtherwise) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A pattern without a star must equal the whole name, case included, and an empty one fits
  // everything. "*r" is expected to fail on "error", where r also occurs before the end, while
  // "*.err" fits "plugin.err", where the piece occurs once.
  const Case cases[] = {
      {"plugin*", "plugin", true},     {"plugin*", "plugin.err", true}, {"plugin", "plugin", true},
      {"plugin", "plugin.err", false}, {"*.err", "plugin.err", true},   {"*.err", "plugin", false},
      {"p*n", "plugin", true},         {"*r", "error", false},          {"**", "anything", true},
      {"*", "anything", true},         {"", "anything", true},          {"Plugin", "plugin", false},
  };
  // name_matches takes the name first and the pattern second, the reverse of the table's columns;
  // both are strings, so a swap would compile.
  for (const Case& c : cases) EXPECT_EQ(name_matches(c.name, c.pattern), c.matches) << c.pattern << " " << c.name;
}

TEST(NamedLogs, TheLastMatchingRuleDecidesAndNoRuleMeansOn) {
  log_registry registry;
  named_log early("early", registry);
  EXPECT_TRUE(early.is_enabled());
  // Order decides: "*" switches all three logs off, then "plugin" switches on that one name. It
  // has no star, so "plugin.err" stays off.
  registry.add_disable_rule("*");
  registry.add_enable_rule("plugin");
  named_log plugin("plugin", registry), err("plugin.err", registry);
  EXPECT_FALSE(early.is_enabled());  // made before the rule, switched off by it
  EXPECT_TRUE(plugin.is_enabled());
  EXPECT_FALSE(err.is_enabled());

  // The same two rules the other way round: "*" now comes last and overrides the enabling.
  log_registry reversed;
  reversed.add_enable_rule("plugin");
  reversed.add_disable_rule("*");
  named_log plugin2("plugin", reversed), err2("plugin.err", reversed);
  EXPECT_FALSE(plugin2.is_enabled());
  EXPECT_FALSE(err2.is_enabled());
}

TEST(NamedLogs, The257thCachedMessageTurnsCachingOffAndWritesEveryCacheOut) {
  Written written;  // outlives the registry, which may still write at its end
  log_registry registry;
  registry.add_appender_rule("*", written.Appender(), 0);
  named_log b("b", registry), a("a", registry);
  write_message(b, "b first");
  // With b's message 257 are now held, yet nothing is written, so the limit of 256 counts for each
  // log and not for the registry as a whole.
  for (int i = 1; i <= 256; ++i) write_message(a, "a " + std::to_string(i));
  EXPECT_TRUE(written.lines.empty());
  EXPECT_TRUE(registry.is_caching());
  write_message(a, "a 257");
  EXPECT_FALSE(registry.is_caching());
  // 257 messages from a and one from b. The log a comes out first although b was made and written
  // to before it.
  ASSERT_EQ(written.lines.size(), 258u);
  EXPECT_EQ(written.lines.front(), std::make_pair(std::string("a"), std::string("a 1")));
  // The message that broke the limit follows its own log's cached ones and comes before b's cache,
  // so each log's messages keep their order.
  EXPECT_EQ(written.lines[256], std::make_pair(std::string("a"), std::string("a 257")));
  EXPECT_EQ(written.lines.back(), std::make_pair(std::string("b"), std::string("b first")));
  write_message(b, "at once");
  EXPECT_EQ(written.lines.back().second, "at once");
}

// The enabled state counts twice: when a message is written and again when the cache is emptied.
// "started" passes the first check and is stopped by the second.
TEST(NamedLogs, MessagesToALogThatIsOffAreNeitherCachedNorWritten) {
  Written written;
  log_registry registry;
  registry.add_appender_rule("*", written.Appender(), 0);
  named_log first("plugin", registry);
  write_message(first, "started");  // on before any rule: held in the cache
  registry.add_disable_rule("*");
  write_message(first, "dropped");
  registry.set_caching(false, 256);  // the cached message's log is off by now
  write_message(first, "also dropped");
  EXPECT_TRUE(written.lines.empty());
}

TEST(NamedLogs, PluginLogsWriteNothingUnlessEnabledAndGivenAnOutput) {
  log_registry registry;
  // With caching off, a message is either delivered at once or lost, so an empty result below
  // cannot mean that it is still waiting in a cache.
  registry.set_caching(false, 256);
  named_log bare("plugin", registry);
  write_message(bare, "no appender: goes nowhere");

  Written written;
  log_registry configured;
  configured.set_caching(false, 256);
  // The appender covers both logs, so it is the missing enable rule, not a missing output, that
  // keeps "plugin.err" silent at the end.
  configured.add_appender_rule("plugin*", written.Appender(), 0);
  configured.add_disable_rule("*");
  named_log plugin("plugin", configured), err("plugin.err", configured);
  write_message(plugin, "off");
  write_message(err, "off");
  EXPECT_TRUE(written.lines.empty());
  configured.add_enable_rule("plugin");
  write_message(plugin, "on");
  write_message(err, "still off");
  EXPECT_EQ(written.lines, (std::vector<std::pair<std::string, std::string>>{{"plugin", "on"}}));
}

TEST(NamedLogs, AppendersRunByIndexAndModifiersChangeOnlyWhatTheyPassOn) {
  logger_impl log("ordered");
  log.set_enabled(true);
  std::vector<std::string> order;
  // Makes an appender that puts its tag before the text, so one vector shows both who ran and what
  // it was given.
  auto tagged = [&order](const char* tag) {
    return [&order, tag](const std::string&, const std::string& text) { order.push_back(std::string(tag) + text); };
  };
  log.add_appender(tagged("five:"), 5);
  log.add_appender(tagged("one:"), 1);
  log.add_appender(tagged("one again:"), 1);
  log.add_modifier([](const std::string&, std::string& text) { text += "!"; }, 0);
  const std::string message = "hi";
  log.write(message);
  // Lower indexes run first, and of two with the same index the one added later runs first. Each
  // text has a single "!", so the modifier ran once for the message and not once per appender.
  EXPECT_EQ(order, (std::vector<std::string>{"one again:hi!", "one:hi!", "five:hi!"}));
  EXPECT_EQ(message, "hi");
  log.set_enabled(false);
  log.write("quiet");
  EXPECT_EQ(order.size(), 3u);
}

TEST(NamedLogs, InitLogsSwitchesThePluginLogsOffAndTheirMessagesAreNotFormatted) {
  // Fetched before InitLogs while the error log is fetched after it, so the test covers both a log
  // that already exists when the rules arrive and one asked for later.
  tarvo::named_log& plugin = tarvo::PluginLog();
  EXPECT_EQ(plugin.name(), "plugin");
  tarvo::InitLogs("Cantorel", "com.tarvo.cantorel");
  tarvo::named_log& err = tarvo::PluginErrorLog();
  EXPECT_EQ(err.name(), "plugin.err");
  EXPECT_FALSE(plugin.is_enabled());
  EXPECT_FALSE(err.is_enabled());
  int formatted = 0;
  auto count = [&formatted]() { return ++formatted; };
  // count() sits inside the streamed expression and would raise formatted if it were evaluated.
  // Arguments to TARVO_LOG must therefore have no side effects the program relies on.
  TARVO_LOG(err, "cannot process block " << count());
  EXPECT_EQ(formatted, 0);
}

}  // namespace
