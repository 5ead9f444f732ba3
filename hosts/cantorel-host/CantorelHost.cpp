#include "CantorelHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "AlertLog.h"
#include "AudioFile.h"
#include "AudioReader.h"
#include "AudioWriter.h"
#include "BundleRefusals.h"
#include "EditorScriptSession.h"
#include "EnvironmentFiles.h"
#include "EventScriptPlayer.h"
#include "NamedFiles.h"
#include "NearNames.h"
#include "OutputFile.h"
#include "PrintableText.h"
#include "ScratchFile.h"
#include "ZXMLDocument.h"
#include "HostCommandLine.h"
#include "InstanceRender.h"
#include "InstanceSettings.h"
#include "MorwickSampleRates.h"
#include "carbon/MacWindows.h"
#include "corefoundation/Clock.h"
#include "protools/host/HostError.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace host {

using protools::EffectTypeInfo;
using protools::GroupInfo;
using protools::PlugInBundle;
using protools::PlugInInstance;

const char* const kCantorelHostUsage =
    "usage: cantorel-host [--bundle PATH] COMMAND\n"
    "       cantorel-host [--bundle PATH] controls [--type ID]\n"
    "       cantorel-host [--bundle PATH] render IN OUT [OPTIONS]\n"
    "       cantorel-host [--bundle PATH] editor OUT.png [OPTIONS]\n"
    "\n"
    "Loads the Cantorel plug-in bundle as a host program does, through its entry point only.\n"
    "\n"
    "commands:\n"
    "  types           the plug-in group and its effect types: ids, names, channel formats,\n"
    "                  categories and page tables\n"
    "  controls        the host controls of a type (default: the first): number, every form of\n"
    "                  the name, id, the element it sets, kind, range and default\n"
    "  render IN OUT   plays IN (WAV, AIFF or FLAC, mono or stereo, at its own rate, from 8000 to\n"
    "                  10485759 Hz, the rates the engine processes soundly) through one effect\n"
    "                  type and writes OUT in IN's format; prints the latency, the frames\n"
    "                  rendered and the speed as a multiple of real time. IN \"-\" is the\n"
    "                  standard input, OUT \"-\" the standard output, always as a WAV (what is\n"
    "                  printed then goes to the error stream)\n"
    "  editor OUT.png  opens the editor of one type (default psRT) in a host window after the\n"
    "                  settings (--load-chunk or --preset, --element, --set), optionally plays a\n"
    "                  file through it and a script of user actions against it, and writes the\n"
    "                  window as PNG to OUT\n"
    "\n"
    "render options:\n"
    "  --type ID       the effect type (cantorel-host types lists them; controls takes it too);\n"
    "                  default: the AudioSuite type for IN's channels\n"
    "  --set NAME=VALUE\n"
    "                  sets a host control, named by any form of its name (\"Correct Pitch\") or\n"
    "                  by the element it sets (\"pitchCorrectionOnOff\"). A discrete control takes\n"
    "                  a value as the plug-in shows it or an index, a continuous one a number in\n"
    "                  its range (controls lists what each takes). The plug-in names no\n"
    "                  elements to a host: the host moves each control once, reads in the\n"
    "                  settings chunk which element followed it, and moves it back\n"
    "  --element NAME=VALUE\n"
    "                  sets an element that the settings chunk stores, published or not: the\n"
    "                  chunk is read, every stored state of that name edited and the chunk handed\n"
    "                  back, as a host restores a session. A discrete element takes a value name\n"
    "                  (its stored list, or the texts of the control that sets it) or an index, a\n"
    "                  float element a number (currentScaleIndex=1); a value the plug-in brings\n"
    "                  into its range or list is printed as the value the element took\n"
    "  --preset FILE   starts from a preset file (\"Tarvo Plug-In Preset\")\n"
    "  --load-chunk FILE\n"
    "                  starts from a chunk saved with --save-chunk (its header names the chunk)\n"
    "  --save-chunk FILE\n"
    "                  saves the settings chunk as it stands after the render\n"
    "  --chunk ID      the settings chunk: the one whose text holds the element states, which\n"
    "                  --element, --preset and --save-chunk use (default xmlC)\n"
    "  --midi NOTE@SECONDS[+SECONDS]\n"
    "                  real-time types: a note-on (channel 1, velocity 100) at SECONDS into IN\n"
    "                  and, with +SECONDS, its note-off that much later; NOTE is a number (60) or a\n"
    "                  name (C4, F#3, Bb2; C4 is 60); repeat it for more notes. A note after\n"
    "                  IN's end changes nothing and is warned of\n"
    "  --buffer N      the host buffer (real time) or block (AudioSuite) in frames (default 512)\n"
    "  --bypass        switches the master bypass on\n"
    "  --no-align      real-time types: keep the reported latency in OUT; by default the output\n"
    "                  is moved back by it, as a host's delay compensation does (a bypassed\n"
    "                  real-time type delays its input by the latency it reports). An offline type\n"
    "                  removes its latency itself and refuses it\n"
    "\n"
    "editor options: --type, --set, --element, --preset, --load-chunk and --save-chunk (after the\n"
    "script) as for render, and:\n"
    "  --render IN     plays IN through the instance (a real-time type of IN's channels) while the\n"
    "                  editor is open: the clock follows the audio and the host's main thread\n"
    "                  runs between buffers, so the editor's graph and meter show IN's end\n"
    "  --events FILE   user actions, one a line, in the script format all the host programs\n"
    "                  read (docs/scripts.md, \"Scripts of user actions\"): at, wait, click,\n"
    "                  double-click, release, move, drag, wheel, key, size, choose X Y ITEM (a\n"
    "                  popup's item by its text), dialog ok|cancel (the next modal dialog), dialog\n"
    "                  open|save FILE (the next file dialog), snapshot FILE.png. Points are in the\n"
    "                  window and must lie inside it\n"
    "\n"
    "The settings are applied in this order: --load-chunk or --preset, every --element, every\n"
    "--set in the order given, then --bypass.\n"
    "\n"
    "options:\n"
    "  --bundle PATH   the Cantorel.bundle to load (default: the one built with this program)\n"
    "  --help          this text\n"
    "\n"
    "Alerts that the plug-in shows go to the error stream as lines \"cantorel-host: alert ...\",\n"
    "unless CANTOREL_PRINT_ALERTS is 0; one shown while it loads a chunk or preset that it then takes\n"
    "(another preset version) is followed by a warning that says so, and the render goes on. A\n"
    "warning also says when a render is the input as it went in (correction and transposition both\n"
    "off, as the plug-in starts) and when --midi notes change nothing (AcceptMIDI off).\n"
    "A bad command line ends with status 2 (so do NaN and infinities as values, and an output that\n"
    "names an input or another output, the standard streams included whatever they are and the\n"
    "resource key among the inputs, or that lies inside the bundle, wherever its links lead, or in\n"
    "the preferences' folder), a bundle that does not load, that another user owns or lies in a\n"
    "folder another user owns or may write to (but a sticky one), or a plug-in that refuses an\n"
    "instance or fails with 1, a file, name or value that cannot be used with 3. A value out of\n"
    "a control's range or list is taken as the plug-in takes it, and the value taken is printed.\n"
    "Everything else is checked before OUT and the saved chunk are opened, and they before the\n"
    "render; files are written whole or not at all, the chunk only once OUT is; the standard output\n"
    "and FIFOs are written as the render goes. A link is followed and its target written (but\n"
    "another user's link in a folder others may write to, and any link in such a folder that is not\n"
    "sticky, are refused with 3), a FIFO or a device is written in place, and a name of a descriptor\n"
    "(/dev/stdout, /dev/fd/N) is written through it, whatever it refers to. What the program prints\n"
    "goes where no output is. A signal that ends the program leaves no temporary file.\n";

