// cantorel-host on the Cantorel bundle: what a user of the program hears of the pitch correction,
// through each effect type, with the settings given as controls, element states, presets, saved
// chunks and MIDI notes. Pitches are measured with the tests' own tracker, which shares no method
// with the engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "CantorelHost.h"
#include "HostBundles.h"
#include "InstanceRender.h"
#include "MorwickSampleRates.h"
#include "PitchTracker.h"
#include "SettingsText.h"
#include "TempFolder.h"
#include "TestSignals.h"
#include "corefoundation/Clock.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

using tarvo::kMorwickHighestSampleRate;
using tarvo::kMorwickLowestSampleRate;
using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
using tarvo::host::GiveTime;
using tarvo::host::RunCantorelHost;
using tarvo::host::SettingsText;
using namespace tarvo::test;

namespace {

const int kRate = 44100;

class CantorelHostCorrectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tarvo::test::KeptBundleCode::Keep(); }
  static void TearDownTestSuite() { tarvo::test::KeptBundleCode::Release(); }

  // A harmonic tone of `seconds` in 32-bit float; a second channel is the first at half its level
  // and inverted, so that each channel has samples of its own.
  std::string WriteTone(double hertz, double seconds, size_t channels) {
    ToneSpec spec;
    spec.frequencyHz = hertz;
    spec.sampleRate = kRate;
    spec.frames = size_t(seconds * kRate);
    spec.amplitude = 0.4;
    input = AudioFile();
    input.sampleRate = kRate;
    input.format = AudioFormat::Named("wavfloat");
    input.channels.assign(1, HarmonicTone(spec));
    if (channels == 2) {
      input.channels.push_back(input.channels[0]);
      for (float& x : input.channels[1]) x *= -0.5f;
    }
    input.Write(folder / "in.wav");
    return folder / "in.wav";
  }

  int Run(const std::vector<std::string>& arguments) {
    out.str("");
    err.str("");
    return RunCantorelHost(arguments, kBundle, out, err);
  }

  AudioFile Render(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"render", folder / "in.wav", folder / "out.wav"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EXPECT_EQ(Run(arguments), 0) << err.str();
    return AudioFile::Read(folder / "out.wav");
  }

  // The median pitch of a channel after its first second, in cents from `referenceHz`.
  static double CentsFrom(const std::vector<float>& channel, double referenceHz) {
    const std::vector<float> rest(channel.begin() + std::min<size_t>(channel.size(), kRate), channel.end());
    return CentsBetween(PitchTracker::MedianHz(PitchTracker(kRate).Track(rest), 0.0, 1e9), referenceHz);
  }

  // The states of a saved settings chunk.
  static SettingsText Saved(const std::string& path) { return SettingsText::Parse(TempFolder::Read(path).substr(56)); }

  TempFolder folder;
  AudioFile input;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(CantorelHostCorrectionTest, EveryTypeCorrectsA450HzToneTo440HzWithCorrectionOnAtOnce) {
  for (const char* type : {"pmAS", "psAS", "pmRT", "psRT"}) {
    SCOPED_TRACE(type);
    WriteTone(450.0, 2.0, type[1] == 's' ? 2 : 1);
    const AudioFile output = Render(
        {"--type", type, "--set", "pitchCorrectionOnOff=On", "--set", "key=C", "--set", "pitchCorrectionTime=0"});
    ASSERT_EQ(output.channels.size(), input.channels.size());
    for (const std::vector<float>& channel : output.channels) {
      EXPECT_EQ(channel.size(), input.channels[0].size());
      EXPECT_NEAR(CentsFrom(channel, 440.0), 0.0, 5.0);
    }
  }
}

// The render as it was done before the host streamed: the whole input in memory, each type's
// path over it in one go (the real-time one in host buffers with the main thread's time between
// them and the latency cut at the end), on an instance set up as cantorel-host sets one up.
std::vector<std::vector<float>> WholeRender(const char* typeID, const std::vector<std::vector<float>>& input,
                                            bool align) {
  using namespace tarvo::protools;
  corefoundation::Clock::UseVirtualTime(corefoundation::Clock::Now());
  std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(kBundle);
  InstanceSetup setup;
  setup.sampleRate = kRate;
  setup.hostBufferSize = 512;
  std::unique_ptr<PlugInInstance> instance;
  EXPECT_EQ(bundle->NewInstance(bundle->FindType(FourCC(typeID)), setup, &instance), kDAENoErr);
  EXPECT_EQ(instance->Initialize(), kDAENoErr);
  GiveTime(*instance, 0.25);
  for (const auto& setting : {std::make_pair("Correct Pitch", 1.0), std::make_pair("Pitch Correcton Time", 0.0)}) {
    int32_t control = 0, value = 0;
    EXPECT_EQ(instance->FindControl(setting.first, &control), kDAENoErr) << setting.first;
    EXPECT_EQ(instance->NativeToControlValue(control, setting.second, &value), kDAENoErr);
    EXPECT_EQ(instance->SetControlValue(control, value), kDAENoErr);
  }
  GiveTime(*instance, 0.25);
  Signal output;
  if (instance->Type().kind == kDAEKind_RTAS) {
    int32_t latency = 0;
    EXPECT_EQ(instance->GetLatency(&latency), kDAENoErr);
    const size_t dropped = align ? size_t(latency) : 0, frames = input[0].size();
    Signal padded = input;
    for (auto& channel : padded) channel.resize(frames + dropped, 0.0f);
    std::vector<float> in(512), out(512);
    output.assign(input.size(), std::vector<float>());
    for (size_t start = 0; start < frames + dropped; start += 512) {
      const size_t n = std::min<size_t>(512, frames + dropped - start);
      Signal piece, made;
      for (const auto& channel : padded) piece.emplace_back(channel.begin() + long(start), channel.begin() + long(start + n));
      EXPECT_EQ(RenderRealTime(*instance, piece, 512, &made), kDAENoErr);
      for (size_t c = 0; c < made.size(); ++c) output[c].insert(output[c].end(), made[c].begin(), made[c].end());
      GiveTime(*instance, double(n) / kRate);
    }
    for (auto& channel : output) channel = std::vector<float>(channel.begin() + long(dropped), channel.end());
  } else {
    EXPECT_EQ(RenderAudioSuite(*instance, input, 512, &output), kDAENoErr);
  }
  corefoundation::Clock::UseRealTime();
  return output;
}

