#include "CantorelHost.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "protools/host/HostError.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace host {

using protools::EffectTypeInfo;
using protools::GroupInfo;
using protools::PlugInBundle;

const char* const kCantorelHostUsage =
    "usage: cantorel-host [--bundle PATH] COMMAND\n"
    "\n"
    "Loads the Cantorel plug-in bundle as a Pro Tools host does, through its entry point.\n"
    "\n"
    "commands:\n"
    "  types           the plug-in group and its effect types: ids, names, channel formats,\n"
    "                  categories and page tables\n"
    "\n"
    "options:\n"
    "  --bundle PATH   the Cantorel.bundle to load (default: the one built with this program)\n"
    "  --help          this text\n";

namespace {

const char* const kProgram = "cantorel-host: ";

struct CommandLine {
  std::string command;
  std::string bundle;  // empty: the default
  std::vector<std::string> operands;  // after the command
};

// Every form of a name list, quoted, longest first.
std::string QuotedForms(const std::string& names) {
  std::string text;
  for (const std::string& form : protools::NameForms(names)) text += (text.empty() ? "\"" : ", \"") + form + "\"";
  return text.empty() ? "(none)" : text;
}

std::string Code(uint32_t code) { return "'" + protools::FourCCString(code) + "'"; }

std::string StemFormat(int32_t format) {
  switch (format) {
    case kDAEStemFormat_Mono: return "mono";
    case kDAEStemFormat_Stereo: return "stereo";
    default: return "format " + std::to_string(format);
  }
}

std::string Kind(int32_t kind) {
  switch (kind) {
    case kDAEKind_AudioSuite: return "AudioSuite";
    case kDAEKind_RTAS: return "RTAS";
    default: return "kind " + std::to_string(kind);
  }
}

void PrintTypes(const PlugInBundle& bundle, std::ostream& out) {
  const GroupInfo& group = bundle.Group();
  out << "Bundle        " << bundle.Path() << "\n"
      << "Identifier    " << (bundle.Identifier().empty() ? "(none)" : bundle.Identifier()) << ", version "
      << (bundle.Version().empty() ? "(none)" : bundle.Version()) << "\n"
      << "Manufacturer  " << QuotedForms(group.manufacturerNames) << ", code " << Code(group.manufacturerID) << "\n"
      << "Group         " << QuotedForms(group.groupNames) << "\n"
      << "MIDI input    " << (group.usesMIDI ? "yes" : "no") << "\n"
      << "Types         " << bundle.Types().size() << "\n";
  for (const EffectTypeInfo& type : bundle.Types()) {
    out << "\n"
        << Code(type.typeID) << "  " << Kind(type.kind) << "\n"
        << "  names       " << QuotedForms(type.names) << "\n"
        << "  product     " << Code(type.productID) << "\n"
        << "  category    " << type.category << "\n"
        << "  channels    input " << StemFormat(type.inputStemFormat) << ", output "
        << StemFormat(type.outputStemFormat) << ", side chain " << StemFormat(type.sideChainStemFormat) << "\n"
        << "  page table  " << (type.pageTableName.empty() ? "none" : "\"" + type.pageTableName + "\"") << "\n";
  }
}

// Answers kHostDone, or writes one line to err and answers kHostUsageError.
int Parse(const std::vector<std::string>& arguments, CommandLine* line, std::ostream& err) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--bundle") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        err << kProgram << "--bundle needs a path\n";
        return kHostUsageError;
      }
      line->bundle = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      err << kProgram << "unknown option \"" << argument << "\"; cantorel-host --help lists them\n";
      return kHostUsageError;
    } else if (line->command.empty()) {
      line->command = argument;
    } else {
      line->operands.push_back(argument);
    }
  }
  if (line->command.empty()) {
    err << kProgram << "no command given; cantorel-host --help lists them\n";
    return kHostUsageError;
  }
  return kHostDone;
}

}  // namespace

std::string DefaultBundlePath(const std::string& programPath) {
  std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  return (folder / CANTOREL_BUNDLE_FROM_PROGRAM).lexically_normal().string();
}

int RunCantorelHost(const std::vector<std::string>& arguments, const std::string& defaultBundle, std::ostream& out,
                    std::ostream& err) {
  if (arguments.empty()) {
    err << kCantorelHostUsage;
    return kHostUsageError;
  }
  for (const std::string& argument : arguments)
    if (argument == "--help" || argument == "-h") {
      out << kCantorelHostUsage;
      return kHostDone;
    }
  CommandLine line;
  if (int status = Parse(arguments, &line, err)) return status;
  if (line.command != "types") {
    err << kProgram << "unknown command \"" << line.command << "\"; cantorel-host --help lists them\n";
    return kHostUsageError;
  }
  if (!line.operands.empty()) {
    err << kProgram << "types takes no arguments, not \"" << line.operands.front() << "\"\n";
    return kHostUsageError;
  }

  const bool byDefault = line.bundle.empty();
  const std::string path = byDefault ? defaultBundle : line.bundle;
  try {
    std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(path);
    PrintTypes(*bundle, out);
  } catch (const std::exception& e) {
    err << kProgram << e.what();
    if (byDefault) err << " (build the project first, or name a bundle with --bundle PATH)";
    err << "\n";
    return kHostBundleError;
  }
  return kHostDone;
}

}  // namespace host
}  // namespace tarvo
