#include "MorwickPitchGraph.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "FreqToNote.h"
#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPath.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kInputColour = {250, 201, 103, 255};
const ZColor kOutputColour = {250, 142, 99, 255};
const ZColor kLegendText = {255, 255, 255, 255};
const ZColor kLabelText = {0, 0, 0, 255};
// The legend in the background's top right, in view pixels: one row a curve, a swatch of the
// curve's colour and its name to the right of it.
const int32_t kLegendSwatchLeft = 289;
const int32_t kLegendSwatchWidth = 9;
const int32_t kLegendSwatchHeight = 6;
const int32_t kLegendTextLeft = 301;
const int32_t kLegendTextHeight = 5;
const int32_t kLegendInputTop = 10;
const int32_t kLegendOutputTop = 21;
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

struct PitchRange {
  float lowest, highest;  // Hz
};
// By the value of the pitch range element; any other value gives kDefaultRange.
const PitchRange kPitchRanges[] = {{73.0f, 1300.0f}, {73.0f, 494.0f}, {165.0f, 1300.0f}, {20.0f, 330.0f},
                                   {330.0f, 2500.0f}};
const PitchRange kDefaultRange = {10.0f, 600.0f};

// Pixels beyond this lie far outside any window; it keeps the conversion to integers defined for
// wild samples (a NaN lands with them, below the frame).
const float kFarOutside = 1.0e6f;
int32_t Pixel(float value) {
  if (std::isnan(value)) return int32_t(kFarOutside);
  return int32_t(std::max(-kFarOutside, std::min(value, kFarOutside)));
}

}  // namespace

