#include "CantorelAUHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "AUCarbonViewBase.h"
#include "BundleRefusals.h"
#include "CAAUParameter.h"
#include "CommandLineValue.h"
#include "EditorScriptSession.h"
#include "EnvironmentFiles.h"
#include "EventScriptPlayer.h"
#include "HostFailure.h"
#include "NamedFiles.h"
#include "NearNames.h"
#include "OutputFile.h"
#include "PrintableText.h"
#include "ZXMLDocument.h"
#include "audiounit/AudioUnitUtilities.h"
#include "audiounit/ComponentBundles.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/Clock.h"

namespace tarvo {
namespace host {

namespace {

const char kProgram[] = "cantorel-auhost: ";
// What a command line of the wrong shape is answered with, after its line.
const char kShortUsage[] =
    "usage: cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE] "
    "[--compositing | --at X,Y]\n"
    "       cantorel-auhost [--unit PATH] parameters\n"
    "cantorel-auhost --help lists the options.\n";
const char kUsage[] =
    "usage: cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE]\n"
    "                       [--compositing | --at X,Y]\n"
    "       cantorel-auhost [--unit PATH] parameters\n"
    "\n"
    "Opens the test Audio Unit and its Carbon view through the Component Manager, as an Audio Unit\n"
    "host does, creates the view in a host window fitted to the editor, sets parameters, plays a\n"
    "script of user actions and writes the window as a PNG to OUT.png (\"-\": the standard output).\n"
    "Prints each parameter value taken that differs from the one given, each gesture the view\n"
    "reported (\"Gesture   begin NAME\", \"end NAME\") and the number of presets the unit heard of.\n"
    "\n"
    "parameters lists each parameter of the unit by the name --set takes, with the values it takes and\n"
    "its default.\n"
    "\n"
    "options:\n"
    "  --unit PATH      the unit's bundle (default: CantorelAU.bundle of this build)\n"
    "  --view PATH      the view's bundle (default: CantorelView.bundle of this build)\n"
    "  --set NAME=VALUE sets the parameter the editor binds under NAME before the script: an indexed\n"
    "                   one takes one of its value names (key=D, pitchCorrectionOnOff=On) or an\n"
    "                   index, any other a number; a value is taken as cantorel-host takes it (into\n"
    "                   the range, the nearest item of a list) and the value taken is printed when it\n"
    "                   differs. The test unit takes pitchCorrectionOnOff, transposeOnOff, key,\n"
    "                   sourceType, pitchCorrectionTime, pitchTranspose and formantTranspose\n"
    "  --events FILE    user actions, one a line, in the script format all the host programs read\n"
    "                   (docs/scripts.md, \"Scripts of user actions\"); points in the window's\n"
    "                   content\n"
    "  --compositing    a compositing host window, the view at the content's top-left\n"
    "  --at X,Y         the view's place in a window without compositing, whole pixels from 0 to\n"
    "                   1000 (default 0,0, where cantorel-host puts its editor)\n"
    "  --help           this text\n"
    "\n"
    "Status 0 done; 1 a bundle did not load or a component failed a call; 2 a bad command line (NaN\n"
    "and infinities as values, an output that names an input or lies inside a bundle); 3 a file,\n"
    "name or value that cannot be used, or OUT cannot be written.\n";
// The test unit's custom property that counts the PresetChanged calls it heard.
const AudioUnitPropertyID kPresetChangeCount = 64100;
const AudioUnitPropertyID kParameterIDs = 64004;
const AudioUnitPropertyID kParameterName = 64005;

enum Status { kDone = 0, kComponentError = 1, kUsageError = 2, kInputError = 3 };

// One line for the user; a command line of the wrong shape is followed by the usage line, while a
// value or a file that is refused (NaN, a clash of files) says all in its own line, as a failure
// of the script session does (HostFailure.h).
struct Failure : HostFailure {
  Failure(enum Status status, const std::string& line) : HostFailure(CantorelHostStatus(status), line) {}
};

struct MisshapenCommandLine : Failure {
  explicit MisshapenCommandLine(const std::string& line) : Failure(kUsageError, line) {}
};

struct CommandLine {
  bool listParameters = false;  // the command is parameters, not editor
  std::string unitPath, viewPath, out, events;
  std::vector<std::pair<std::string, std::string>> settings;  // NAME and VALUE as given
  bool compositing = false;
  bool placed = false;  // --at given
  // Where the view is created in a window without compositing: the content's top-left, where
  // cantorel-host puts its editor, unless --at says otherwise.
  Float32Point location{0, 0};
};

// "X,Y": two whole numbers of pixels from 0 to 1000.
Float32Point ParseLocation(const std::string& text) {
  int x = -1, y = -1, used = 0;
  if (std::sscanf(text.c_str(), "%4d,%4d%n", &x, &y, &used) != 2 || size_t(used) != text.size() || x < 0 || y < 0 ||
      x > 1000 || y > 1000)
    throw Failure(kUsageError, "--at takes X,Y, two whole numbers of pixels from 0 to 1000, not '" + text + "'");
  return Float32Point{float(x), float(y)};
}

// A bundle of this build by its path from the program's folder, as the lines that name it show it:
// without the steps up from the program's folder.
std::string BundleOfThisBuild(const std::string& programPath, const char* fromProgram) {
  return (std::filesystem::path(programPath).parent_path() / fromProgram).lexically_normal().string();
}

// A 4-character code as the host programs quote it ('aufx').
std::string Code(OSType code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xFF);
  return "'" + PrintableText(text) + "'";
}

CommandLine Parse(const std::vector<std::string>& args, const std::string& programPath) {
  CommandLine line;
  line.unitPath = BundleOfThisBuild(programPath, CANTOREL_AU_BUNDLE_FROM_PROGRAM);
  line.viewPath = BundleOfThisBuild(programPath, CANTOREL_VIEW_BUNDLE_FROM_PROGRAM);
  bool editor = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* option) -> const std::string& {
      if (i + 1 >= args.size()) throw MisshapenCommandLine(std::string(option) + " needs a value");
      return args[++i];
    };
    if (a == "--unit") line.unitPath = value("--unit");
    else if (a == "--view") line.viewPath = value("--view");
    else if (a == "--events") line.events = value("--events");
    else if (a == "--compositing") line.compositing = true;
    else if (a == "--at") {
      line.location = ParseLocation(value("--at"));
      line.placed = true;
    } else if (a == "--set") {
      const std::string& setting = value("--set");
      size_t eq = setting.find('=');
      if (eq == std::string::npos || eq == 0) throw MisshapenCommandLine("--set takes NAME=VALUE, not '" + setting + "'");
      // NaN and the infinities are no value for anything: refused before anything runs.
      if (CommandLineValue::IsNotFinite(setting.substr(eq + 1)))
        throw Failure(kUsageError,
                      "--set " + setting + ": " + CommandLineValue::NotFiniteReason(setting.substr(eq + 1)));
      line.settings.push_back({setting.substr(0, eq), setting.substr(eq + 1)});
    } else if (!editor && !line.listParameters && a == "editor") editor = true;
    else if (!editor && !line.listParameters && a == "parameters") line.listParameters = true;
    else if (editor && line.out.empty() && (a == "-" || a.empty() || a[0] != '-')) line.out = a;
    else throw MisshapenCommandLine("unexpected '" + a + "'");
  }
  if (line.listParameters) {
    if (!line.settings.empty() || !line.events.empty() || line.compositing || line.placed)
      throw MisshapenCommandLine("parameters takes none of --set, --events, --compositing and --at");
    return line;
  }
  if (!editor) throw MisshapenCommandLine("no command: editor or parameters");
  if (line.out.empty()) throw MisshapenCommandLine("editor needs OUT");
  // A compositing window puts the view at the content's top-left: --at would do nothing.
  if (line.compositing && line.placed)
    throw Failure(kUsageError, "--at places the view in a window without compositing; with --compositing it "
                               "sits at the content's top-left");
  return line;
}

