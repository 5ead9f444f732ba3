#include "TarvoWindow.h"

#include <boost/shared_ptr.hpp>
#include <cerrno>
#include <stdexcept>
#include <ostream>
#include <unistd.h>

#include "BundleRefusals.h"
#include "EnvironmentFiles.h"
#include "EventScript.h"
#include "EventScriptPlayer.h"
#include "HostFailure.h"
#include "NamedFiles.h"
#include "OutputFile.h"
#include "PrintableText.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZWindow.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/Clock.h"

namespace tarvo {

namespace {

const char kProgram[] = "tarvo-window: ";

// The application the window belongs to: the framework's classes and nothing else.
class ViewerApp : public ZApp {
 public:
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override {}
  void LoadXMLSetup() override {}
  int32_t InstallAppleEventHandlers() override { return 0; }
};

const char* const kUsage =
    "usage: tarvo-window RESOURCE WINDOWTYPE OUTPUT.png [SCRIPT]\n"
    "\n"
    "Builds the window type WINDOWTYPE of the signed XML resource RESOURCE (any `windowtype` element\n"
    "in it, made as the class its \"class\" attribute names) in a window of the host simulator, plays\n"
    "the script of user actions SCRIPT on the virtual clock (the format all the host programs read:\n"
    "docs/scripts.md, \"Scripts of user actions\"; here a click holds the button until `release`),\n"
    "and writes the window as a PNG to OUTPUT.png, whole or not at all. Prints the picture's name\n"
    "and its size as written. Only the framework's own view classes are known.\n"
    "\n"
    "Status 0 written; 1 a bad command line, resource, window type or script line; 2 an output that\n"
    "names an input or another output, or a picture that cannot be written. --help shows this text.\n";

// A failure of the command line, the resource or the script: one line, exit status 1.
struct Refusal {
  std::string text;
};

boost::shared_ptr<ZXMLElement> FindWindowType(boost::shared_ptr<ZXMLElement> element, const std::string& name) {
  if (!element) return element;
  if (element->NameEquals("windowtype") && element->AttributeEquals("name", name.c_str())) return element;
  for (int i = 0; i < element->CountChildren(); ++i)
    if (boost::shared_ptr<ZXMLElement> found = FindWindowType(element->GetChild(i), name)) return found;
  return boost::shared_ptr<ZXMLElement>();
}

// The whole of a file, read through the walk of its name.
std::string ReadFile(const host::WalkedName& name) {
  std::string reason;
  const posix::Descriptor file(name.OpenForReading(&reason));
  if (!file) throw Refusal{"cannot read " + name.Given()};
  std::string text;
  char block[4096];
  for (ssize_t got; (got = read(file.Get(), block, sizeof block)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Refusal{"cannot read " + name.Given()};
    text.append(block, size_t(got));
  }
  return text;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::function<void(ZApp&)>& addClasses) {
  for (const std::string& argument : args)
    if (argument == "--help" || argument == "-h") {
      out << kUsage;
      return 0;
    }
  if (args.size() < 3 || args.size() > 4)
    throw Refusal{"usage: tarvo-window RESOURCE WINDOWTYPE OUTPUT.png [SCRIPT]; tarvo-window --help says more"};
  // The script is read whole (its points are checked once the window's size is known) and the
  // files it names are checked with the others before anything is built or written.
  std::string script;
  host::NamedFiles files;
  files.Input("RESOURCE", args[0]);
  files.Picture("OUTPUT", args[2]);
  if (args.size() == 4) files.Input("SCRIPT", args[3]);
  host::NameEnvironmentFiles(&files);
  const auto clash = [&] {
    try {
      files.Check();
      return false;
    } catch (const host::FileClash& clash) {
      err << "tarvo-window: " << host::PrintableText(clash.what()) << "\n";
      return true;
    }
  };
  if (clash()) return 2;  // the command's own files, before the script is read
  if (args.size() == 4) {
    script = host::EventScript::ReadText(*files.Walked(args[3]));
    const host::EventScript unsized = host::EventScript::Read(script, host::EventScript::Options());
    for (const host::EventScript::NamedFile& named : unsized.Files()) host::NameScriptFile(named, &files);
    if (clash()) return 2;
    try {
      unsized.CheckFiles(files);
    } catch (const host::ScriptFileError& unusable) {
      if (!unusable.Written()) throw;
      err << "tarvo-window: " << host::PrintableText(unusable.what()) << "\n";
      return 2;
    }
  }
  if (clash()) return 2;
  std::ostream* summary = &out;
  try {
    summary = &host::RouteMessages(files, out, err);
  } catch (const host::FileClash& clash) {
    err << "tarvo-window: " << host::PrintableText(clash.what()) << "\n";
    return 2;
  }
  const std::string unwritable = args[2] == "-" ? std::string() : host::Unwritable(*files.Walked(args[2]));
  if (!unwritable.empty()) {
    err << "tarvo-window: cannot write '" << host::PrintableText(args[2]) << "': " << host::PrintableText(unwritable)
        << "\n";
    return 2;
  }
  const std::string warning = host::PictureNameWarning(args[2]);
  if (!warning.empty()) err << "tarvo-window: warning: " << host::PrintableText(warning) << "\n";
  const std::string text = ReadFile(*files.Walked(args[0]));
  const int length = int(text.size());
  if (!ZXMLDocument::HasXMLDeclaration(text.data(), length)) throw Refusal{args[0] + " is not a signed XML resource"};
  if (!ZXMLDocument::VerifySignature(text.data(), length)) {
    // A key the setting names may be why: the line says what of that file was taken.
    const std::string key = ZXMLDocument::ResourceKeyTrouble();
    throw Refusal{key.empty() ? args[0] + " is not a signed XML resource" : args[0] + " does not verify: " + key};
  }
  ZXMLDocument document(text.data(), length);
  boost::shared_ptr<ZXMLElement> type;
  for (int i = 0; i < document.CountChildren() && !type; ++i) type = FindWindowType(document.GetChild(i), args[1]);
  if (!type) throw Refusal{"no window type \"" + args[1] + "\" in " + args[0]};

  // Time stands still unless the script waits.
  corefoundation::Clock::UseVirtualTime(0.0);
  ViewerApp app;
  if (addClasses) addClasses(app);
  boost::shared_ptr<ZString> className = type->GetStringAttribute("class");
  boost::shared_ptr<ZObject> made =
      app.GetClassRegistry()->Create(className ? className->ToStdString().c_str() : "ZWindowClass", type);
  boost::shared_ptr<ZWindow> window = boost::dynamic_pointer_cast<ZWindow>(made);
  if (!window) throw Refusal{"window type \"" + args[1] + "\" does not make a window"};
  window->CreateSysWindow(nullptr, nullptr);
  window->Show();
  carbon::Activate(window->GetSysWindow());
  carbon::Update();
  // A picture of the bundles the window reads that the platform refused is not drawn from another
  // user's file: the window drawn without it is not written either.
  host::CheckBundleRefusals();

  // The whole script is read before any of it is played.
  host::EventScript::Options options;
  options.width = window->GetWidth();
  options.height = window->GetHeight();
  options.clicksRelease = false;
  const host::EventScript actions = host::EventScript::Read(script, options);
  host::EventScriptPlayer::Hooks hooks;
  hooks.warn = [&](const std::string& line) { err << "tarvo-window: warning: " << host::PrintableText(line) << "\n"; };
  hooks.walked = [&](const std::string& path) { return files.Walked(path); };
  hooks.snapshot = [&](const std::string& path) {
    host::CheckBundleRefusals();
    host::EventScriptPlayer::WriteSnapshot(window->GetSysWindow(), path, files.Walked(path));
  };
  host::EventScriptPlayer player(window->GetSysWindow(), hooks);
  try {
    player.Play(actions);
  } catch (const host::EventScriptError&) {
    throw;
  } catch (const host::HostFailure&) {
    throw;  // a file of the bundles refused: status 1, as before the script
  } catch (const std::runtime_error& e) {
    // Only a snapshot raises anything else: it could not be written.
    err << "tarvo-window: script line " << player.Line() << ": " << host::PrintableText(e.what()) << "\n";
    return 2;
  }
  carbon::Update();
  host::CheckBundleRefusals();

  // Whole or not at all, as the snapshots are.
  try {
    host::EventScriptPlayer::WriteSnapshot(window->GetSysWindow(), args[2], files.Walked(args[2]));
  } catch (const std::runtime_error& e) {
    err << "tarvo-window: " << host::PrintableText(e.what()) << "\n";
    return 2;
  }
  // The picture is the window's content as it stands: a script's `size` line may have changed it.
  Rect content{};
  GetWindowBounds(window->GetSysWindow(), kWindowContentRgn, &content);
  *summary << host::PrintableText(args[2]) << ": " << content.right - content.left << " x "
           << content.bottom - content.top << "\n";
  return 0;
}

}  // namespace

int RunTarvoWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(ZApp&)>& addClasses) {
  const host::StreamKept errors(err);  // a command whose output is the error stream routes it elsewhere
  try {
    return Run(args, out, err, addClasses);
  } catch (const Refusal& refusal) {
    host::Say(err, kProgram, refusal.text);
  } catch (const ZException& failure) {
    std::string text = failure.GetMessage().ToStdString();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    host::Say(err, kProgram, text);
  } catch (const std::exception& failure) {
    host::SayFailure(err, kProgram, failure.what());
  }
  return 1;
}

}  // namespace tarvo