namespace {

const char* const kProgram = "cantorel-host: ";
// What no arguments show: the forms of the command line and where the rest is.
const char* const kShortUsage =
    "usage: cantorel-host [--bundle PATH] types | controls [--type ID] | render IN OUT [OPTIONS] | editor OUT\n"
    "cantorel-host --help lists the commands and the options.\n";
// Host time given to the plug-in after its set-up and after its settings, before the audio: its
// timers deliver what the settings changed, as they would between a user's edit and playback.
const double kSettleSeconds = 0.25;

// Every form of a name list, quoted, longest first.
std::string QuotedForms(const std::vector<std::string>& forms) {
  std::string text;
  for (const std::string& form : forms) text += (text.empty() ? "\"" : ", \"") + PrintableText(form) + "\"";
  return text.empty() ? "(none)" : text;
}

std::string Code(uint32_t code) { return "'" + PrintableText(protools::FourCCString(code)) + "'"; }

std::string Number(double value, const char* format = "%g") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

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

// The platform clock in virtual time while a command runs (InstanceRender.h), and as it was after.
class VirtualClock {
 public:
  VirtualClock() : fWasVirtual(corefoundation::Clock::IsVirtual()) {
    if (!fWasVirtual) corefoundation::Clock::UseVirtualTime(corefoundation::Clock::Now());
  }
  ~VirtualClock() {
    if (!fWasVirtual) corefoundation::Clock::UseRealTime();
  }
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

