#include "BayRender.h"

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "AudioFile.h"
#include "AudioReader.h"
#include "AudioWriter.h"
#include "CommandLineValue.h"
#include "NamedFiles.h"
#include "NearNames.h"
#include "OutputFile.h"
#include "PrintableText.h"
#include "MorwickProductHooks.h"
#include "MorwickSampleRates.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZOutputBay.h"
#include "ZPsolaBay.h"
#include "ZSignalBay.h"
#include "ZSignalLooper.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {
namespace host {

const char* const kBayRenderUsage =
    "usage: bayrender IN OUT [NAME=VALUE ...] [--pitch FILE.csv]\n"
    "Renders the audio file IN (1 or 2 channels, at a rate from 8000 to 10485759 Hz, the rates the\n"
    "engine processes soundly) through the pitch-correction bay and writes OUT in the same rate and\n"
    "format (a WAV on the standard output), aligned with IN (the latency removed).\n"
    "  NAME=VALUE        sets an element of the bay before rendering: a discrete element by value\n"
    "                    name or index (pitchCorrectionOnOff=On, key=A, scale=2), a float element\n"
    "                    by number (pitchCorrectionTime=0). A value is taken as the plug-in takes\n"
    "                    it: a number for a discrete element becomes the nearest item of its list\n"
    "                    (key=99 as the last key), a float is brought into its range unless it has\n"
    "                    none of its own (currentScaleIndex=2.9 is scale 2, Minor), and\n"
    "                    \"NAME=VALUE took TAKEN\" is printed when the value taken differs; NaN and\n"
    "                    infinities are refused\n"
    "  --pitch FILE.csv  writes one row per engine block (512 frames at 44.1 kHz, 557 at 48 kHz):\n"
    "                    time (s) at the block's end, inputPitch, outputPitch, correctionMeter\n"
    "  --help            this text\n"
    "The bay's elements (NAME), what each takes and its default:\n"
    "  pitchCorrectionOnOff  Bypass, On; Bypass: the correction\n"
    "  transposeOnOff        Bypass, On; Bypass: PitchShift and FormantShift apply only while On\n"
    "  key                   A, A#, B, C, C#, D, D#, E, F, F#, G, G# (sharps, never flats); C\n"
    "  scale                 Chromatic, Major, Minor, Blues, then the custom scales; Major\n"
    "  currentScaleIndex     the number of a scale (0 Chromatic, 1 Major, 2 Minor, 3 Blues, then the\n"
    "                        custom scales): the scale as a session saves it\n"
    "  intonation            Equal, Classic Just, Harmonic, Indian Raga, Arabic, Bali/Java, Tibetan,\n"
    "                        Carlos Alpha, Pythagorean, Mean; Equal\n"
    "  sourceType            the pitch range: \"Normal (D2 - E6)\", \"Male (D2 - B4)\", \"Female (E3 - E6)\",\n"
    "                        \"Lower Register (E0 - E4)\", \"Upper Register (E4 - D#7)\"; Normal\n"
    "  pitchReference        Left, Right, Stereo; Stereo: the channel of two whose pitch is read\n"
    "  pitchCorrectionTime   ms, 0 to 400; 50\n"
    "  detune                cents, -50 to 50; 0: every note's aim moved by that much\n"
    "  PitchShift            cents, -1200 to 1200; 0: the transposition (an octave is 1200)\n"
    "  FormantShift          cents, -1200 to 1200; 0: the formants' transposition\n"
    "  currentScaleModified  No, Yes: the notes in use were set by hand\n"
    "  BuiltInScaleNames     the names of the built-in scales\n"
    "  CustomScaleNames      the names of the custom scales\n"
    "  correctionMeter       cents: the correction the output carries (a read-out)\n"
    "  inputPitch            Hz: the pitch the correction aims from (a read-out)\n"
    "  outputPitch           Hz: that pitch times the ratio applied (a read-out)\n"
    "The read-outs are the engine's, written after every block (--pitch writes them), and 0 while\n"
    "both switches are off.\n"
    "IN \"-\" reads the standard input, OUT or FILE.csv \"-\" writes the standard output. Status 2\n"
    "for a bad command line, element or value, or an output that names an input or the other\n"
    "output; 1 for a file that cannot be read or written.\n";

namespace {

// What a command line of the wrong shape is answered with, after its line.
const char* const kBayRenderShortUsage =
    "usage: bayrender IN OUT [NAME=VALUE ...] [--pitch FILE.csv]\n"
    "bayrender --help says more.\n";
const size_t kPitchFlushBytes = 64 * 1024;  // readings held before they go to their output

// Frames per host buffer: one engine block, so that each buffer runs the engine once and the
// read-outs after it are that block's; 512 where the rate gives no block (the bay is silent; a
// file at such a rate is refused before).
uint32_t HostFrames(float rate) {
  const int32_t block = ZPsolaBay::BlockSizeForRate(rate);
  return block > 0 ? uint32_t(block) : 512u;
}

// A mistake in the command line or a name or value it gives (status 2), as opposed to a file that
// cannot be used (status 1). One line names it; a command line of the wrong shape is followed by
// the usage's first line.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& what, bool misshapen = false)
      : std::runtime_error(what), misshapen(misshapen) {}
  bool misshapen;
};

struct Request {
  std::string input;
  std::string output;
  std::string pitchFile;  // empty: none
  std::vector<std::pair<std::string, std::string>> settings;
};

Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  std::vector<std::string> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--pitch") {
      if (i + 1 >= arguments.size()) throw UsageError("--pitch needs a file name", true);
      request.pitchFile = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-' && argument.find('=') == std::string::npos) {
      throw UsageError("unknown option '" + argument + "'", true);
    } else if (argument.find('=') != std::string::npos) {
      const size_t equals = argument.find('=');
      if (equals == 0) throw UsageError("'" + argument + "' names no element");
      request.settings.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2)
    throw UsageError("expected an input and an output file, got " + std::to_string(files.size()) +
                         (files.size() == 1 ? " file name" : " file names"),
                     true);
  request.input = files[0];
  request.output = files[1];
  return request;
}