// IN is read and OUT written as the render goes; what comes out must be, sample for sample, what
// the render over the whole signal in memory gives: for every type, aligned or not, on a length
// that is no multiple of a host buffer.
TEST_F(CantorelHostCorrectionTest, TheStreamedRenderOfEveryTypeIsTheWholeSignalsRenderSampleForSample) {
  const struct {
    const char* type;
    bool align;
  } rows[] = {{"pmRT", true}, {"pmRT", false}, {"psRT", true}, {"pmAS", true}, {"psAS", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + (row.align ? "" : " --no-align"));
    WriteTone(450.0, 1.3, row.type[1] == 's' ? 2 : 1);
    std::vector<std::string> options = {"--type", row.type, "--set", "pitchCorrectionOnOff=On", "--set",
                                        "pitchCorrectionTime=0"};
    if (!row.align) options.push_back("--no-align");
    const AudioFile streamed = Render(options);
    const std::vector<std::vector<float>> whole = WholeRender(row.type, input.channels, row.align);
    EXPECT_TRUE(streamed.channels == whole);
    EXPECT_NEAR(CentsFrom(streamed.channels[0], 440.0), 0.0, 5.0) << "corrected, not passed through";
  }
}

TEST_F(CantorelHostCorrectionTest, WithCorrectionAndTranspositionOffTheAudioSuiteOutputIsTheInput) {
  for (const char* type : {"pmAS", "psAS"}) {
    SCOPED_TRACE(type);
    WriteTone(450.0, 1.0, type[1] == 's' ? 2 : 1);
    EXPECT_TRUE(Render({"--type", type}).channels == input.channels) << "both are off by default";
    EXPECT_TRUE(Render({"--type", type, "--set", "Correct Pitch=1", "--set", "transposeOnOff=1", "--set",
                        "pitchCorrectionOnOff=0", "--set", "Transpose=0"})
                    .channels == input.channels);
  }
}

// A bypassed real-time type used to pass its input undelayed while reporting its latency, so the
// host's alignment cut the first latency of the input away. Now the bypass is delayed by the
// latency it reports, and the aligned output is the input, whatever the correction would do.
TEST_F(CantorelHostCorrectionTest, ABypassedRealTimeTypeAlignedByTheHostGivesTheInputSampleForSample) {
  for (const char* type : {"pmRT", "psRT"}) {
    SCOPED_TRACE(type);
    WriteTone(450.0, 1.0, type[1] == 's' ? 2 : 1);
    EXPECT_TRUE(Render({"--type", type, "--set", "pitchCorrectionOnOff=On", "--set", "pitchCorrectionTime=0",
                        "--bypass"})
                    .channels == input.channels);
  }
}

TEST_F(CantorelHostCorrectionTest, ControlsShowTheMasterBypassAndThePublishedElementsByLabelAndName) {
  ASSERT_EQ(Run({"controls"}), 0) << err.str();
  const std::string listing = out.str();
  for (const char* line : {
           "Controls of 'pmAS' \"Tarvo Cantorel Mono\": 8\n",
           "\n1  \"Master Bypass\", \"Bypass\"\n   id 'bypa', on/off, ",
           "\n2  \"Correct Pitch\", \"CorrPitch\", \"CrPi\"\n   element pitchCorrectionOnOff, discrete, ",
           "\n3  \"Transpose\", \"Tran\"\n   element transposeOnOff, discrete, ",
           "\n4  \"Key\"\n   element key, discrete, ",
           "\n5  \"Pitch Range\", \"PitchRan\", \"PiRa\"\n   element sourceType, discrete, ",
           "\n6  \"Pitch Correcton Time\", \"PitCorrTime\", \"CrTm\"\n   element pitchCorrectionTime, continuous, 0 to "
           "400",
           "   element pitchTranspose, discrete, ",
           "   element formantTranspose, discrete, ",
       }) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\nin\n" << listing;
  }
}