 private:
  bool fWasVirtual;
};

// The bundle of the command line, through the walk of its name in `files` where it was named
// there (NameSettingsFiles).
std::shared_ptr<PlugInBundle> LoadBundle(const HostCommandLine& line, const std::string& defaultBundle,
                                         const NamedFiles* files = nullptr) {
  const bool byDefault = line.bundle.empty();
  const std::string& path = byDefault ? defaultBundle : line.bundle;
  try {
    return files ? PlugInBundle::Load(path, files->Walked(path)->End()) : PlugInBundle::Load(path);
  } catch (const std::exception& e) {
    throw HostFailure(kHostBundleError,
                      std::string(e.what()) + (byDefault ? " (build the project first, or name a bundle with "
                                                           "--bundle PATH)"
                                                         : ""));
  }
}

const EffectTypeInfo& TypeWithID(const PlugInBundle& bundle, uint32_t typeID) {
  const int32_t index = bundle.FindType(typeID);
  if (index < 0) {
    std::vector<std::string> types;
    for (const EffectTypeInfo& type : bundle.Types())
      types.push_back(PrintableText(protools::FourCCString(type.typeID)));
    throw HostFailure(kHostInputError,
                      "the bundle has no type " + Code(typeID) +
                          NearNames::SpeltAs(PrintableText(protools::FourCCString(typeID)), types, '\'') +
                          "; cantorel-host types lists them");
  }
  return bundle.Types()[size_t(index)];
}

// The AudioSuite type whose input has `channels` channels.
const EffectTypeInfo& DefaultType(const PlugInBundle& bundle, size_t channels, const std::string& file) {
  for (const EffectTypeInfo& type : bundle.Types())
    if (type.kind == kDAEKind_AudioSuite && size_t(type.inputChannels) == channels) return type;
  throw HostFailure(kHostInputError, "'" + file + "' has " + Counted(channels, "channel") +
                                         ", and no AudioSuite type of the bundle takes that many");
}

// The real-time type whose input has `channels` channels; null when the bundle has none.
const EffectTypeInfo* RealTimeType(const PlugInBundle& bundle, size_t channels) {
  for (const EffectTypeInfo& type : bundle.Types())
    if (type.kind == kDAEKind_RTAS && size_t(type.inputChannels) == channels) return &type;
  return nullptr;
}

// A file at a rate the engine does not process soundly: below it the plug-in would misread voices
// (and below 44 Hz give silence), above it give silence or fail after minutes and gigabytes.
// Refused before the bundle is loaded.
void CheckSampleRate(const AudioReader& input, const std::string& name) {
  if (!MorwickProcessesSampleRate(input.SampleRate()))
    throw HostFailure(kHostInputError, SampleRateRefusal(name, input.SampleRate()));
}

std::unique_ptr<PlugInInstance> NewInstance(PlugInBundle& bundle, const EffectTypeInfo& type, double sampleRate,
                                            int32_t bufferFrames) {
  protools::InstanceSetup setup;
  setup.sampleRate = sampleRate;
  setup.hostBufferSize = bufferFrames;
  std::unique_ptr<PlugInInstance> instance;
  protools::Status status = bundle.NewInstance(type.index, setup, &instance);
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in refused an instance of " + Code(type.typeID) + " (status " +
                                            std::to_string(status) + ")");
  status = instance->Initialize();
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in could not initialise its instance of " + Code(type.typeID) +
                                            " (status " + std::to_string(status) + ")");
  return instance;
}

void PrintTypes(const PlugInBundle& bundle, std::ostream& out) {
  const GroupInfo& group = bundle.Group();
  out << "Bundle        " << PrintableText(bundle.Path()) << "\n"
      << "Identifier    " << (bundle.Identifier().empty() ? "(none)" : PrintableText(bundle.Identifier()))
      << ", version " << (bundle.Version().empty() ? "(none)" : PrintableText(bundle.Version())) << "\n"
      << "Manufacturer  " << QuotedForms(protools::NameForms(group.manufacturerNames)) << ", code "
      << Code(group.manufacturerID) << "\n"
      << "Group         " << QuotedForms(protools::NameForms(group.groupNames)) << "\n"
      << "MIDI input    " << (group.usesMIDI ? "yes" : "no") << "\n"
      << "Types         " << bundle.Types().size() << "\n";
  for (const EffectTypeInfo& type : bundle.Types()) {
    out << "\n"
        << Code(type.typeID) << "  " << Kind(type.kind) << "\n"
        << "  names       " << QuotedForms(protools::NameForms(type.names)) << "\n"
        << "  product     " << Code(type.productID) << "\n"
        << "  category    " << type.category << "\n"
        << "  channels    input " << StemFormat(type.inputStemFormat) << ", output "
        << StemFormat(type.outputStemFormat) << ", side chain " << StemFormat(type.sideChainStemFormat) << "\n"
        << "  page table  " << (type.pageTableName.empty() ? "none" : "\"" + PrintableText(type.pageTableName) + "\"")
        << "\n";
  }
}