// The application the graph lives in: a class registry that knows the pitch-correction bay, and
// the looper on which the bay's element changes are delivered. It reads no application XML.
class RenderApp : public ZApp {
 public:
  RenderApp() { RegisterDocumentClasses(this); }
  ~RenderApp() override {}
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override {}
  void LoadXMLSetup() override {}
  int32_t InstallAppleEventHandlers() override { return 0; }
};

std::string NetworkXML(int channels) {
  std::string xml = "<bay name=\"output network\" class=\"ZSignalBayClass\">\n<bays>\n"
                    "<bay name=\"PsolaBay\" class=\"ZPsolaBayClass\" numchannels=\"" +
                    std::to_string(channels) + "\">\n</bay>\n</bays>\n";
  for (int c = 0; c < channels; ++c) xml += "<publish bay=\"PsolaBay\" import=\"" + std::to_string(c) + "\">\n</publish>\n";
  for (int c = 0; c < channels; ++c) xml += "<publish bay=\"PsolaBay\" export=\"" + std::to_string(c) + "\">\n</publish>\n";
  return xml + "</bay>\n";
}

// The names of the values a discrete element takes, and the same quoted for messages.
std::vector<std::string> ValueNames(ZElement& element) {
  std::vector<std::string> names;
  for (int i = 0; i < element.CountDiscreteValues(); ++i) names.push_back(element.GetDiscreteString(i)->ToStdString());
  return names;
}

std::string ValueList(ZElement& element) {
  std::string list;
  for (const std::string& name : ValueNames(element)) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return list;
}

// The graph the plug-in runs, set up in its order: the network is prepared when built, then takes
// the host's buffer size and the rate; the looper feeds it and drains it.
class Renderer {
 public:
  Renderer(int channels, float rate) : looper(&app), channels(channels), hostFrames(HostFrames(rate)) {
    const std::string text = NetworkXML(channels);
    ZXMLDocument document(text.data(), int(text.size()));
    network.reset(new ZSignalBay(document.GetChild(0), &app));
    network->Prepare();
    network->SetMaxBuffer(int32_t(hostFrames));
    boost::shared_ptr<ZMessage> format(new ZMessage(ZSAMPLERATECHANGED));
    format->AddItem("rate", rate);
    network->HandleZMessage(format);
    Deliver();

    for (int c = 0; c < channels; ++c) network->Route(c, looper.GetInputBay(), c);
    for (int c = 0; c < ZSignalLooper::kChannels; ++c) looper.GetOutputBay()->Route(c, network.get(), c < channels ? c : 0);
    looper.SetSampleRate(rate);
    looper.SetBlockSize(hostFrames);
    looper.ConfigureDriver();
    looper.BroadcastReset();
    looper.DispatchAll();
    // The plug-in's start resets every bay of its graph, whose bays are the signal looper's
    // handlers; these are the application's, so they take the reset here. The engine takes it at
    // the first block, after the settings given before it: it starts from the middle of the range
    // they choose, as the plug-in's does.
    network->Reset();
  }