// The bundle at `path` of a component of the kind `kind` (--unit a unit's, --view a view's),
// through the walk of its name in `files` where it was named there.
Component Register(const std::string& path, audiounit::ComponentKind kind, const NamedFiles* files = nullptr) {
  std::string error;
  Component c = files ? audiounit::RegisterComponentBundle(path, files->Walked(path)->End(), &error, kind)
                      : audiounit::RegisterComponentBundle(path, &error, kind);
  if (!c) throw Failure(kComponentError, error);
  return c;
}

// The unit's parameters by the names the view binds them under, in the unit's order.
typedef std::vector<std::pair<std::string, AudioUnitParameterID>> ParameterNameList;

ParameterNameList ParameterList(AudioUnit unit) {
  ParameterNameList names;
  uint32_t size = 0;
  if (AudioUnitGetPropertyInfo(unit, kParameterIDs, kAudioUnitScope_Global, 0, &size, nullptr)) return names;
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (ids.empty() || AudioUnitGetProperty(unit, kParameterIDs, kAudioUnitScope_Global, 0, ids.data(), &size)) return names;
  for (AudioUnitParameterID id : ids) {
    struct {
      AudioUnitParameterID id;
      CFStringRef name;
    } entry{id, nullptr};
    uint32_t entrySize = sizeof entry;
    if (AudioUnitGetProperty(unit, kParameterName, kAudioUnitScope_Global, 0, &entry, &entrySize) || !entry.name) continue;
    names.emplace_back(__CFStringToUTF8(entry.name), id);
    CFRelease(entry.name);
  }
  return names;
}