// Two lines a control: its number and names; then its id or element, kind, range and default.
void PrintControls(const EffectTypeInfo& type, const HostControls& controls, std::ostream& out) {
  const std::vector<std::string> typeNames = protools::NameForms(type.names);
  out << "Controls of " << Code(type.typeID) << " \"" << PrintableText(typeNames.empty() ? "" : typeNames.front())
      << "\": " << controls.All().size() << "\n";
  for (const HostControls::Control& control : controls.All()) {
    const protools::ControlInfo& info = control.info;
    std::string facts;
    if (info.id != 0) facts += "id " + Code(info.id) + ", ";
    if (!control.element.empty()) facts += "element " + PrintableText(control.element) + ", ";
    const std::string shownDefault = "\"" + PrintableText(controls.Shown(control, info.defaultValue)) + "\"";
    if (info.kind == kDAEControl_Continuous) {
      facts += "continuous, " + Number(info.minimum) + " to " + Number(info.maximum) + " in steps of " +
               Number(info.step) + ", default " + Number(info.defaultNative) + " (shown " + shownDefault + ")";
    } else {
      facts += std::string(info.kind == kDAEControl_OnOff ? "on/off" : "discrete") + ", takes " +
               PrintableText(controls.Takes(control)) + ", default " + shownDefault;
    }
    if (info.isMasterBypass) facts += ", the master bypass";
    out << "\n" << info.number << "  " << QuotedForms(control.names) << "\n   " << facts << "\n";
  }
}

void RunControls(const HostCommandLine& line, const std::string& defaultBundle, AlertLog& alerts, std::ostream& out) {
  std::shared_ptr<PlugInBundle> bundle = LoadBundle(line, defaultBundle);
  if (bundle->Types().empty()) throw HostFailure(kHostBundleError, "the bundle offers no effect types");
  const EffectTypeInfo& type = line.type ? TypeWithID(*bundle, line.type) : bundle->Types().front();
  std::unique_ptr<PlugInInstance> instance = NewInstance(*bundle, type, 44100.0, line.bufferFrames);
  GiveTime(*instance, kSettleSeconds);
  HostControls controls(*instance);
  controls.LearnElements(InstanceSettings::kSettingsChunkID);
  alerts.Report();
  CheckBundleRefusals();
  PrintControls(type, controls, out);
}

// Runs `work` and answers its result; any other failure than the host's own is taken for a file
// that cannot be read or written: status kHostInputError.
template <typename Work>
auto Reported(const Work& work) -> decltype(work()) {
  try {
    return work();
  } catch (const HostFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw HostFailure(kHostInputError, e.what());
  }
}

// An output named on the command line or in its script, opened before anything is rendered through
// the walk of its name in the command's files.
std::unique_ptr<OutputFile> OpenOutput(const std::string& name, const NamedFiles& files,
                                       std::ostream& standardOutput) {
  try {
    return std::unique_ptr<OutputFile>(new OutputFile(name, files.Walked(name), standardOutput));
  } catch (const std::runtime_error& e) {
    throw HostFailure(kHostInputError, e.what());
  }
}

// No output of the command may be one of its inputs or another of its outputs (NamedFiles.h):
// refused with status 2 before anything is read or written.
void CheckNamedFiles(const NamedFiles& files) {
  try {
    files.Check();
  } catch (const FileClash& clash) {
    throw HostFailure(kHostUsageError, clash.what());
  }
}

// Where the program's lines go, once its outputs are known: never into an output (NamedFiles.h).
// An output on both standard streams is refused with status 2, as a clash is.
std::ostream& MessagesRouted(const NamedFiles& files, std::ostream& out, std::ostream& err) {
  try {
    return RouteMessages(files, out, err);
  } catch (const FileClash& clash) {
    throw HostFailure(kHostUsageError, clash.what());
  }
}

// The bundle and the settings files a render or the editor reads, and the files the environment
// names for the plug-in (the resource key, the preferences).
void NameSettingsFiles(const HostCommandLine& line, const std::string& defaultBundle, NamedFiles* files) {
  files->InputFolder("the bundle", line.bundle.empty() ? defaultBundle : line.bundle);
  NameEnvironmentFiles(files);
  files->Input("--preset", line.preset);
  files->Input("--load-chunk", line.loadChunk);
  files->Output("--save-chunk", line.saveChunk);
}

// The values taken that differ from those given: an element's as the plug-in holds it, a control's
// as "NAME=GIVEN" and the value taken.
struct TakenSettings {
  std::vector<InstanceSettings::Assignment> elements;
  std::vector<InstanceSettings::Assignment> controls;
};

// The settings of the command line applied to a fresh instance in the order the usage gives: the
// chunk file, the preset (each read through the walk of its name in `files`), the elements, the
// controls, the bypass; then, when the chunk is to be saved, a check that the instance offers it,
// before any render is made in vain.
TakenSettings ApplySettings(InstanceSettings& settings, const HostCommandLine& line, const NamedFiles& files,
                            bool savesChunk) {
  if (!line.loadChunk.empty()) settings.LoadChunk(*files.Walked(line.loadChunk));
  if (!line.preset.empty()) settings.LoadPreset(*files.Walked(line.preset));
  TakenSettings taken;
  taken.elements = settings.SetElements(line.elements);
  taken.controls = settings.SetControls(line.sets);
  if (line.bypass) settings.SetBypass();
  if (savesChunk) settings.CheckChunk();
  return taken;
}