  ~Renderer() { looper.GetOutputBay()->DisconnectAll(); }

  // The element changes reach the bay, as a document's tick delivers them.
  void Deliver() {
    network->GetElement()->FlushDeferredChanges();
    app.DispatchAll();
  }

  // The changes reach the bay, and the elements that save what others select are brought up to
  // date as the plug-in brings them before it saves its state: the value each then holds is the
  // one the plug-in took.
  void Settle() {
    Deliver();
    dynamic_cast<ZPsolaBay&>(*network->FindBay("PsolaBay")->AsSignalBay()).SyncCustomScaleTones();
  }

  boost::shared_ptr<ZElement> Find(const std::string& name) {
    boost::shared_ptr<ZElement> element;
    network->FindBay("PsolaBay")->GetElement()->FindElement(ZString(name), element);
    return element;
  }

  // Sets one element by the rule every host program applies to a value (CommandLineValue.h): a
  // discrete element takes one of its value names or a number, which becomes the nearest item of
  // its list; a float element a number, brought into its range unless it has none of its own. The
  // bay takes the change at once, as it takes a user's edit. Answers "NAME=GIVEN took VALUE" when
  // the value the element then holds differs from the one given (the scale index 2.9 is held as
  // 2, its scale), else an empty string. Raises UsageError for an element the bay does not have, a
  // value that is none (NaN, an infinity, a name the element does not list), or an element that
  // holds no single value.
  std::string Set(const std::string& name, const std::string& value) {
    boost::shared_ptr<ZElement> element = Find(name);
    if (!element)
      throw UsageError("the bay has no element '" + name + "'" + NearNames::SpeltAs(name, SettableElements(), '\'') +
                       "; " + ElementNames());
    double number = 0.0;
    const CommandLineValue::Reading reading = CommandLineValue::Read(value, &number);
    if (reading == CommandLineValue::kNotFinite)
      throw UsageError(name + "=" + value + ": " + CommandLineValue::NotFiniteReason(value));
    // A number too small for a double is read as 0, which is not what was given: always said.
    const bool belowRange = CommandLineValue::IsBelowRange(value);
    if (element->GetType() == ZDISCRETE) {
      const int count = element->CountDiscreteValues();
      int named = -1;
      for (int i = 0; i < count && named < 0; ++i)
        if (element->GetDiscreteString(i)->ToStdString() == value) named = i;
      if (named < 0 && (reading != CommandLineValue::kNumber || count < 1))
        throw UsageError("'" + name + "' takes " + ValueList(*element) + " or an index from 0 to " +
                         std::to_string(count - 1) + ", not '" + value + "'" +
                         NearNames::SpeltAs(value, ValueNames(*element), '"'));
      element->SetDiscrete(named >= 0 ? named : int(CommandLineValue::NearestIndex(number, count)), false);
      Settle();
      const int held = element->GetDiscrete();
      if (!belowRange && double(held) == (named >= 0 ? double(named) : number)) return std::string();
      return name + "=" + value + " took " +
             (held >= 0 && held < count ? element->GetDiscreteString(held)->ToStdString() : std::to_string(held));
    }
    if (element->GetType() == ZFLOAT) {
      if (reading != CommandLineValue::kNumber)
        throw UsageError("'" + name + "' takes a number, not '" + value + "'" + ScaleHint(name, value));
      element->SetZFloat(float(CommandLineValue::InElementRange(number, element->Min(), element->Max())), false);
      Settle();
      const float held = element->GetZFloat();
      if (!belowRange && std::fabs(double(held) - number) <= 1e-6 * std::max(1.0, std::fabs(number)))
        return std::string();
      return name + "=" + value + " took " + CommandLineValue::Text(held);
    }
    throw UsageError("'" + name + "' holds more than one value and cannot be set here");
  }

  // After the refusal of a name given to the scale index: the numbers of the scales, those of the
  // element "scale", which takes the names themselves. Empty for another element.
  std::string ScaleHint(const std::string& name, const std::string& value) {
    boost::shared_ptr<ZElement> scale = Find("scale");
    if (name != "currentScaleIndex" || !scale) return std::string();
    std::vector<std::string> names;
    for (int i = 0; i < scale->CountDiscreteValues(); ++i) names.push_back(scale->GetDiscreteString(i)->ToStdString());
    const bool named = std::find(names.begin(), names.end(), value) != names.end();
    return ": " + CommandLineValue::ScaleNumbers(names, value, name, '"') +
           (named ? ", as scale=" + value + " does" : "");
  }

