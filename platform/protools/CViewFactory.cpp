/*
 * Builds a view from a short text description, using one factory function installed for the whole
 * program. Only a description with view=custom and resource=none yields a view; other keys are
 * ignored. The result is handed to the caller and not kept here.
 */
#include "protools/CViewFactory.h"

#include <map>
#include <sstream>
#include <string>

#include "protools/CCustomView.h"

namespace {

CustomViewFactoryProc gFactory = nullptr;

// The words of a description; false for a word without "=".
bool Parse(const char* description, std::map<std::string, std::string>* words) {
  std::istringstream in(description);
  std::string word;
  while (in >> word) {
    const size_t equals = word.find('=');
    // A word without a key spoils the whole description, whereas a repeated key simply keeps its
    // last value.
    if (equals == std::string::npos || equals == 0) return false;
    (*words)[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return true;
}

}  // namespace

void InstallCustomViewFactory(CustomViewFactoryProc factory) { gFactory = factory; }

CustomViewFactoryProc GetCustomViewFactory() { return gFactory; }

CCustomView* BuildViewFromDescription(const char* description, int16_t width, int16_t height) {
  std::map<std::string, std::string> words;
  if (!description || !Parse(description, &words)) return nullptr;
  // Looking up an absent key gives an empty value, so a description lacking either word fails
  // here.
  if (words["view"] != "custom" || words["resource"] != "none" || !gFactory) return nullptr;
  CCustomView* view = gFactory();
  if (view) view->SetRect(Rect{0, 0, height, width});
  return view;
}