// What the settings of a render leave without effect, each said in one line with what to give
// instead, for a bundle whose settings chunk stores the elements named: with correction and
// transposition both off, as the plug-in starts, the render is the input as it went in (unless the
// master bypass asked for that); MIDI notes change nothing while "AcceptMIDI" is not 1.
std::vector<std::string> IdleSettings(InstanceSettings& settings, const HostCommandLine& line) {
  const std::vector<std::string> stored =
      settings.StoredValues({"pitchCorrectionOnOff", "transposeOnOff", "AcceptMIDI"});
  std::vector<std::string> lines;
  if (!line.bypass && stored[0] == "0" && stored[1] == "0")
    lines.push_back("\"Correct Pitch\" and \"Transpose\" are at \"Bypass\", as the plug-in starts, so the render is "
                    "the input as it went in; --set CrPi=On corrects its pitch");
  if (!line.notes.empty() && !stored[2].empty() && stored[2] != "1")
    lines.push_back("the --midi notes changed nothing: \"AcceptMIDI\" (the editor's \"MIDI Scale\") is off; "
                    "--element AcceptMIDI=1 lets a note toggle its degree of the scale");
  return lines;
}

void PrintTaken(const TakenSettings& taken, std::ostream& summary) {
  for (const InstanceSettings::Assignment& element : taken.elements)
    summary << "Element   " << PrintableText(element.first) << " took " << PrintableText(element.second) << "\n";
  for (const InstanceSettings::Assignment& control : taken.controls)
    summary << "Set       " << PrintableText(control.first) << " took " << PrintableText(control.second) << "\n";
}

