#include "CantorelAUHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <stdexcept>

#include "AUCarbonViewBase.h"
#include "CAAUParameter.h"
#include "CommandLineValue.h"
#include "EventScript.h"
#include "EventScriptPlayer.h"
#include "NamedFiles.h"
#include "audiounit/AudioUnitUtilities.h"
#include "audiounit/ComponentBundles.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/Clock.h"

namespace tarvo {
namespace host {

namespace {

const char kProgram[] = "cantorel-auhost: ";
const char kUsage[] =
    "usage: cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png [--set NAME=VALUE]... [--events FILE] "
    "[--compositing] [--at X,Y]\n";
// The test unit's custom property that counts the PresetChanged calls it heard.
const AudioUnitPropertyID kPresetChangeCount = 64100;
const AudioUnitPropertyID kParameterIDs = 64004;
const AudioUnitPropertyID kParameterName = 64005;

enum Status { kDone = 0, kComponentError = 1, kUsageError = 2, kInputError = 3 };

// One line for the user; a command line of the wrong shape is followed by the usage line, while a
// value or a file that is refused (NaN, a clash of files) says all in its own line.
struct Failure : std::runtime_error {
  Failure(Status status, const std::string& line) : std::runtime_error(line), status(status) {}
  Status status;
};

struct MisshapenCommandLine : Failure {
  explicit MisshapenCommandLine(const std::string& line) : Failure(kUsageError, line) {}
};

struct CommandLine {
  std::string unitPath, viewPath, out, events;
  std::vector<std::pair<std::string, std::string>> settings;  // NAME and the number given, as text
  bool compositing = false;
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

// A number as every host program reads one (CommandLineValue.h): NaN and the infinities are a bad
// command line (status 2), any other text that is no number a value that cannot be used (3).
double ParseValue(const std::string& text, const std::string& what) {
  double value = 0.0;
  switch (CommandLineValue::Read(text, &value)) {
    case CommandLineValue::kNumber: return value;
    case CommandLineValue::kNotFinite: throw Failure(kUsageError, "--set " + what + ": NaN and infinities are no value");
    default: throw Failure(kInputError, "'" + text + "' is not a number (" + what + ")");
  }
}

CommandLine Parse(const std::vector<std::string>& args, const std::string& programPath) {
  CommandLine line;
  std::string folder = programPath.substr(0, programPath.find_last_of('/') + 1);
  line.unitPath = folder + CANTOREL_AU_BUNDLE_FROM_PROGRAM;
  line.viewPath = folder + CANTOREL_VIEW_BUNDLE_FROM_PROGRAM;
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
    else if (a == "--at") line.location = ParseLocation(value("--at"));
    else if (a == "--set") {
      const std::string& setting = value("--set");
      size_t eq = setting.find('=');
      if (eq == std::string::npos || eq == 0) throw MisshapenCommandLine("--set takes NAME=VALUE, not '" + setting + "'");
      ParseValue(setting.substr(eq + 1), setting);  // refused now, before anything is loaded
      line.settings.push_back({setting.substr(0, eq), setting.substr(eq + 1)});
    } else if (!editor && a == "editor") editor = true;
    else if (editor && line.out.empty() && (a.empty() || a[0] != '-')) line.out = a;
    else throw MisshapenCommandLine("unexpected '" + a + "'");
  }
  if (!editor) throw MisshapenCommandLine("no command: editor is the one command");
  if (line.out.empty()) throw MisshapenCommandLine("editor needs OUT");
  return line;
}

Component Register(const std::string& path) {
  std::string error;
  Component c = audiounit::RegisterComponentBundle(path, &error);
  if (!c) throw Failure(kComponentError, error);
  return c;
}

// The unit's parameters by the names the view binds them under.
std::map<std::string, AudioUnitParameterID> ParameterNames(AudioUnit unit) {
  std::map<std::string, AudioUnitParameterID> names;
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
    names[__CFStringToUTF8(entry.name)] = id;
    CFRelease(entry.name);
  }
  return names;
}

// Sets a parameter as the unit normalises it (CommandLineValue.h): an indexed one to the nearest
// item of its list, any other into its range. Answers "NAME=GIVEN took VALUE" when the value the
// unit holds afterwards differs from the one given (a number too small for a double, taken as 0,
// among them); empty otherwise.
std::string SetParameter(AudioUnit unit, AudioUnitParameterID id, const std::string& name, const std::string& text) {
  const double given = ParseValue(text, name + "=" + text);
  const CAAUParameter parameter(unit, id, kAudioUnitScope_Global, 0);
  const AudioUnitParameterInfo& info = parameter.ParamInfo();
  const double value =
      parameter.IsIndexedParam()
          ? info.minValue + double(CommandLineValue::NearestIndex(given - info.minValue, parameter.GetNumIndexedParams()))
          : CommandLineValue::Clamped(given, info.minValue, info.maxValue);
  AudioUnitParameter p{unit, id, kAudioUnitScope_Global, 0};
  if (AUParameterSet(nullptr, nullptr, &p, AudioUnitParameterValue(value), 0))
    throw Failure(kInputError, "the unit refused " + name + "=" + text);
  AudioUnitParameterValue held = 0;
  if (AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &held))
    throw Failure(kComponentError, "the unit did not answer the value of " + name);
  if (std::fabs(double(held) - given) <= 1e-6 * std::max(1.0, std::fabs(given)) && !CommandLineValue::IsBelowRange(text))
    return std::string();
  return name + "=" + text + " took " + CommandLineValue::Text(held);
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

// The script's text, read and checked whole before any bundle is loaded; its points are checked
// again against the editor's size once the editor is open. No file the command or the script
// writes may be one it reads or another it writes (NamedFiles.h).
std::string ReadScript(const CommandLine& line) {
  const std::string& file = line.events;
  NamedFiles files;
  files.Picture("OUT", line.out);
  files.Input("--events", file);
  std::string text;
  const auto check = [&] {
    try {
      files.Check();
    } catch (const FileClash& clash) {
      throw Failure(kUsageError, clash.what());
    }
  };
  check();  // the command's own files, before the script is read
  if (!file.empty()) {
    try {
      text = EventScript::ReadText(file);
      const EventScript unsized = EventScript::Read(text, EventScript::Options());
      for (const EventScript::NamedFile& named : unsized.Files()) NameScriptFile(named, &files);
      unsized.CheckFiles();
    } catch (const EventScriptError& e) {
      throw Failure(kInputError, "'" + file + "': " + e.what());
    }
  }
  check();
  return text;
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

void RunEditor(const CommandLine& line, std::ostream& out) {
  const std::string script = ReadScript(line);
  Component unitComponent = Register(line.unitPath);
  Component viewComponent = Register(line.viewPath);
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
    std::map<std::string, AudioUnitParameterID> names = ParameterNames(unit);
    for (const auto& n : names) gestures.names[n.second] = n.first;
    ControlRef root = nullptr;
    if (GetRootControl(host.window, &root) != noErr) CreateRootControl(host.window, &root);
    Float32Point location = line.location;
    Float32Point size{300, 200};
    ControlRef pane = nullptr;
    AudioUnitCarbonViewSetEventListener(view, HeardGesture, &gestures);
    OSStatus status = AudioUnitCarbonViewCreate(view, unit, host.window, root, &location, &size, &pane);
    if (status) throw Failure(kComponentError, "the view could not create its editor (status " + std::to_string(status) + ")");
    std::vector<std::string> taken;
    for (const auto& setting : line.settings) {
      auto it = names.find(setting.first);
      if (it == names.end()) throw Failure(kInputError, "the unit has no parameter named '" + setting.first + "'");
      taken.push_back(SetParameter(unit, it->second, setting.first, setting.second));
    }
    FitWindowToPane(host.window, pane);
    carbon::Run(0.1);
    carbon::Update();
    if (!script.empty()) {
      Rect paneBounds{};
      GetControlBounds(pane, &paneBounds);
      EventScript::Options options;
      options.width = paneBounds.right;
      options.height = paneBounds.bottom;
      EventScript actions;
      try {
        actions = EventScript::Read(script, options);
      } catch (const EventScriptError& e) {
        throw Failure(kInputError, "'" + line.events + "': " + e.what());
      }
      EventScriptPlayer::Hooks hooks;
      hooks.settle = EventScriptPlayer::kPlugInSettleSeconds;
      EventScriptPlayer player(host.window, hooks);
      try {
        player.Play(actions);
      } catch (const EventScriptError& e) {
        throw Failure(kInputError, "'" + line.events + "': " + e.what());
      } catch (const std::runtime_error& e) {
        // Only a snapshot raises anything else: it could not be written.
        throw Failure(kInputError,
                      "'" + line.events + "': script line " + std::to_string(player.Line()) + ": " + e.what());
      }
    }
    carbon::Run(0.1);
    carbon::Update();
    try {
      EventScriptPlayer::WriteSnapshot(host.window, line.out);  // whole or not at all
    } catch (const std::runtime_error& e) {
      throw Failure(kInputError, e.what());
    }
    uint32_t presets = 0, presetsSize = sizeof presets;
    AudioUnitGetProperty(unit, kPresetChangeCount, kAudioUnitScope_Global, 0, &presets, &presetsSize);
    for (const std::string& t : taken)
      if (!t.empty()) out << "Set       " << t << "\n";
    for (const std::string& g : gestures.lines) out << "Gesture   " << g << "\n";
    out << "Presets   " << presets << "\n";
  } catch (...) {
    close();
    throw;
  }
  close();
}

}  // namespace

int RunCantorelAUHost(const std::vector<std::string>& args, const std::string& programPath, std::ostream& out,
                      std::ostream& err) {
  try {
    corefoundation::Clock::UseVirtualTime(0.0);
    RunEditor(Parse(args, programPath), out);
    return kDone;
  } catch (const MisshapenCommandLine& failure) {
    err << kProgram << failure.what() << "\n" << kUsage;
    return failure.status;
  } catch (const Failure& failure) {
    err << kProgram << failure.what() << "\n";
    return failure.status;
  } catch (const std::exception& e) {
    err << kProgram << e.what() << "\n";
    return kComponentError;
  }
}

}  // namespace host
}  // namespace tarvo