// The refusal of a name no parameter has: the nearest names, then every name the unit takes.
std::string NoParameterNamed(const std::string& name, const ParameterNameList& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry.first);
  const std::vector<std::string> nearest = NearNames::Nearest(name, names);
  std::string line = "the unit has no parameter named '" + name + "'";
  if (!nearest.empty()) line += ": the nearest is " + NearNames::Listed(nearest, '\'');
  if (names.empty()) return line + "; it has none";
  return line + "; it takes " + NearNames::Listed(names, '\'') + " (cantorel-auhost parameters lists their values)";
}

// The value strings of an indexed parameter, in order; empty for any other.
std::vector<std::string> ValueNames(const CAAUParameter& parameter) {
  std::vector<std::string> names;
  if (CFArrayRef list = parameter.GetNamedParams())
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
      names.push_back(__CFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i))));
  return names;
}

// Sets a parameter by the rule every host program applies (CommandLineValue.h): an indexed one
// takes one of its value names or a number, which becomes the nearest item of its list; any other
// a number, brought into its range. Answers "NAME=GIVEN took VALUE" when the value the unit holds
// afterwards differs from the one given (a name given is taken as it is), VALUE an indexed
// parameter's value name ("key=99 took G#"); empty otherwise.
std::string SetParameter(AudioUnit unit, AudioUnitParameterID id, const std::string& name, const std::string& text) {
  const CAAUParameter parameter(unit, id, kAudioUnitScope_Global, 0);
  const AudioUnitParameterInfo& info = parameter.ParamInfo();
  const std::vector<std::string> names = ValueNames(parameter);
  double value = 0.0;
  bool named = false;
  for (size_t i = 0; i < names.size() && !named; ++i)
    if (names[i] == text) {
      value = info.minValue + double(i);
      named = true;
    }
  double given = 0.0;
  if (!named) {
    if (CommandLineValue::Read(text, &given) != CommandLineValue::kNumber) {
      std::string takes = "a number";
      if (!names.empty()) {
        takes.clear();
        for (const std::string& item : names) takes += (takes.empty() ? "\"" : ", \"") + item + "\"";
        takes += " or an index from 0 to " + std::to_string(names.size() - 1);
      }
      throw Failure(kInputError,
                    "'" + name + "' takes " + takes + ", not '" + text + "'" + NearNames::SpeltAs(text, names, '"'));
    }
    value = parameter.IsIndexedParam()
                ? info.minValue + double(CommandLineValue::NearestIndex(given - info.minValue,
                                                                        parameter.GetNumIndexedParams()))
                : CommandLineValue::Clamped(given, info.minValue, info.maxValue);
  }
  AudioUnitParameter p{unit, id, kAudioUnitScope_Global, 0};
  if (AUParameterSet(nullptr, nullptr, &p, AudioUnitParameterValue(value), 0))
    throw Failure(kInputError, "the unit refused " + name + "=" + text);
  AudioUnitParameterValue held = 0;
  if (AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &held))
    throw Failure(kComponentError, "the unit did not answer the value of " + name);
  const double wanted = named ? value : given;
  // A number too small for a double was given as more than the 0 it became: say so.
  if (!CommandLineValue::IsBelowRange(text) && std::fabs(double(held) - wanted) <= 1e-6 * std::max(1.0, std::fabs(wanted)))
    return std::string();
  // An indexed parameter's value is said as its name, as the other host programs say it.
  const double index = std::round(double(held) - info.minValue);
  if (index >= 0 && index < double(names.size())) return name + "=" + text + " took " + names[size_t(index)];
  return name + "=" + text + " took " + CommandLineValue::Text(held);
}

// What a parameter takes and its default, as `parameters` lists them: "takes \"Bypass\", \"On\" or an
// index from 0 to 1, default \"Bypass\"", or "takes a number from 0 to 400, default 50".
std::string Takes(const CAAUParameter& parameter) {
  const AudioUnitParameterInfo& info = parameter.ParamInfo();
  const std::vector<std::string> names = ValueNames(parameter);
  if (names.empty())
    return "takes a number from " + CommandLineValue::Text(info.minValue) + " to " +
           CommandLineValue::Text(info.maxValue) + ", default " + CommandLineValue::Text(info.defaultValue);
  std::string quoted;
  for (const std::string& item : names) quoted += (quoted.empty() ? "\"" : ", \"") + item + "\"";
  const double index = std::round(double(info.defaultValue) - info.minValue);
  const std::string byDefault = index >= 0 && index < double(names.size()) ? "\"" + names[size_t(index)] + "\""
                                                                          : CommandLineValue::Text(info.defaultValue);
  return "takes " + quoted + " or an index from 0 to " + std::to_string(names.size() - 1) + ", default " + byDefault;
}