void RunRender(const HostCommandLine& line, const std::string& defaultBundle, AlertLog& alerts, std::ostream& out,
               std::ostream& err) {
  const std::string& inPath = line.operands[0];
  const std::string& outPath = line.operands[1];
  if (outPath == "-" && line.saveChunk == "-")
    throw HostFailure(kHostUsageError, "OUT and --save-chunk cannot both be the standard output");
  NamedFiles files;
  files.Input("IN", inPath);
  files.Output("OUT", outPath);
  NameSettingsFiles(line, defaultBundle, &files);
  CheckNamedFiles(files);
  std::ostream& summary = MessagesRouted(files, out, err);
  // An output the save refuses is refused before IN is touched (a pipe's first bytes stay unread).
  Reported([&] {
    CheckWritable(outPath, files.Walked(outPath));
    if (!line.saveChunk.empty()) CheckWritable(line.saveChunk, files.Walked(line.saveChunk));
    return 0;
  });
  // IN is read as the render goes: only its header now.
  std::unique_ptr<AudioReader> input =
      Reported([&] { return std::unique_ptr<AudioReader>(new AudioReader(inPath, files.Walked(inPath))); });
  CheckSampleRate(*input, inPath);

  std::shared_ptr<PlugInBundle> bundle = LoadBundle(line, defaultBundle, &files);
  const EffectTypeInfo& type =
      line.type ? TypeWithID(*bundle, line.type) : DefaultType(*bundle, input->ChannelCount(), inPath);
  if (size_t(type.inputChannels) != input->ChannelCount())
    throw HostFailure(kHostInputError, "type " + Code(type.typeID) + " takes " +
                                           Counted(type.inputChannels, "channel") + ", '" + inPath + "' has " +
                                           std::to_string(input->ChannelCount()));
  if (!line.notes.empty() && type.kind != kDAEKind_RTAS) {
    // The type to give instead: the real-time one of the file's channels.
    const EffectTypeInfo* realTime = RealTimeType(*bundle, input->ChannelCount());
    throw HostFailure(kHostUsageError, "--midi needs a real-time type; " + Code(type.typeID) + " is " +
                                           Kind(type.kind) +
                                           (realTime ? ": give --type " +
                                                           PrintableText(protools::FourCCString(realTime->typeID))
                                                     : std::string()));
  }
  // An offline type removes its latency itself: there is nothing for the host to keep.
  if (!line.align && type.kind != kDAEKind_RTAS)
    throw HostFailure(kHostUsageError, "--no-align needs a real-time type; " + Code(type.typeID) + " is " +
                                           Kind(type.kind) + ", which removes its latency itself");
  const int sampleRate = input->SampleRate();

  std::unique_ptr<PlugInInstance> instance = NewInstance(*bundle, type, double(sampleRate), line.bufferFrames);
  GiveTime(*instance, kSettleSeconds);
  alerts.Report();
  InstanceSettings settings(*instance, line.chunk, alerts);
  const TakenSettings taken = ApplySettings(settings, line, files, !line.saveChunk.empty());
  GiveTime(*instance, kSettleSeconds);
  const std::vector<std::string> idle = IdleSettings(settings, line);
  alerts.Report();
  CheckBundleRefusals();

  // Everything else is checked before the outputs are opened (a FIFO waits there for its reader);
  // they are found writable before the render, and appear only once it has succeeded.
  std::unique_ptr<OutputFile> audioOutput = OpenOutput(outPath, files, out);
  std::unique_ptr<OutputFile> chunkOutput =
      line.saveChunk.empty() ? nullptr : OpenOutput(line.saveChunk, files, out);
  const AudioFormat format = FormatWritten(input->Format(), *audioOutput);
  std::unique_ptr<AudioWriter> writer = Reported([&] {
    // OUT has IN's length: a stream's header declares it before the render, or leaves it unknown
    // as IN's did.
    return std::unique_ptr<AudioWriter>(
        new AudioWriter(*audioOutput, size_t(type.outputChannels), sampleRate, format, input->Frames()));
  });

  RenderOptions options;
  options.bufferFrames = line.bufferFrames;
  options.align = line.align;
  options.notes = line.notes;
  // IN is read and OUT written a host buffer or block at a time, so the render's memory does not
  // grow with the file; OUT takes shape beside its target and appears only at the commit.
  const protools::SignalReader read = [&](float* const* channels, int32_t frames) {
    return Reported([&] { return long(input->Read(channels, size_t(frames))); });
  };
  const protools::SignalWriter write = [&](const float* const* channels, int32_t frames) {
    Reported([&] {
      writer->Write(channels, size_t(frames));
      return 0;
    });
  };
  const RenderReport report = RenderStream(*instance, read, double(sampleRate), options, write);
  alerts.Report();
  // How much of IN there was is known once it has been read.
  for (const std::string& warning : {ShortfallWarning(inPath, input->FramesRead(), input->DeclaredFrames()),
                                     ExtensionWarning(outPath, format)})
    if (!warning.empty()) err << kProgram << "warning: " << PrintableText(warning) << "\n";
  for (const NoteSpec& note : line.notes)
    if (NoteSchedule::Frame(note.start, sampleRate) >= int64_t(input->FramesRead()))
      err << kProgram << "warning: --midi note " << note.note << " at " << Number(note.start) << " s comes after '"
          << PrintableText(inPath) << "' ends (" << Number(double(input->FramesRead()) / sampleRate, "%.2f")
          << " s) and changed nothing\n";
  for (const std::string& warning : idle) err << kProgram << "warning: " << PrintableText(warning) << "\n";
  // Both files are made whole first; the chunk is shown only once OUT has been.
  CheckBundleRefusals();
  const size_t chunkBytes = chunkOutput ? settings.SaveChunk(*chunkOutput) : 0;
  Reported([&] {
    writer->Finish();
    audioOutput->Commit();
    if (chunkOutput) chunkOutput->Commit();
    return 0;
  });
  if (writer->FramesPadded() > 0)
    err << kProgram << "warning: '" << PrintableText(outPath) << "' ends with "
        << Counted(writer->FramesPadded(), "frame")
        << " of silence: its header, sent before IN ended, declared IN's length\n";
  const std::string clipped = ClipWarning(outPath, writer->SamplesClipped(), format);
  if (!clipped.empty()) err << kProgram << "warning: " << PrintableText(clipped) << "\n";

  const double rate = double(sampleRate);
  const double audioSeconds = double(report.frames) / rate;
  const std::vector<std::string> typeNames = protools::NameForms(type.names);
  const int channels = type.outputChannels;
  summary << "Type      " << Code(type.typeID) << " \"" << PrintableText(typeNames.empty() ? "" : typeNames.front())
          << "\", "
      << Kind(type.kind) << ", " << Counted(channels, "channel")
      << " at " << sampleRate << " Hz, buffer " << line.bufferFrames << "\n"
      << "Latency   " << Counted(report.latency, "frame") << " (" << Number(1000.0 * report.latency / rate, "%.1f")
      << " ms), "
      << (type.kind != kDAEKind_RTAS ? "removed by the plug-in"
          : line.align               ? "removed by the host"
                                     : "kept in the output")
      << "\n";
  PrintTaken(taken, summary);
  summary << "Rendered  " << Counted(report.frames, "frame") << " (" << Number(audioSeconds, "%.2f") << " s) in "
      << Number(report.seconds, "%.3f") << " s, " << Number(audioSeconds / std::max(report.seconds, 1e-6), "%.1f")
      << " x real time\n"
      << "Wrote     " << PrintableText(outPath) << "\n";
  if (chunkOutput)
    summary << "Saved     chunk " << Code(settings.ChunkID()) << " (" << chunkBytes << " bytes) to "
            << PrintableText(line.saveChunk) << "\n";
}

// The editor's type: the one named, else the stereo real-time type, or with a file to play the
// real-time type of its channels.
const EffectTypeInfo& EditorType(const PlugInBundle& bundle, const HostCommandLine& line, const AudioReader* input) {
  if (line.type) return TypeWithID(bundle, line.type);
  if (const EffectTypeInfo* type = RealTimeType(bundle, input ? input->ChannelCount() : 2)) return *type;
  if (input)
    throw HostFailure(kHostInputError, "'" + line.renderInput + "' has " + Counted(input->ChannelCount(), "channel") +
                                           ", and no real-time type of the bundle takes that many");
  return bundle.Types().front();
}