MorwickPitchGraph::MorwickPitchGraph(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZGraphAxisView(xml, looper), noteNames(true), lowestPitch(kDefaultRange.lowest), highestPitch(kDefaultRange.highest) {
  for (int i = 0; xml && i < xml->CountNamedChildren("element"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("element", i);
    inputPitch.ReadName(child, "inputPitch");
    outputPitch.ReadName(child, "outputPitch");
    axisType.ReadName(child, "axisType");
    pitchRange.ReadName(child, "pitchRange");
  }
  inputHistory.reserve(kHistoryLength + 1);
  outputHistory.reserve(kHistoryLength + 1);
  SetAnimated(true);
}

MorwickPitchGraph::~MorwickPitchGraph() {}

boost::shared_ptr<ZXMLElement> MorwickPitchGraph::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void MorwickPitchGraph::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void MorwickPitchGraph::ElementChanged(ZElementId element) {
  if (axisType.Is(element)) {
    noteNames = axisType.Get()->GetDiscrete() == 0;
  } else if (pitchRange.Is(element)) {
    const int32_t index = pitchRange.Get()->GetDiscrete();
    const int32_t count = int32_t(sizeof kPitchRanges / sizeof kPitchRanges[0]);
    const PitchRange& range = index >= 0 && index < count ? kPitchRanges[index] : kDefaultRange;
    lowestPitch = range.lowest;
    highestPitch = range.highest;
  } else {
    return;
  }
  DropGridOverlay();
  Invalidate();
}

void MorwickPitchGraph::ReleaseBindings() {
  inputPitch.Release();
  outputPitch.Release();
  axisType.Release();
  pitchRange.Release();
}

// The axis type and the pitch range stop being observed but stay held, as the pitches do, until
// the document closes or another comes.
void MorwickPitchGraph::DetachFromElement() {
  axisType.StopObserving();
  pitchRange.StopObserving();
  ZGraphAxisView::DetachFromElement();
}

void MorwickPitchGraph::DocumentChanged() {
  ReleaseBindings();
  ZDocument* document = GetDocument();
  inputPitch.Bind(document, this);
  outputPitch.Bind(document, this);
  axisType.Bind(document, this);
  if (axisType.Get()) noteNames = axisType.Get()->GetDiscrete() == 0;
  pitchRange.Bind(document, this);
}

void MorwickPitchGraph::DocumentClosed() { ReleaseBindings(); }

void MorwickPitchGraph::Sample(std::vector<float>& history, ZElement* element) {
  history.push_back(element->GetZFloat());
  if (history.size() > size_t(kHistoryLength)) history.erase(history.begin());
}

void MorwickPitchGraph::Animate() {
  if (!inputPitch.Get() || !outputPitch.Get()) return;
  Sample(inputHistory, inputPitch.Get());
  Sample(outputHistory, outputPitch.Get());
  InvalidateRect(GetGraphFrame());
}

void MorwickPitchGraph::Draw(const ZRect& rect) {
  DrawAxes(rect);
  DrawCurves(rect);
  DrawGridOverlay(rect);
}

void MorwickPitchGraph::DrawAxes(const ZRect& rect) {
  // The legend goes into the cached background once, when the base has just built it, and the
  // background is drawn again with it; stamped on every redraw, its antialiased text grew heavier.
  const bool building = !HasBackground();
  ZGraphAxisView::DrawAxes(rect);
  boost::shared_ptr<ZBitmap> background = GetBackground();
  if (!building || !background) return;
  DrawLegend(*background);
  DrawBitmapAtPoint(background, GetGraphFrame().TopLeft());
}

void MorwickPitchGraph::DrawLegend(ZBitmap& background) {
  const int32_t width = GetGraphFrame().right - GetGraphFrame().left;
  auto swatch = [](int32_t top) {
    return ZRect(kLegendSwatchLeft, top, kLegendSwatchLeft + kLegendSwatchWidth, top + kLegendSwatchHeight);
  };
  auto label = [width](int32_t top) { return ZRect(kLegendTextLeft, top, width, top + kLegendTextHeight); };
  background.SetFillColor(kInputColour);
  background.FillRect(swatch(kLegendInputTop));
  background.SetForeColor(kLegendText);
  if (GetFont()) background.SetFont(GetFont());
  background.DrawText(ZString("INPUT PITCH"), label(kLegendInputTop), false, kZTextLeft, true);
  background.SetFillColor(kOutputColour);
  background.FillRect(swatch(kLegendOutputTop));
  background.DrawText(ZString("OUTPUT PITCH"), label(kLegendOutputTop), false, kZTextLeft, true);
}

void MorwickPitchGraph::BuildCurve(const std::vector<float>& history, ZPath& path) {
  const ZRect frame = GetGraphFrame();
  const float width = float(frame.right - frame.left), height = float(frame.bottom - frame.top);
  const float hs = GetHorizontalScale(), vs = GetVerticalScale();
  const ZPoint origin = GetBoundsOrigin();
  const float dx = width / float(kHistoryLength);
  const float span = highestPitch - lowestPitch;
  float x = dx * float(kHistoryLength - int32_t(history.size()));
  ZPoint point;
  bool first = true;  // the next pitched sample starts a new piece of the curve
  for (float value : history) {
    // A sample without a pitch (0 Hz while nothing is detected, or no number) draws nothing and
    // ends the piece before it: plotted, it made a line along the bottom.
    if (!(value > 0.0f)) {
      first = true;
      x += dx;
      continue;
    }
    const int32_t px = Pixel(x + 0.5f);
    const int32_t py = Pixel(height - ((value - lowestPitch) / span) * height);
    point = ZPoint(Pixel(float(px) * hs) - Pixel(float(origin.x) * hs), Pixel(float(py) * vs) - Pixel(float(origin.y) * vs));
    if (first)
      path.MoveTo(point);
    else
      path.LineTo(point);
    first = false;
    x += dx;
  }
  // A short run to the right edge after the newest sample, when it has a pitch.
  if (!first) path.LineTo(ZPoint(Pixel(width), point.y));
}

void MorwickPitchGraph::DrawCurves(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  ZPath input, output;
  BuildCurve(inputHistory, input);
  BuildCurve(outputHistory, output);
  const ZRect frame = GetGraphFrame();
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);
  context->ClipToRect(frame);
  Translate(frame.TopLeft());
  SetPenWidth(2);
  // The output curve lies on top.
  SetPenColor(kInputColour);
  BeginPath();
  AddPath(input);
  StrokePath();
  SetPenColor(kOutputColour);
  BeginPath();
  AddPath(output);
  StrokePath();
}

void MorwickPitchGraph::DrawYLabel(const YLabel& label) {
  boost::shared_ptr<ZBitmap> overlay = GetGridOverlay();
  const ZRect frame = GetGraphFrame();
  const int32_t y = label.y;
  overlay->SetForeColor(kYTickColour);
  overlay->DrawLine(frame.left - 5, y, frame.left - 1, y);
  overlay->SetForeColor(kYTickShadow);
  overlay->DrawLine(frame.left - 5, y + 1, frame.left - 1, y + 1);
  // The row's one-pixel dots as one path, stroked once: the same pixels as a line each, without a
  // painting call per dot (some two thousand for the twelve note rows).
  overlay->SetForeColor(kGridColour);
  overlay->BeginPath();
  for (int32_t x = frame.left + 4; x < frame.right; x += 4) {
    overlay->MoveTo(ZPoint(x, y));
    overlay->LineTo(ZPoint(x, y), ZPoint(x + 1, y));
  }
  overlay->StrokePath();
  overlay->SetForeColor(kLabelText);
  const int32_t height = MeasureTextHeight(label.text);
  overlay->DrawText(label.text, ZRect(0, y - height, frame.left - 5, y), false, kZTextRight, true);
}

std::vector<MorwickPitchGraph::YLabel> MorwickPitchGraph::GetYLabels() {
  std::vector<YLabel> labels;
  const ZRect frame = GetGraphFrame();
  const float height = float(frame.bottom - frame.top);
  const float vs = GetVerticalScale();
  const int32_t scroll = Pixel(float(GetBoundsOrigin().y) * vs);
  const float span = highestPitch - lowestPitch;
  if (!noteNames) {
    // Five labels at the default scale, more as the graph is zoomed in.
    const float count = 5.0f * vs;
    for (int32_t k = 1; float(k - 1) < count; ++k) {
      const int32_t y = Pixel(height / (count + 1.0f) * float(k) * vs) + frame.top - scroll;
      const float value = lowestPitch + span * (count - float(k - 1)) / (count + 1.0f);
      labels.push_back(YLabel{y, ZString(std::to_string(Pixel(value)))});
    }
    return labels;
  }
  for (int32_t k = 1; k <= 12; ++k) {
    const int32_t y = Pixel(height / 13.0f * float(k) * vs) + frame.top - scroll;
    const float frequency = lowestPitch + span * float(12 - (k - 1)) / 13.0f;
    int32_t octave = 0, pitchClass = 0;
    if (!FreqToNote(frequency, nullptr, &octave, &pitchClass)) continue;
    labels.push_back(YLabel{y, ZString(std::string(kNoteNames[pitchClass]) + std::to_string(octave))});
  }
  return labels;
}

void MorwickPitchGraph::DrawYLabels(const ZRect&) {
  if (!GetGridOverlay()) return;
  for (const YLabel& label : GetYLabels()) DrawYLabel(label);
}

}  // namespace tarvo