// Each parameter of the unit, by the name --set takes, in the unit's order.
void ListParameters(const CommandLine& line, std::ostream& out) {
  Component unitComponent = Register(line.unitPath, audiounit::ComponentKind::kUnit);
  AudioUnit unit = nullptr;
  if (OpenAComponent(unitComponent, &unit)) throw Failure(kComponentError, "the unit did not open");
  try {
    ComponentDescription description{};
    GetComponentInfo(unitComponent, &description);
    const ParameterNameList list = ParameterList(unit);
    out << "Parameters of " << Code(description.componentSubType) << ": " << list.size() << "\n";
    for (const auto& entry : list) {
      const CAAUParameter parameter(unit, entry.second, kAudioUnitScope_Global, 0);
      out << "\n" << PrintableText(entry.first) << "\n   " << PrintableText(Takes(parameter)) << "\n";
    }
  } catch (...) {
    CloseComponent(unit);
    throw;
  }
  CloseComponent(unit);
}

struct Gestures {
  std::map<AudioUnitParameterID, std::string> names;
  std::vector<std::string> lines;
};

void HeardGesture(void* userData, AudioUnitCarbonView, const AudioUnitParameter* p, AudioUnitCarbonViewEventID event,
                  const void*) {
  auto* gestures = static_cast<Gestures*>(userData);
  auto it = gestures->names.find(p->mParameterID);
  std::string name = it != gestures->names.end() ? it->second : "parameter " + std::to_string(p->mParameterID);
  gestures->lines.push_back(std::string(event == kEventControl_MouseDownInControl ? "begin " : "end ") + name);
}

// The host window's content made the size of the editor's pane at its place, as a host fits its
// window to the view it shows.
void FitWindowToPane(WindowRef window, ControlRef pane) {
  Rect paneBounds{}, content{};
  GetControlBounds(pane, &paneBounds);
  GetWindowBounds(window, kWindowContentRgn, &content);
  content.right = int16_t(content.left + paneBounds.right);
  content.bottom = int16_t(content.top + paneBounds.bottom);
  SetWindowBounds(window, kWindowContentRgn, &content);
  Rect whole{0, 0, int16_t(content.bottom - content.top), int16_t(content.right - content.left)};
  InvalWindowRect(window, &whole);
}

// Where the program's lines go once its outputs are known: never into an output (NamedFiles.h).
// An output on both standard streams is refused with status 2, as a clash is.
std::ostream& Routed(const NamedFiles& files, std::ostream& out, std::ostream& err) {
  try {
    return RouteMessages(files, out, err);
  } catch (const FileClash& clash) {
    throw Failure(kUsageError, clash.what());
  }
}