  // The elements a NAME=VALUE sets: the discrete and float ones, in the bay's order.
  std::vector<std::string> SettableElements() {
    std::vector<std::string> names;
    boost::shared_ptr<ZElement> group = network->FindBay("PsolaBay")->GetElement();
    for (int i = 0; i < group->CountChildElements(); ++i) {
      boost::shared_ptr<ZElement> child;
      group->GetChildElement(child, i);
      if (child->GetType() == ZDISCRETE || child->GetType() == ZFLOAT) names.push_back(child->GetName());
    }
    return names;
  }

  std::string ElementNames() {
    std::string names;
    for (const std::string& name : SettableElements()) names += (names.empty() ? " " : ", ") + name;
    return "its elements are" + names;
  }

  int32_t Latency() { return network->GetTotalLatency(); }

  // Renders what `reader` gives followed by the latency's worth of silence, in host buffers, and
  // writes the output with the latency cut from its start, so that it is as long as the input and
  // lines up with it. Only a host buffer of either is held at a time. `afterBuffer` sees each
  // buffer's end frame.
  void Render(AudioReader& reader, AudioWriter& writer, const std::function<void(size_t)>& afterBuffer) {
    const size_t latency = size_t(Latency());
    std::vector<float> in[2] = {std::vector<float>(hostFrames), std::vector<float>(hostFrames)};
    std::vector<float> out[2] = {std::vector<float>(hostFrames), std::vector<float>(hostFrames)};
    float* const readTo[2] = {in[0].data(), in[1].data()};
    bool ended = false;
    size_t frames = 0;  // the input's length, once it has ended
    for (size_t start = 0;; start += hostFrames) {
      size_t got = 0;
      if (!ended) {
        got = reader.Read(readTo, hostFrames);
        if (got < hostFrames) {
          ended = true;
          frames = start + got;
        }
      }
      if (ended && start >= frames + latency) break;
      for (int c = 0; c < 2; ++c) std::fill(in[c].begin() + long(got), in[c].end(), 0.0f);
      // One channel feeds both inputs of the looper.
      if (channels == 1) in[1] = in[0];
      const float* inputs[2] = {in[0].data(), in[1].data()};
      float* outputs[2] = {out[0].data(), out[1].data()};
      if (!looper.ProcessHostBuffer(inputs, outputs, 2, hostFrames))
        throw std::runtime_error("the signal looper lost samples while rendering");
      // Output frame start + k belongs to input frame start + k - latency.
      const size_t first = start < latency ? std::min(latency - start, size_t(hostFrames)) : 0;
      const size_t end = ended ? std::min(size_t(hostFrames), frames + latency - start) : size_t(hostFrames);
      if (end > first) {
        const float* written[2] = {out[0].data() + first, out[1].data() + first};
        writer.Write(written, end - first);
      }
      if (afterBuffer) afterBuffer(start + hostFrames);
    }
  }

 private:
  RenderApp app;
  ZSignalLooper looper;
  boost::shared_ptr<ZSignalBay> network;
  int channels;
  uint32_t hostFrames;
};

