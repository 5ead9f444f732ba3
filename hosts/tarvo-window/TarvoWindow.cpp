#include "TarvoWindow.h"

#include <boost/shared_ptr.hpp>
#include <cctype>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZWindow.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/CFDate.h"

namespace tarvo {

namespace {

// The application the window belongs to: the framework's classes and nothing else.
class ViewerApp : public ZApp {
 public:
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override {}
  void LoadXMLSetup() override {}
  int32_t InstallAppleEventHandlers() override { return 0; }
};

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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Refusal{"cannot read " + path};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

UInt32 ModifierNamed(const std::string& word, int line) {
  if (word == "shift") return shiftKey;
  if (word == "command") return cmdKey;
  if (word == "option") return optionKey;
  if (word == "control") return controlKey;
  throw Refusal{"script line " + std::to_string(line) + ": unknown word \"" + word + "\""};
}

// The words of a script line up to a comment: a word that begins with '#', except the character
// that `key` types.
std::string WithoutComment(const std::string& text) {
  std::istringstream in(text);
  std::string word, kept;
  for (int index = 0; in >> word; ++index) {
    if (word[0] == '#' && !(index == 1 && kept == "key")) break;
    kept += (index ? " " : "") + word;
  }
  return kept;
}

// Plays one script line against the window.
void Play(ZWindow& window, const std::string& text, int line) {
  std::istringstream words(WithoutComment(text));
  std::string action;
  if (!(words >> action)) return;
  WindowRef sys = window.GetSysWindow();
  auto number = [&](const char* what) {
    double value;
    if (!(words >> value)) throw Refusal{"script line " + std::to_string(line) + ": " + action + " needs " + what};
    return value;
  };
  auto point = [&]() {
    const int x = int(number("x")), y = int(number("y"));
    return Point{int16_t(y), int16_t(x)};
  };
  auto modifiers = [&](UInt32& mods, UInt32* count) {
    std::string word;
    while (words >> word) {
      if (count && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
        *count = UInt32(std::stoul(word));
      else
        mods |= ModifierNamed(word, line);
    }
  };
  if (action == "click") {
    const Point where = point();
    UInt32 mods = 0, count = 1;
    modifiers(mods, &count);
    carbon::Click(sys, where, mods, count);
  } else if (action == "release") {
    carbon::Release(sys, point());
  } else if (action == "move" || action == "drag") {
    carbon::MoveMouse(sys, point(), 0, action == "drag");
  } else if (action == "wheel") {
    const Point where = point();
    const int axis = int(number("an axis")), delta = int(number("a delta"));
    carbon::TurnWheel(sys, where, EventMouseWheelAxis(axis), delta);
  } else if (action == "key") {
    std::string character;
    if (!(words >> character) || character.empty()) throw Refusal{"script line " + std::to_string(line) + ": key needs a character"};
    UInt32 keyCode = 0, mods = 0;
    std::string word;
    while (words >> word) {
      if (std::isdigit(static_cast<unsigned char>(word[0])))
        keyCode = UInt32(std::stoul(word));
      else
        mods |= ModifierNamed(word, line);
    }
    SetUserFocusWindow(sys);
    carbon::PressKey(uint8_t(character[0]), keyCode, mods);
  } else if (action == "wait") {
    carbon::Run(number("seconds"));
  } else if (action == "size") {
    const int width = int(number("a width")), height = int(number("a height"));
    Rect content;
    GetWindowBounds(sys, kWindowContentRgn, &content);
    carbon::ChangeBounds(sys, Rect{content.top, content.left, int16_t(content.top + height), int16_t(content.left + width)});
  } else {
    throw Refusal{"script line " + std::to_string(line) + ": unknown action \"" + action + "\""};
  }
  carbon::Update();
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::function<void(ZApp&)>& addClasses) {
  if (args.size() < 3 || args.size() > 4)
    throw Refusal{"usage: tarvo-window RESOURCE WINDOWTYPE OUTPUT.png [SCRIPT]"};
  const std::string text = ReadFile(args[0]);
  const int length = int(text.size());
  if (!ZXMLDocument::HasXMLDeclaration(text.data(), length) || !ZXMLDocument::VerifySignature(text.data(), length))
    throw Refusal{args[0] + " is not a signed XML resource"};
  ZXMLDocument document(text.data(), length);
  boost::shared_ptr<ZXMLElement> type;
  for (int i = 0; i < document.CountChildren() && !type; ++i) type = FindWindowType(document.GetChild(i), args[1]);
  if (!type) throw Refusal{"no window type \"" + args[1] + "\" in " + args[0]};
  const std::string script = args.size() == 4 ? ReadFile(args[3]) : std::string();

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

  std::istringstream lines(script);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) Play(*window, line, number);
  carbon::Update();

  if (!carbon::WriteWindowPNG(window->GetSysWindow(), args[2])) {
    err << "tarvo-window: cannot write " << args[2] << "\n";
    return 2;
  }
  out << args[2] << ": " << window->GetWidth() << " x " << window->GetHeight() << "\n";
  return 0;
}

}  // namespace

int RunTarvoWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(ZApp&)>& addClasses) {
  try {
    return Run(args, out, err, addClasses);
  } catch (const Refusal& refusal) {
    err << "tarvo-window: " << refusal.text << "\n";
  } catch (const ZException& failure) {
    std::string text = failure.GetMessage().ToStdString();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    err << "tarvo-window: " << text << "\n";
  } catch (const std::exception& failure) {
    err << "tarvo-window: " << failure.what() << "\n";
  }
  return 1;
}

}  // namespace tarvo
