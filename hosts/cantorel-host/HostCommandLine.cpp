/*
 * Turns the argument strings into a HostCommandLine, and its own checks throw a HostFailure with
 * the usage status and a one-line reason. Two tables say what is accepted: a row for each option
 * and a row for each command. Parse goes through the words once, sorting them into command,
 * operands and options and storing each option's value through Take as it is met. Only then, with
 * the command known, does it check which options and how many operands that command allows, so
 * options may stand before or after the command.
 */
#include "HostCommandLine.h"

#include <algorithm>
#include <cstring>

#include "CommandLineValue.h"
#include "HostControls.h"
#include "HostFailure.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace host {

namespace {

const int32_t kLargestBuffer = 65536;

struct Option {
  const char* name;
  const char* value;     // what it takes, for the error lines; null for a switch
  const char* commands;  // the commands that take it, space-separated; null: every command
  // False makes a second use an error; it is true for the options whose values Take appends to a
  // list.
  bool repeats;
};

// A new option needs a row here and a branch in Take; with the row alone it would be accepted and
// have no effect.
const Option kOptions[] = {
    {"--bundle", "a path", nullptr, false},
    {"--type", "a type id", "controls render editor", false},
    {"--set", "NAME=VALUE", "render editor", true},
    {"--element", "NAME=VALUE", "render editor", true},
    {"--preset", "a file", "render editor", false},
    {"--load-chunk", "a file", "render editor", false},
    {"--save-chunk", "a file", "render editor", false},
    {"--render", "a file", "editor", false},
    {"--events", "a file", "editor", false},
    {"--chunk", "a chunk id", "render", false},
    {"--midi", "NOTE@SECONDS[+SECONDS]", "render", true},
    {"--buffer", "a number of frames", "render", false},
    {"--bypass", nullptr, "render", false},
    {"--no-align", nullptr, "render", false},
};

// Operands of each command: the fewest and most, and how to say them.
struct Command {
  const char* name;
  size_t operands;
  // May be null only where operands is 0, because Parse puts it into the error line for the
  // others.
  const char* says;
};
const Command kCommands[] = {
    {"types", 0, nullptr}, {"controls", 0, nullptr}, {"render", 2, "IN and OUT"}, {"editor", 1, "OUT"}};

HostFailure Usage(const std::string& line) { return HostFailure(kHostUsageError, line); }

// Matches the whole word, so "--buffer=512" is unknown: a value has to be the next argument.
const Option* FindOption(const std::string& name) {
  for (const Option& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

bool Takes(const Option& option, const std::string& command) {
  if (!option.commands) return true;
  // The padding spaces make this a whole-word search: " render " is found in " render editor ",
  // while " edit " is not.
  const std::string list = std::string(" ") + option.commands + " ";
  return list.find(" " + command + " ") != std::string::npos;
}

// A 4-character code as the listings show it, with or without its quotes.
uint32_t Code(const Option& option, std::string text) {
  if (text.size() == 6 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, 4);
  if (text.size() != 4)
    throw Usage(std::string(option.name) + " takes a 4-character code (pmAS), not \"" + text + "\"");
  return protools::FourCC(text);
}

HostCommandLine::Assignment Assignment(const Option& option, const std::string& text) {
  // The first '=' splits, so "A=b=c" gives the name "A" and the value "b=c". An empty name is
  // refused here.
  const size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos)
    throw Usage(std::string(option.name) + " takes NAME=VALUE, not \"" + text + "\"");
  const std::string value = text.substr(equals + 1);
  if (CommandLineValue::IsNotFinite(value))
    throw Usage(std::string(option.name) + " " + text + ": " + CommandLineValue::NotFiniteReason(value));
  return {text.substr(0, equals), value};
}

void Take(const Option& option, const std::string& value, HostCommandLine* line) {
  const std::string name = option.name;
  if (name == "--bundle") line->bundle = value;
  if (name == "--type") line->type = Code(option, value);
  if (name == "--chunk") line->chunk = Code(option, value);
  if (name == "--set") line->sets.push_back(Assignment(option, value));
  if (name == "--element") line->elements.push_back(Assignment(option, value));
  if (name == "--preset") line->preset = value;
  if (name == "--load-chunk") line->loadChunk = value;
  if (name == "--save-chunk") line->saveChunk = value;
  if (name == "--render") line->renderInput = value;
  if (name == "--events") line->events = value;
  if (name == "--midi") line->notes.push_back(NoteSchedule::Parse(value));
  if (name == "--bypass") line->bypass = true;
  if (name == "--no-align") line->align = false;
  // The range is looked at only once the text has parsed; 1 and 65536 pass, 0 and 65537 do not.
  if (name == "--buffer" &&
      (!ParseInteger(value, &line->bufferFrames) || line->bufferFrames < 1 || line->bufferFrames > kLargestBuffer))
    throw Usage("--buffer takes a number of frames from 1 to " + std::to_string(kLargestBuffer) + ", not \"" + value +
                "\"");
}

}  // namespace

HostCommandLine HostCommandLine::Parse(const std::vector<std::string>& arguments) {
  HostCommandLine line;
  std::vector<const Option*> given;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" counts as a word, not an option, so it can stand as an operand for a standard
    // stream.
    if (argument.size() < 2 || argument[0] != '-') {
      if (line.command.empty())
        line.command = argument;
      else
        line.operands.push_back(argument);
      continue;
    }
    const Option* option = FindOption(argument);
    if (!option) throw Usage("unknown option \"" + argument + "\"; cantorel-host --help lists them");
    // FindOption gives the same row for the same name, so comparing addresses finds a repeat.
    if (!option->repeats && std::find(given.begin(), given.end(), option) != given.end())
      throw Usage(argument + " is given twice");
    given.push_back(option);
    std::string value;
    if (option->value) {
      // The next argument is taken even if it begins with '-'. An empty one is refused, which lets
      // an empty preset or loadChunk mean "not given" below.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) throw Usage(argument + " needs " + option->value);
      value = arguments[++i];
    }
    Take(*option, value, &line);
  }
  if (line.command.empty()) throw Usage("no command given; cantorel-host --help lists them");
  const Command* command = nullptr;
  for (const Command& known : kCommands)
    if (line.command == known.name) command = &known;
  if (!command) throw Usage("unknown command \"" + line.command + "\"; cantorel-host --help lists them");
  for (const Option* option : given)
    if (!Takes(*option, line.command)) throw Usage(line.command + " takes no option " + option->name);
  if (command->operands == 0 && !line.operands.empty())
    throw Usage(line.command + " takes no arguments, not \"" + line.operands.front() + "\"");
  // The count must match exactly: render with one operand reports "render takes IN and OUT", with
  // three "render takes IN and OUT only".
  if (command->operands > 0 && line.operands.size() != command->operands)
    throw Usage(line.command + " takes " + command->says + (line.operands.size() < command->operands ? "" : " only"));
  if (!line.preset.empty() && !line.loadChunk.empty())
    throw Usage("--preset and --load-chunk both say where to start; give one of them");
  return line;
}

}  // namespace host
}  // namespace tarvo