// The editor window as PNG into `output`, drawn whole first: never one drawn without a file of the
// bundle that was refused.
void WriteEditorPicture(protools::PlugInEditor& editor, OutputFile& output) {
  if (editor.Update(true) != kDAENoErr) throw HostFailure(kHostBundleError, "the plug-in did not draw its editor");
  CheckBundleRefusals();
  Reported([&] {
    WriteDrawnPicture(output, [&](const std::string& scratch) { return editor.WritePNG(scratch); });
    return 0;
  });
}

// What the user's actions told the host, a line for each control, by its number and name, in the
// order first told.
void PrintGestures(const std::vector<protools::ControlEvent>& gestures, PlugInInstance& instance,
                   std::ostream& summary) {
  std::vector<int32_t> told;
  for (const protools::ControlEvent& event : gestures)
    if (std::find(told.begin(), told.end(), event.control) == told.end()) told.push_back(event.control);
  const std::unique_ptr<HostControls> controls(told.empty() ? nullptr : new HostControls(instance));
  for (int32_t control : told) {
    int counts[3] = {0, 0, 0};
    for (const protools::ControlEvent& event : gestures)
      if (event.control == control) ++counts[event.kind];
    std::string name;
    for (const HostControls::Control& known : controls->All())
      if (known.info.number == control && !known.names.empty())
        name = " \"" + PrintableText(known.names.front()) + "\"";
    summary << "Control   " << control << name << ": " << counts[protools::ControlEvent::kTouched] << " touched, "
            << counts[protools::ControlEvent::kChanged] << " changed, " << counts[protools::ControlEvent::kReleased]
            << " released\n";
  }
}

