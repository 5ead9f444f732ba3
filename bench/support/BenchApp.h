// What the benchmarks of views, controls and windows build on: an application with the
// framework's view classes registered and nothing else set up, XML parsed from text, and
// off-screen canvases.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "ZApp.h"
#include "ZBitmap.h"
#include "LooperSupport.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo::bench {

// The framework's classes registered; no audio manager, no XML set-up, no Apple event handlers:
// the tests' application with nothing of its own.
using BenchApp = test::TestApp;

// The first element of `text`; its document is kept for the life of the program.
inline boost::shared_ptr<ZXMLElement> Parse(const std::string& text) {
  static std::vector<boost::shared_ptr<ZXMLDocument>> kept;
  kept.emplace_back(new ZXMLDocument(text.data(), int(text.size())));
  return kept.back()->GetChild(0);
}

// A transparent off-screen canvas of its own pixels.
inline boost::shared_ptr<ZBitmap> Canvas(int width, int height) {
  return boost::shared_ptr<ZBitmap>(new ZBitmap(width, height, static_cast<ZDrawingContext*>(nullptr), true, false));
}

}  // namespace tarvo::bench