// 450 Hz lies 39 cents above A4; in C major without A the nearest note is B4, 161 cents above it.
TEST_F(CantorelHostCorrectionTest, ElementStatesAndMidiNotesChangeWhatTheCorrectionAimsFor) {
  WriteTone(450.0, 2.0, 1);
  const std::vector<std::string> correction = {"--set", "Correct Pitch=1", "--set", "pitchCorrectionTime=0"};
  std::vector<std::string> options = correction;
  options.insert(options.end(), {"--type", "pmRT", "--element", "AcceptMIDI=1", "--midi", "A3@0", "--save-chunk",
                                 folder / "midi.chunk"});
  EXPECT_NEAR(CentsFrom(Render(options).channels[0], 493.88), 0.0, 5.0) << "the note took A out of the scale";
  const SettingsText saved = Saved(folder / "midi.chunk");
  EXPECT_EQ(saved.Find("AcceptMIDI")->value, "1");
  EXPECT_EQ(saved.Find("currentScaleModified")->value, "1");

  options = correction;
  options.insert(options.end(), {"--element", "currentScaleIndex=0", "--element", "key=1", "--save-chunk",
                                 folder / "chromatic.chunk"});
  EXPECT_NEAR(CentsFrom(Render(options).channels[0], 440.0), 0.0, 5.0) << "chromatic";
  EXPECT_EQ(Saved(folder / "chromatic.chunk").Find("key")->value, "1");
  EXPECT_EQ(Saved(folder / "chromatic.chunk").Find("currentScaleIndex")->value, "0");
}

TEST_F(CantorelHostCorrectionTest, ASavedChunkAndAPresetFileStartARenderFromTheSettingsTheyHold) {
  WriteTone(450.0, 2.0, 1);
  const AudioFile first = Render({"--set", "Correct Pitch=1", "--set", "pitchCorrectionTime=0", "--element",
                                  "detune=-20", "--save-chunk", folder / "saved.chunk"});
  EXPECT_NEAR(CentsFrom(first.channels[0], 440.0), -20.0, 5.0) << "detuned by 20 cents";
  const std::string chunk = TempFolder::Read(folder / "saved.chunk");
  EXPECT_TRUE(Render({"--load-chunk", folder / "saved.chunk"}).channels == first.channels);
  folder.Write("saved.xml", chunk.substr(56));
  EXPECT_TRUE(Render({"--preset", folder / "saved.xml"}).channels == first.channels);
}