// The editor in a host window at the content's top-left, after the settings, the file and the
// script; OUT and the chunk are found writable first and appear only once they are whole.
void RunEditor(const HostCommandLine& line, const std::string& defaultBundle, AlertLog& alerts, std::ostream& out,
               std::ostream& err) {
  const std::string& path = line.operands[0];
  if (path == "-" && line.saveChunk == "-")
    throw HostFailure(kHostUsageError, "OUT and --save-chunk cannot both be the standard output");
  // The script is read before anything is loaded; its points are checked once the editor's size is
  // known, the files it names with the command's own now.
  NamedFiles files;
  files.Picture("OUT", path);
  NameSettingsFiles(line, defaultBundle, &files);
  files.Input("--render", line.renderInput);
  EditorScriptSession session(line.events, std::move(files));
  const NamedFiles& named = session.Files();
  std::ostream& summary = MessagesRouted(named, out, err);
  Reported([&] {
    CheckWritable(path, named.Walked(path));
    if (!line.saveChunk.empty()) CheckWritable(line.saveChunk, named.Walked(line.saveChunk));
    return 0;
  });
  std::unique_ptr<AudioReader> input;
  if (!line.renderInput.empty()) {
    input = Reported([&] {
      return std::unique_ptr<AudioReader>(new AudioReader(line.renderInput, named.Walked(line.renderInput)));
    });
    CheckSampleRate(*input, line.renderInput);
  }

  std::shared_ptr<PlugInBundle> bundle = LoadBundle(line, defaultBundle, &named);
  if (bundle->Types().empty()) throw HostFailure(kHostBundleError, "the bundle offers no effect types");
  const EffectTypeInfo& type = EditorType(*bundle, line, input.get());
  if (input && (type.kind != kDAEKind_RTAS || size_t(type.inputChannels) != input->ChannelCount()))
    throw HostFailure(kHostInputError, "--render needs a real-time type of '" + line.renderInput + "''s " +
                                           Counted(input->ChannelCount(), "channel") + "; " + Code(type.typeID) +
                                           " is not one");
  const double sampleRate = input ? double(input->SampleRate()) : 44100.0;
  std::unique_ptr<PlugInInstance> instance = NewInstance(*bundle, type, sampleRate, line.bufferFrames);
  GiveTime(*instance, kSettleSeconds);
  alerts.Report();
  InstanceSettings settings(*instance, line.chunk, alerts);
  const TakenSettings taken = ApplySettings(settings, line, named, !line.saveChunk.empty());
  GiveTime(*instance, kSettleSeconds);

  std::unique_ptr<protools::PlugInEditor> editor;
  const protools::Status status = protools::PlugInEditor::Open(*instance, protools::EditorWindowSetup{}, &editor);
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in opened no editor for " + Code(type.typeID) + " (status " +
                                            std::to_string(status) + ")");
  GiveTime(*instance, kSettleSeconds);
  editor->Update();  // the window's first update, as a host draws a window it opened
  alerts.Report();
  CheckBundleRefusals();
  const DAERect& rect = editor->EditorRect();
  session.Fit(rect.right - rect.left, rect.bottom - rect.top);
  // Everything else is checked before the outputs are opened (a FIFO waits there for its reader);
  // they are found writable before the file and the script play, and appear once they are whole.
  std::unique_ptr<OutputFile> pictureOutput = OpenOutput(path, named, out);
  std::unique_ptr<OutputFile> chunkOutput =
      line.saveChunk.empty() ? nullptr : OpenOutput(line.saveChunk, named, out);
  const std::string pictureWarning = PictureNameWarning(path);
  if (!pictureWarning.empty()) err << kProgram << "warning: " << PrintableText(pictureWarning) << "\n";

  RenderReport report;
  if (input) {
    RenderOptions options;
    options.bufferFrames = line.bufferFrames;
    options.update = [&] { editor->Update(); };
    const protools::SignalReader read = [&](float* const* channels, int32_t frames) {
      return Reported([&] { return long(input->Read(channels, size_t(frames))); });
    };
    report = RenderStream(*instance, read, sampleRate, options, [](const float* const*, int32_t) {});
    alerts.Report();
  }
  std::vector<protools::ControlEvent> gestures;
  if (!line.events.empty()) {
    instance->TakeControlEvents();  // what the settings did is not the user's
    EventScriptPlayer::Hooks hooks;
    hooks.advance = [&](double seconds) { GiveTime(*instance, seconds); };
    hooks.update = [&] { editor->Update(); };
    hooks.snapshot = [&](const std::string& shot) { WriteEditorPicture(*editor, *OpenOutput(shot, named, out)); };
    hooks.warn = [&](const std::string& warning) { err << kProgram << "warning: " << PrintableText(warning) << "\n"; };
    session.Play(editor->Window(), hooks);
    GiveTime(*instance, kSettleSeconds);
    alerts.Report();
    gestures = instance->TakeControlEvents();
  }

  // Both files are made whole; the chunk only once the picture is.
  size_t chunkBytes = 0;
  if (chunkOutput) chunkBytes = settings.SaveChunk(*chunkOutput);
  WriteEditorPicture(*editor, *pictureOutput);
  if (chunkOutput) Reported([&] {
      chunkOutput->Commit();
      return 0;
    });
  alerts.Report();
  // The picture is the window's content as it stands: a script's `size` line may have changed it.
  Rect content{};
  GetWindowBounds(editor->Window(), kWindowContentRgn, &content);
  PrintTaken(taken, summary);
  summary << "Editor    " << Code(type.typeID) << " " << content.right - content.left << " x "
          << content.bottom - content.top << " written to " << PrintableText(path) << "\n";
  if (input) {
    const double seconds = double(report.frames) / sampleRate;
    summary << "Rendered  " << Counted(report.frames, "frame") << " (" << Number(seconds, "%.2f") << " s) in "
            << Number(report.seconds, "%.3f") << " s, "
            << Number(seconds / std::max(report.seconds, 1e-6), "%.1f") << " x real time, editor open\n";
  }
  PrintGestures(gestures, *instance, summary);
  if (chunkOutput)
    summary << "Saved     chunk " << Code(settings.ChunkID()) << " (" << chunkBytes << " bytes) to "
            << PrintableText(line.saveChunk) << "\n";
}

}  // namespace

std::string DefaultBundlePath(const std::string& programPath) {
  std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  return (folder / CANTOREL_BUNDLE_FROM_PROGRAM).lexically_normal().string();
}

int RunCantorelHost(const std::vector<std::string>& arguments, const std::string& defaultBundle, std::ostream& out,
                    std::ostream& err) {
  if (arguments.empty()) {
    err << kShortUsage;
    return kHostUsageError;
  }
  for (const std::string& argument : arguments)
    if (argument == "--help" || argument == "-h") {
      out << kCantorelHostUsage;
      return kHostDone;
    }
  const StreamKept errors(err);  // a command whose output is the error stream routes it elsewhere
  AlertLog alerts(err, AlertLog::ReportingWanted());
  try {
    const HostCommandLine line = HostCommandLine::Parse(arguments);
    VirtualClock clock;
    if (line.command == "types") PrintTypes(*LoadBundle(line, defaultBundle), out);
    if (line.command == "controls") RunControls(line, defaultBundle, alerts, out);
    if (line.command == "render") RunRender(line, defaultBundle, alerts, out, err);
    if (line.command == "editor") RunEditor(line, defaultBundle, alerts, out, err);
  } catch (const HostFailure& failure) {
    alerts.Report();
    // A plug-in that cannot verify its resources names no key file; the host does.
    SayFailure(err, kProgram, failure.what(),
               failure.Status() == kHostBundleError ? ZXMLDocument::ResourceKeyTrouble() : std::string());
    return failure.Status();
  } catch (const std::exception& e) {
    // Nothing the program itself raises ends here: this is the host side failing (out of memory).
    alerts.Report();
    SayFailure(err, kProgram, e.what());
    return kHostBundleError;
  }
  return kHostDone;
}

}  // namespace host
}  // namespace tarvo