int Run(const Request& request, std::ostream& out, std::ostream& err) {
  if (request.output == "-" && request.pitchFile == "-")
    throw UsageError("OUT and --pitch cannot both be the standard output");
  // No output may be an input or the other output: refused before anything is read or written.
  NamedFiles files;
  files.Input("IN", request.input);
  files.Output("OUT", request.output);
  if (!request.pitchFile.empty()) files.Output("--pitch", request.pitchFile);
  files.Check();
  std::ostream& summary = RouteMessages(files, out, err);
  // An output the save refuses is refused before IN is touched (a pipe's first bytes stay unread).
  CheckWritable(request.output, files.Walked(request.output));
  if (!request.pitchFile.empty()) CheckWritable(request.pitchFile, files.Walked(request.pitchFile));
  // IN is read as the render goes: only its header now.
  AudioReader input(request.input, files.Walked(request.input));
  const size_t channels = input.ChannelCount();
  if (channels < 1 || channels > 2)
    throw std::runtime_error("'" + request.input + "' has " + Counted(channels, "channel") + "; the bay takes 1 or 2");
  if (!MorwickProcessesSampleRate(input.SampleRate()))
    throw std::runtime_error(SampleRateRefusal(request.input, input.SampleRate()));
  // Everything else is checked before an output is opened: a FIFO waits there for its reader.
  Renderer renderer(int(channels), float(input.SampleRate()));
  std::vector<std::string> taken;
  for (const auto& setting : request.settings) {
    const std::string line = renderer.Set(setting.first, setting.second);
    if (!line.empty()) taken.push_back(line);
  }

  // The outputs are found writable before the render, and appear only once it has succeeded.
  OutputFile audioOutput(request.output, files.Walked(request.output), out);
  std::unique_ptr<OutputFile> pitchOutput(
      request.pitchFile.empty() ? nullptr : new OutputFile(request.pitchFile, files.Walked(request.pitchFile), out));
  // OUT has IN's length: a stream's header declares it before the render, or leaves it unknown as
  // IN's did.
  const AudioFormat format = FormatWritten(input.Format(), audioOutput);
  AudioWriter writer(audioOutput, channels, input.SampleRate(), format, input.Frames());
  for (const std::string& line : taken) summary << PrintableText(line) << "\n";

  // The readings go to their output a few thousand rows at a time.
  std::ostringstream pitch;
  const auto flushPitch = [&] {
    const std::string rows = pitch.str();
    pitchOutput->Write(rows.data(), rows.size());
    pitch.str("");
  };
  boost::shared_ptr<ZElement> inputPitch = renderer.Find("inputPitch");
  boost::shared_ptr<ZElement> outputPitch = renderer.Find("outputPitch");
  boost::shared_ptr<ZElement> correction = renderer.Find("correctionMeter");
  if (pitchOutput) pitch << "time,inputPitch,outputPitch,correctionMeter\n";

  const int32_t latency = renderer.Latency();
  const double rate = input.SampleRate();
  summary << "latency: " << Counted(latency, "frame") << " (" << std::fixed << std::setprecision(1)
          << 1000.0 * latency / rate << " ms)\n";
  const auto started = std::chrono::steady_clock::now();
  renderer.Render(input, writer, [&](size_t frames) {
    if (!pitchOutput) return;
    pitch << std::setprecision(6) << double(frames) / rate << "," << inputPitch->GetZFloat() << ","
          << outputPitch->GetZFloat() << "," << correction->GetZFloat() << "\n";
    if (pitch.tellp() > std::streamoff(kPitchFlushBytes)) flushPitch();
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // How much of IN there was is known once it has been read.
  for (const std::string& warning : {ShortfallWarning(request.input, input.FramesRead(), input.DeclaredFrames()),
                                     ExtensionWarning(request.output, format)})
    if (!warning.empty()) err << "bayrender: warning: " << PrintableText(warning) << "\n";

  // Both files are made whole first; the readings are shown only once OUT has been.
  writer.Finish();
  if (pitchOutput) flushPitch();
  audioOutput.Commit();
  if (pitchOutput) pitchOutput->Commit();
  if (writer.FramesPadded() > 0)
    err << "bayrender: warning: '" << PrintableText(request.output) << "' ends with "
        << Counted(writer.FramesPadded(), "frame")
        << " of silence: its header, sent before IN ended, declared IN's length\n";
  const std::string clipped = ClipWarning(request.output, writer.SamplesClipped(), format);
  if (!clipped.empty()) err << "bayrender: warning: " << PrintableText(clipped) << "\n";
  const double audio = double(input.FramesRead()) / rate;
  summary << std::setprecision(3) << "rendered " << Counted(input.FramesRead(), "frame") << " (" << audio << " s) in "
          << seconds << " s";
  if (seconds > 0.0) summary << " (" << std::setprecision(1) << audio / seconds << " x real time)";
  summary << "\n";
  return kRenderDone;
}

}  // namespace

int RunBayRender(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  for (const std::string& argument : arguments)
    if (argument == "--help" || argument == "-h") {
      out << kBayRenderUsage;
      return kRenderDone;
    }
  const StreamKept errors(err);  // a command whose output is the error stream routes it elsewhere
  try {
    return Run(ParseArguments(arguments), out, err);
  } catch (const UsageError& e) {
    err << "bayrender: " << PrintableText(e.what());
    if (e.misshapen)
      err << "\n" << kBayRenderShortUsage;
    else
      err << "; see bayrender --help\n";
    return kRenderUsageError;
  } catch (const FileClash& e) {
    err << "bayrender: " << PrintableText(e.what()) << "\n";
    return kRenderUsageError;
  } catch (const ZException& e) {
    err << "bayrender: " << PrintableText(e.GetMessage().ToStdString()) << " (code " << e.GetCode() << ")\n";
    return kRenderFileError;
  } catch (const std::exception& e) {
    err << "bayrender: " << PrintableText(e.what()) << "\n";
    return kRenderFileError;
  }
}

}  // namespace host
}  // namespace tarvo