// An index that names no scale used to leave the scale that the session restore had put in use:
// the restored hand-set notes, which were none, so an F#4 + 20 cents tone came out at C5
// (523.3 Hz), while the chunk saved by the same render stored "Chromatic", which sounded
// otherwise. Such an index now selects "Chromatic", as an index past the scales with notes does;
// what is heard, what is saved and what the saved chunk gives when loaded again agree. In C
// major (index 1) the tone lies nearest to G4. An index beyond a float's range (3.5e38, 1e300)
// used to reach the plug-in as an infinity, which it refuses: the scale in use stayed and the
// index "took 1". Such an index is now the largest float of its sign, which names no scale either.
TEST_F(CantorelHostCorrectionTest, AScaleIndexThatNamesNoScaleIsHeardSavedAndReloadedAsChromatic) {
  WriteTone(369.99 * std::pow(2.0, 20.0 / 1200.0), 1.5, 1);
  const struct {
    const char* index;
    const char* saved;
    double hertz;
  } rows[] = {{"9", "0", 369.99},      {"4", "0", 369.99},     {"-3", "0", 369.99},     {"-1", "0", 369.99},
              {"3.4e38", "0", 369.99}, {"3.5e38", "0", 369.99}, {"1e300", "0", 369.99}, {"-1e300", "0", 369.99},
              {"1", "1", 392.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    const std::string chunk = folder / "saved.chunk";
    const AudioFile heard = Render({"--set", "Correct Pitch=1", "--set", "pitchCorrectionTime=0", "--element",
                                    std::string("currentScaleIndex=") + row.index, "--save-chunk", chunk});
    EXPECT_NEAR(CentsFrom(heard.channels[0], row.hertz), 0.0, 5.0);
    const bool taken = std::string(row.index) == row.saved;
    EXPECT_EQ(out.str().find("Element   currentScaleIndex took " + std::string(row.saved) + "\n") != std::string::npos,
              !taken)
        << out.str();
    EXPECT_EQ(Saved(chunk).Find("currentScaleIndex")->value, row.saved);
    EXPECT_TRUE(Render({"--load-chunk", chunk}).channels == heard.channels) << "the saved chunk sounds the same";
  }
}

// A chunk or preset of another preset version used to end the render with status 3, although the
// plug-in loads it after its alert. Now the alert is a warning: it is printed, the settings apply
// and the render is written. The alert's "Could not load preset" then stood alone before status 0;
// a warning after it now says that the preset was loaded all the same.
TEST_F(CantorelHostCorrectionTest, AChunkOrPresetOfAnotherVersionWarnsAndStillSetsTheRender) {
  WriteTone(450.0, 1.5, 1);
  const AudioFile first = Render({"--set", "Correct Pitch=1", "--set", "pitchCorrectionTime=0", "--element",
                                  "detune=-20", "--save-chunk", folder / "saved.chunk"});
  std::string chunk = TempFolder::Read(folder / "saved.chunk");
  chunk.replace(chunk.find("version=\"1.0\""), 13, "version=\"0.9\"");
  folder.Write("other.chunk", chunk);
  folder.Write("other.xml", chunk.substr(56));
  for (const std::string& option : {std::string("--load-chunk"), std::string("--preset")}) {
    SCOPED_TRACE(option);
    const std::string path = folder / (option == "--preset" ? "other.xml" : "other.chunk");
    const AudioFile output = Render({option, path});
    EXPECT_EQ(err.str(), "cantorel-host: alert \"Could not load preset\": Incorrect Preset version.\n"
                         "cantorel-host: warning: '" + path + "' holds a preset of version \"0.9\", not \"1.0\"; the "
                         "plug-in loaded it all the same\n");
    EXPECT_TRUE(output.channels == first.channels) << "the settings of the other version apply";
  }
}

// Values the plug-in brings into an element's range or list used to fail the render with "did
// not take"; now the render goes on and says which value the element took. An element a control
// sets is brought into the control's range (detune=-1e9 used to be stored as it was, silently),
// and a value the plug-in derives from others is printed as it holds it.
TEST_F(CantorelHostCorrectionTest, ElementValuesThePlugInNormalisesAreTakenAndPrinted) {
  WriteTone(450.0, 0.5, 1);
  const struct {
    std::string element;
    std::string line;  // of the summary; empty when the value is taken as given
  } rows[] = {
      {"currentScaleIndex=2.9", "Element   currentScaleIndex took 2\n"},
      {"pitchCorrectionTime=-5", "Element   pitchCorrectionTime took 0\n"},
      {"intonation=12", "Element   intonation took 9\n"},
      {"intonation=2.6", "Element   intonation took 3\n"},
      {"detune=-1e9", "Element   detune took -50\n"},
      {"detune=1e-400", "Element   detune took 0\n"},
      {"PitchShift=100", "Element   PitchShift took 0\n"},
      {"pitchCorrectionTime=25", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    Render({"--element", row.element});
    const std::string summary = out.str();
    if (row.line.empty())
      EXPECT_EQ(summary.find("Element "), std::string::npos) << summary;
    else
      EXPECT_NE(summary.find(row.line), std::string::npos) << summary;
  }
}

namespace {

// Every `factor` samples of a channel averaged into one: a signal at a rate of millions of hertz
// brought down to one the tracker reads.
std::vector<float> Decimated(const std::vector<float>& channel, size_t factor) {
  std::vector<float> out(channel.size() / factor);
  for (size_t k = 0; k < out.size(); ++k) {
    double sum = 0.0;
    for (size_t i = 0; i < factor; ++i) sum += channel[k * factor + i];
    out[k] = float(sum / double(factor));
  }
  return out;
}

}  // namespace

// A file at a rate the engine does not process soundly used to render: from 10,485,760 Hz the
// plug-in failed after making gigabytes of buffers, and from about 628 MHz (2^30 Hz in an AIFF,
// 2,147,483,647 Hz in a WAV) it gave silence with "Latency 0 frames" and status 0; below 3389 Hz
// files were refused although the engine runs there. Now render and the editor's --render refuse
// a file outside the rates the engine processes soundly, before the bundle is loaded, in one line
// that names them; at both bounds the bypass gives the input sample for sample and the correction
// brings A3 sung 30 cents sharp onto A3.
TEST_F(CantorelHostCorrectionTest, FilesAreRenderedSoundlyAtTheEnginesBoundsAndRefusedBesideThemNamingBoth) {
  const auto write = [&](int rate, double seconds, const char* format, const std::string& name) {
    ToneSpec spec;
    spec.frequencyHz = 220.0 * std::pow(2.0, 30.0 / 1200.0);
    spec.sampleRate = rate;
    spec.frames = size_t(seconds * rate);
    spec.amplitude = 0.4;
    input = AudioFile();
    input.sampleRate = rate;
    input.format = AudioFormat::Named(format);
    input.channels.assign(1, HarmonicTone(spec));
    input.Write(folder / name);
    return folder / name;
  };
  const struct {
    int rate;
    const char* format;
    const char* name;
    int read;  // Hz, the rate the file is read at
  } refused[] = {{43, "wavfloat", "in.wav", 43},
                 {2000, "wavfloat", "in.wav", 2000},
                 {kMorwickLowestSampleRate - 1, "wavfloat", "in.wav", kMorwickLowestSampleRate - 1},
                 {kMorwickHighestSampleRate + 1, "wavfloat", "in.wav", kMorwickHighestSampleRate + 1},
                 {800000000, "wavfloat", "in.wav", 800000000},
                 {2147483647, "wavfloat", "in.wav", 2147483647},
                 // libsndfile reads an AIFF's rate above 800 MHz as 800,000,000 Hz.
                 {1 << 30, "aiff16", "in.aiff", 800000000}};
  for (const auto& row : refused) {
    SCOPED_TRACE(row.rate);
    const std::string in = write(row.rate, 100.0 / row.rate, row.format, row.name);
    const std::string line = "cantorel-host: '" + in + "' is at " + std::to_string(row.read) + " Hz: the engine " +
                             "processes sample rates from 8000 to 10485759 Hz\n";
    for (const char* type : {"pmAS", "pmRT"}) {
      EXPECT_EQ(Run({"render", in, folder / "out.wav", "--type", type, "--set", "pitchCorrectionOnOff=On"}), 3);
      EXPECT_EQ(err.str(), line);
    }
    EXPECT_EQ(Run({"editor", folder / "editor.png", "--type", "pmRT", "--render", in}), 3);
    EXPECT_EQ(err.str(), line);
    EXPECT_FALSE(TempFolder::Exists(folder / "out.wav"));
    EXPECT_FALSE(TempFolder::Exists(folder / "editor.png"));
  }
  for (const int rate : {kMorwickLowestSampleRate, kMorwickHighestSampleRate}) {
    SCOPED_TRACE(rate);
    write(rate, rate < 100000 ? 1.5 : 0.3, "wavfloat", "in.wav");
    const AudioFile bypassed = Render({});
    EXPECT_EQ(out.str().find("\nLatency   0 frames"), std::string::npos) << out.str();
    EXPECT_TRUE(bypassed.channels[0] == input.channels[0]);
    const AudioFile corrected = Render({"--set", "pitchCorrectionOnOff=On", "--set", "pitchCorrectionTime=0"});
    const size_t factor = size_t(std::max(1, rate / 10000));
    PitchTrackerSettings settings;
    settings.lowpassHz = 1000.0;
    const double seconds = double(corrected.channels[0].size()) / double(rate);
    const std::vector<PitchFrame> track =
        PitchTracker(double(rate) / double(factor), settings).Track(Decimated(corrected.channels[0], factor));
    EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.25 * seconds, 0.9 * seconds), 220.0), 0.0, 5.0);
  }
}