void RunEditor(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // The script is read and checked whole before any bundle is loaded; its points are checked again
  // against the editor's size once the editor is open. No file the command or the script writes
  // may be one it reads or another it writes (NamedFiles.h).
  NamedFiles files;
  files.Picture("OUT", line.out);
  files.InputFolder("the unit's bundle", line.unitPath);
  files.InputFolder("the view's bundle", line.viewPath);
  NameEnvironmentFiles(&files);
  EditorScriptSession session(line.events, std::move(files));
  std::ostream& summary = Routed(session.Files(), out, err);
  try {
    CheckWritable(line.out, session.Files().Walked(line.out));
  } catch (const std::runtime_error& e) {
    throw Failure(kInputError, e.what());
  }
  const std::string warning = PictureNameWarning(line.out);
  if (!warning.empty()) err << kProgram << "warning: " << PrintableText(warning) << "\n";
  Component unitComponent = Register(line.unitPath, audiounit::ComponentKind::kUnit, &session.Files());
  Component viewComponent = Register(line.viewPath, audiounit::ComponentKind::kView, &session.Files());
  AudioUnit unit = nullptr;
  AudioUnitCarbonView view = nullptr;
  if (OpenAComponent(unitComponent, &unit)) throw Failure(kComponentError, "the unit did not open");
  if (OpenAComponent(viewComponent, &view)) {
    CloseComponent(unit);
    throw Failure(kComponentError, "the view did not open");
  }
  Gestures gestures;
  carbon::HostWindowSpec spec;
  spec.compositing = line.compositing;
  carbon::HostWindow host = carbon::MakeHostWindow(spec);
  auto close = [&] {
    CloseComponent(view);
    CloseComponent(unit);
    DisposeWindow(host.window);
  };
  try {
    const ParameterNameList list = ParameterList(unit);
    std::map<std::string, AudioUnitParameterID> names(list.begin(), list.end());
    for (const auto& n : names) gestures.names[n.second] = n.first;
    ControlRef root = nullptr;
    if (GetRootControl(host.window, &root) != noErr) CreateRootControl(host.window, &root);
    Float32Point location = line.location;
    Float32Point size{300, 200};
    ControlRef pane = nullptr;
    AudioUnitCarbonViewSetEventListener(view, HeardGesture, &gestures);
    OSStatus status = AudioUnitCarbonViewCreate(view, unit, host.window, root, &location, &size, &pane);
    if (status) throw Failure(kComponentError, "the view could not create its editor (status " + std::to_string(status) + ")");
    CheckBundleRefusals();
    std::vector<std::string> taken;
    for (const auto& setting : line.settings) {
      auto it = names.find(setting.first);
      if (it == names.end()) throw Failure(kInputError, NoParameterNamed(setting.first, list));
      taken.push_back(SetParameter(unit, it->second, setting.first, setting.second));
    }
    FitWindowToPane(host.window, pane);
    carbon::Run(0.1);
    carbon::Update();
    Rect paneBounds{};
    GetControlBounds(pane, &paneBounds);
    session.Fit(paneBounds.right, paneBounds.bottom);
    EventScriptPlayer::Hooks hooks;
    hooks.warn = [&](const std::string& warning) { err << kProgram << "warning: " << PrintableText(warning) << "\n"; };
    hooks.snapshot = [&](const std::string& shot) {
      CheckBundleRefusals();
      EventScriptPlayer::WriteSnapshot(host.window, shot, session.Files().Walked(shot));
    };
    session.Play(host.window, hooks);
    carbon::Run(0.1);
    carbon::Update();
    CheckBundleRefusals();
    try {
      // Whole or not at all.
      EventScriptPlayer::WriteSnapshot(host.window, line.out, session.Files().Walked(line.out));
    } catch (const std::runtime_error& e) {
      throw Failure(kInputError, e.what());
    }
    uint32_t presets = 0, presetsSize = sizeof presets;
    AudioUnitGetProperty(unit, kPresetChangeCount, kAudioUnitScope_Global, 0, &presets, &presetsSize);
    for (const std::string& t : taken)
      if (!t.empty()) summary << "Set       " << PrintableText(t) << "\n";
    // The picture is the window's content as it stands: a script's `size` line may have changed it.
    Rect content{};
    GetWindowBounds(host.window, kWindowContentRgn, &content);
    ComponentDescription unitDescription{};
    GetComponentInfo(unitComponent, &unitDescription);
    summary << "Editor    " << Code(unitDescription.componentSubType) << " " << content.right - content.left << " x "
            << content.bottom - content.top << " written to " << PrintableText(line.out) << "\n";
    for (const std::string& g : gestures.lines) summary << "Gesture   " << PrintableText(g) << "\n";
    summary << "Presets   " << presets << "\n";
  } catch (...) {
    close();
    throw;
  }
  close();
}

}  // namespace

int RunCantorelAUHost(const std::vector<std::string>& args, const std::string& programPath, std::ostream& out,
                      std::ostream& err) {
  for (const std::string& argument : args)
    if (argument == "--help" || argument == "-h") {
      out << kUsage;
      return kDone;
    }
  const StreamKept errors(err);  // a command whose output is the error stream routes it elsewhere
  try {
    corefoundation::Clock::UseVirtualTime(0.0);
    const CommandLine line = Parse(args, programPath);
    if (line.listParameters)
      ListParameters(line, out);
    else
      RunEditor(line, out, err);
    return kDone;
  } catch (const MisshapenCommandLine& failure) {
    Say(err, kProgram, failure.what());
    err << kShortUsage;
    return failure.Status();
  } catch (const HostFailure& failure) {
    // A view that cannot verify its resources names no key file; the host does.
    SayFailure(
        err, kProgram, failure.what(),
        failure.Status() == CantorelHostStatus(kComponentError) ? ZXMLDocument::ResourceKeyTrouble() : std::string());
    return failure.Status();
  } catch (const std::exception& e) {
    SayFailure(err, kProgram, e.what());
    return kComponentError;
  }
}

}  // namespace host
}  // namespace tarvo