TEST_F(CantorelHostCorrectionTest, SettingsThePlugInCannotTakeEndWithOneLineAndNoOutput) {
  const std::string in = WriteTone(450.0, 0.5, 1);
  const std::string chunk = [&] {
    EXPECT_EQ(Run({"render", in, folder / "x.wav", "--save-chunk", folder / "good.chunk"}), 0) << err.str();
    return TempFolder::Read(folder / "good.chunk");
  }();
  const std::string text = chunk.substr(56);
  folder.Write("cut.chunk", chunk.substr(0, 56) + text.substr(0, text.size() / 2));
  std::string halfChunk = chunk.substr(0, 56) + text.substr(0, text.size() / 2);
  const int32_t halfSize = int32_t(halfChunk.size());
  std::memcpy(&halfChunk[0], &halfSize, 4);
  folder.Write("half.chunk", halfChunk);
  const std::string keyTakes =
      "control \"Key\" takes \"A\", \"A#\", \"B\", \"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", \"G\", \"G#\" "
      "or an index 0 "
      "to 11, ";
  const struct {
    std::vector<std::string> options;
    std::string line;
  } rows[] = {
      {{"--set", "detune=10"},
       "type 'pmAS' has no control named \"detune\", nor one that sets an element of that name; cantorel-host "
       "controls lists them, and --element sets any element the settings chunk stores"},
      // A control's name spelt as its element spells it used to be refused with no more than that:
      // the control's own spelling ("Correcton") is offered now, with the element it sets.
      {{"--set", "Pitch Correction Time=0"},
       "type 'pmAS' has no control named \"Pitch Correction Time\", nor one that sets an element of that name: the "
       "nearest is the control \"Pitch Correcton Time\" (element pitchCorrectionTime); cantorel-host controls lists "
       "them, and --element sets any element the settings chunk stores\n"},
      {{"--set", "Transpos=On"},
       "type 'pmAS' has no control named \"Transpos\", nor one that sets an element of that name: the nearest is the "
       "control \"Transpose\" (element transposeOnOff); "},
      // The editor's names of the settings that only --element sets used to be refused as names of
      // nothing, with no word of the element: the refusal names it and its indexes now.
      {{"--set", "Reference=Left"},
       "type 'pmAS' has no control named \"Reference\", nor one that sets an element of that name; cantorel-host "
       "controls lists them, and --element sets any element the settings chunk stores; \"Reference\" is the element "
       "pitchReference, which --element sets by index: 0 \"Left\", 1 \"Right\", 2 \"Stereo\", as the editor's "
       "\"Reference\" names them (the plug-in names them to no host); --element pitchReference=0 chooses \"Left\"\n"},
      {{"--set", "Tuning=Harmonic"},
       "type 'pmAS' has no control named \"Tuning\", nor one that sets an element of that name; cantorel-host "
       "controls lists them, and --element sets any element the settings chunk stores; \"Tuning\" is the element "
       "intonation, which --element sets by index: 0 \"Equal\", 1 \"Classic Just\", 2 \"Harmonic\", 3 \"Indian "
       "Raga\", 4 \"Arabic\", 5 \"Bali/Java\", 6 \"Tibetan\", 7 \"Carlos Alpha\", 8 \"Pythagorean\", 9 \"Mean\", as "
       "the editor's \"Tuning\" names them (the plug-in names them to no host); --element intonation=2 chooses "
       "\"Harmonic\"\n"},
      {{"--set", "MIDI Scale=On"},
       "type 'pmAS' has no control named \"MIDI Scale\", nor one that sets an element of that name; cantorel-host "
       "controls lists them, and --element sets any element the settings chunk stores; \"MIDI Scale\" is the element "
       "AcceptMIDI, which --element sets by index: 0 \"Off\", 1 \"On\", as the editor's \"MIDI Scale\" names them "
       "(the plug-in names them to no host); --element AcceptMIDI=1 chooses \"On\"\n"},
      {{"--set", "pitchreference=2"},
       "type 'pmAS' has no control named \"pitchreference\", nor one that sets an element of that name; "
       "cantorel-host controls lists them, and --element sets any element the settings chunk stores; \"Reference\" is "
       "the element pitchReference, which --element sets by index: 0 \"Left\", 1 \"Right\", 2 \"Stereo\", as the "
       "editor's \"Reference\" names them (the plug-in names them to no host)\n"},
      // E#, B# and H, a range by its words and a name one slip away used to be refused with the
      // list alone, as flats were: every refusal of a near name says how it is spelt now.
      {{"--set", "key=H"},
       keyTakes + "not \"H\"; \"H\" is \"B\": a note is named by a letter from A to G or its sharp\n"},
      {{"--set", "key=E#"},
       keyTakes + "not \"E#\"; \"E#\" is \"F\": a note is named by its letter or its sharp, and E and B have none\n"},
      {{"--set", "Key=B#"},
       keyTakes + "not \"B#\"; \"B#\" is \"C\": a note is named by its letter or its sharp, and E and B have none\n"},
      {{"--set", "Pitch Range=Male"},
       "control \"Pitch Range\" takes \"Normal (D2 - E6)\", \"Male (D2 - B4)\", \"Female (E3 - E6)\", \"Lower Register "
       "(E0 - E4)\", \"Upper Register (E4 - D#7)\" or an index 0 to 4, not \"Male\"; \"Male\" is spelt \"Male (D2 - "
       "B4)\"\n"},
      {{"--type", "pmrt"}, "the bundle has no type 'pmrt'; 'pmrt' is spelt 'pmRT'; cantorel-host types lists them\n"},
      {{"--element", "detun=5"},
       "chunk 'xmlC' of type 'pmAS' stores no element \"detun\"; \"detun\" is spelt \"detune\"\n"},
      // A flat, and a key in lower case, used to be refused with the list alone, which names
      // neither: the refusal says which key was meant.
      {{"--set", "key=Bb"},
       keyTakes + "not \"Bb\"; \"Bb\" is \"A#\": a note is named by its letter or its sharp, never by a flat\n"},
      {{"--element", "key=d"},
       "element \"key\" takes \"A\", \"A#\", \"B\", \"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", \"G\", \"G#\" "
       "or an index 0 to 11, "
       "not \"d\"; \"d\" is spelt \"D\"\n"},
      {{"--element", "nothing=1"}, "chunk 'xmlC' of type 'pmAS' stores no element \"nothing\""},
      {{"--element", "ignoredNotes=1"},
       "element \"ignoredNotes\" is a ZBUFFER element; --element sets discrete, float and position elements"},
      {{"--element", "pitchCorrectionTime=fast"}, "element \"pitchCorrectionTime\" takes a number, not \"fast\""},
      {{"--element", "key=H"}, "element \"key\" takes "},
      // The chunk stores no names for these and no host control sets them: a host learns no names.
      // The refusal used to say "takes an index from 0" and no more; it lists what each index
      // means, as the editor names it, and the index to give.
      {{"--element", "pitchReference=Left"},
       "element \"pitchReference\" takes an index, not \"Left\": 0 \"Left\", 1 \"Right\", 2 \"Stereo\", as the "
       "editor's "
       "\"Reference\" names them (the plug-in names them to no host); --element pitchReference=0 chooses \"Left\"\n"},
      {{"--element", "intonation=Just"},
       "element \"intonation\" takes an index, not \"Just\": 0 \"Equal\", 1 \"Classic Just\", 2 \"Harmonic\", 3 "
       "\"Indian "
       "Raga\", 4 \"Arabic\", 5 \"Bali/Java\", 6 \"Tibetan\", 7 \"Carlos Alpha\", 8 \"Pythagorean\", 9 \"Mean\", as "
       "the "
       "editor's \"Tuning\" names them (the plug-in names them to no host)\n"},
      {{"--element", "AcceptMIDI=On"},
       "element \"AcceptMIDI\" takes an index, not \"On\": 0 \"Off\", 1 \"On\", as the editor's \"MIDI Scale\" names "
       "them "
       "(the plug-in names them to no host); --element AcceptMIDI=1 chooses \"On\"\n"},
      {{"--element", "currentScaleModified=Yes"},
       "element \"currentScaleModified\" takes an index from 0 (the plug-in names its values to no host: the chunk "
       "stores none and no control sets it), not \"Yes\"\n"},
      {{"--load-chunk", folder / "cut.chunk"}, "'" + folder / "cut.chunk" + "' is no whole chunk: its header says "},
      {{"--load-chunk", folder / "half.chunk"},
       "'" + folder / "half.chunk" + "' holds no element states: it is cut short"},
      // A WAV given as a chunk used to be "no whole chunk: its header says 1179011410 bytes".
      {{"--load-chunk", in}, "'" + in + "' is no chunk: it begins with \"RIFF\", where a chunk begins with its length"},
      // The bytes a message quotes from a file used to reach the terminal as they were: a bell, an
      // escape sequence. They are shown as \xNN now.
      {{"--preset", folder.Write("bell.xml", "<preset\a\x1B[31m name=\"p\">\n")},
       "'" + folder / "bell.xml" + "' is no preset file: it is cut short: <preset\\x07\\x1B[31m> is never closed"},
      // A WAV given as a preset used to be answered with some 400 characters of its samples.
      {{"--preset", in},
       "'" + in + "' is no preset file: it holds binary data, where a preset is XML text (it begins \"RIFF"},
      {{"--preset", folder.Write("long.xml", "<preset>\n<" + std::string(1000, 'x') + " name=\"p\"\n")},
       "'" + folder / "long.xml" + "' is no preset file: it is cut short inside <" + std::string(24, 'x') + "...>\n"},
      // A saved chunk given as a preset, and a preset given as a chunk, used to be refused as binary
      // data and as a file that begins "<pre"; each now names the option that reads it.
      {{"--preset", folder / "good.chunk"},
       "'" + folder / "good.chunk" +
           "' is a chunk saved with --save-chunk, not a preset file: give it to "
           "--load-chunk\n"},
      {{"--load-chunk", folder.Write("saved.xml", text)},
       "'" + folder / "saved.xml" + "' is a preset file, not a saved chunk: give it to --preset\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::string> arguments = {"render", in, folder / "out.wav"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    EXPECT_EQ(Run(arguments), 3);
    EXPECT_EQ(err.str().substr(0, 15 + row.line.size()), "cantorel-host: " + row.line);
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    EXPECT_FALSE(TempFolder::Exists(folder / "out.wav"));
  }
}

// Options and defaults that did nothing used to be taken without a word: a MIDI note after the
// input's end, a picture written under the name of another kind of file, a render with the
// plug-in's defaults ("Correct Pitch" and "Transpose" at "Bypass"), which gave the input back, and
// MIDI notes with "AcceptMIDI" off. Each now has its warning, with what to give instead where
// there is something, and the command does what it can, with status 0.
TEST_F(CantorelHostCorrectionTest, AnOptionOrADefaultThatDoesNothingIsWarnedOfWithWhatToGiveInstead) {
  const std::string in = WriteTone(440.0, 0.5, 1);
  const std::string asItWentIn =
      "cantorel-host: warning: \"Correct Pitch\" and \"Transpose\" are at \"Bypass\", as the plug-in starts, so the "
      "render is the input as it went in; --set CrPi=On corrects its pitch\n";
  auto late = [&](const std::string& seconds) {
    return "cantorel-host: warning: --midi note 60 at " + seconds + " s comes after '" + in +
           "' ends (0.50 s) and changed nothing\n";
  };
  const std::string afterTheEnd = late("5");
  const std::string midiOff =
      "cantorel-host: warning: the --midi notes changed nothing: \"AcceptMIDI\" (the editor's \"MIDI Scale\") is off; "
      "--element AcceptMIDI=1 lets a note toggle its degree of the scale\n";
  const struct {
    std::vector<std::string> options;
    std::string said;
  } rows[] = {
      {{}, asItWentIn},
      {{"--type", "pmRT", "--no-align"}, asItWentIn},
      {{"--set", "CrPi=On"}, ""},
      {{"--set", "Transpose=On"}, ""},
      {{"--bypass"}, ""},  // the master bypass asks for the input
      {{"--type", "pmRT", "--set", "CrPi=On", "--midi", "D4@0.25"}, midiOff},
      {{"--type", "pmRT", "--set", "CrPi=On", "--element", "AcceptMIDI=1", "--midi", "C4@5", "--midi", "D4@0.25"},
       afterTheEnd},
      {{"--type", "pmRT", "--midi", "C4@5"}, afterTheEnd + asItWentIn + midiOff},
      // A start past the frames a 64-bit count holds (2.09e14 s at 44.1 kHz) used to change nothing
      // without a word: its frame was rounded out of range, to no defined value. It is a late note.
      {{"--type", "pmRT", "--set", "CrPi=On", "--element", "AcceptMIDI=1", "--midi", "C4@2.2e14"}, late("2.2e+14")},
      {{"--type", "pmRT", "--set", "CrPi=On", "--element", "AcceptMIDI=1", "--midi", "C4@1e300+1e300"},
       late("1e+300")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.options));
    std::vector<std::string> arguments = {"render", in, folder / "out.wav"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    EXPECT_EQ(Run(arguments), 0) << err.str();
    EXPECT_EQ(err.str(), row.said);
  }
  EXPECT_EQ(Run({"editor", folder / "editor.wav"}), 0) << err.str();
  EXPECT_EQ(err.str(), "cantorel-host: warning: '" + folder / "editor.wav" +
                           "' is written as a PNG picture, though its name ends in '.wav'\n");
  EXPECT_EQ(TempFolder::Read(folder / "editor.wav").substr(1, 3), "PNG");
}

// A plug-in that fails to start says why in an alert, which used to be recorded but shown only
// with CANTOREL_PRINT_ALERTS set: the user read a bare status. Now a failed command reports its
// alerts before its own line, unless CANTOREL_PRINT_ALERTS is 0. A key file that verifies nothing
// (CANTOREL_RESOURCE_KEY) was named by no line: the alert names no file. The host's line before the
// failure now names the setting, the file, why and the bound on a key file. A key file that holds a
// PEM public key of another key pair, or an armour with no key in it, was named by no line either,
// though the resources were checked against it and not the key built into the program: now the
// line says so.
TEST_F(CantorelHostCorrectionTest, AFailedCommandShowsThePlugInsAlertsUnlessTheyAreSwitchedOff) {
  const std::string in = WriteTone(440.0, 0.2, 1);
  const std::string alert =
      "cantorel-host: alert \"An exception has occurred\": Failed to load resource. Code 5.";
  const std::string failure = "cantorel-host: the plug-in could not initialise its instance of 'pmAS' (status -7054)\n";
  const std::string publicKey = TempFolder::Read(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem");
  folder.Write("long.pem", publicKey + std::string(16385 - publicKey.size(), '\n'));
  folder.Write("words.pem", "a key file\n");
  folder.Write("other.pem", TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/tests/framework/common/core/data/other_public.pem"));
  folder.Write("empty.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
  ASSERT_EQ(mkdir((folder / "keys").c_str(), 0755), 0);
  const struct {
    const char* printAlerts;  // null: not set
    const char* command;
    bool alertShown;
    const char* key;  // in the folder
    const char* why;  // null: it holds a PEM public key, against which the resources were checked
  } rows[] = {
      {nullptr, "render", true, "missing.pem", "No such file or directory"},
      {nullptr, "controls", true, "missing.pem", "No such file or directory"},
      {"1", "render", true, "missing.pem", "No such file or directory"},
      {"0", "render", false, "missing.pem", "No such file or directory"},
      {nullptr, "render", true, "long.pem", "it holds more than 16384 bytes"},
      {nullptr, "render", true, "words.pem", "it holds no PEM public key"},
      {nullptr, "render", true, "keys", "it is a folder"},
      {nullptr, "render", true, "other.pem", nullptr},
      {nullptr, "controls", true, "empty.pem", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " with CANTOREL_PRINT_ALERTS " + (row.printAlerts ? row.printAlerts : "unset") +
                 ", key " + row.key);
    std::string command = "env -u CANTOREL_PRINT_ALERTS CANTOREL_RESOURCE_KEY=" + (folder / row.key);
    if (row.printAlerts) command += std::string(" CANTOREL_PRINT_ALERTS=") + row.printAlerts;
    command += std::string(" ") + CANTOREL_HOST_PROGRAM + " --bundle " + kBundle + " " + row.command;
    if (std::string(row.command) == "render") command += " " + in + " " + (folder / "out.wav");
    command += " >" + (folder / "stdout") + " 2>" + (folder / "stderr");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = TempFolder::Read(folder / "stderr");
    const size_t alertAt = said.find(alert);
    EXPECT_EQ(alertAt != std::string::npos, row.alertShown) << said;
    // With CANTOREL_PRINT_ALERTS set the platform used to print each alert too: twice in all.
    EXPECT_EQ(said.find("Failed to load resource"), said.rfind("Failed to load resource")) << "once: " << said;
    if (row.alertShown) {
      EXPECT_LT(alertAt, said.find(failure)) << "the reason before the failure";
    }
    const std::string keyLine =
        "cantorel-host: CANTOREL_RESOURCE_KEY names '" + (folder / row.key) +
        (row.why ? "', which verifies no resource: " + std::string(row.why) +
                       " (a key file is an ordinary file of at most 16384 bytes holding a PEM public key, "
                       "\"-----BEGIN PUBLIC KEY-----\" or \"-----BEGIN RSA PUBLIC KEY-----\")\n"
                 : std::string("': the resources were checked against the key in that file, not against the key "
                               "built into the program\n"));
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), keyLine.size() + failure.size())), keyLine + failure);
    EXPECT_EQ(TempFolder::Read(folder / "stdout"), "");
    EXPECT_FALSE(TempFolder::Exists(folder / "out.wav"));
  }
}

}  // namespace
