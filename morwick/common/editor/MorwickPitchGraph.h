// MorwickPitchGraph: the editor's scrolling graph of the detected input pitch and the corrected
// output pitch. On every tick of the window's animation timer it samples two float elements (Hz)
// and keeps the last 150 samples of each (10 seconds at 15 ticks per second), drawn as two curves,
// the newest sample at the right edge, over a frequency axis. A discrete element chooses the range
// (0: 73-1300 Hz, 1: 73-494, 2: 165-1300, 3: 20-330, 4: 330-2500, any other 10-600) and another
// the labels (0: note names, any other value: Hz). The graph takes its background, x axis, grid
// overlay and groove lines from ZGraphAxisView and adds the legend, the curves and its y labels.
//
// XML: the graph's own keys, and `element` children whose attributes "inputPitch", "outputPitch",
// "axisType" and "pitchRange" name the elements. The two pitch elements are polled, the two
// discrete ones observed; a change of either redraws labels and curves at once. The sampling waits
// until both pitch elements are bound. Elements are found whenever the document changes (the ones
// found before let go first) and let go when it closes and when the graph goes; detached from its
// element, the graph stops observing the discrete two but keeps holding all four. The histories
// survive document changes.
//
// The legend is painted into the cached background once, when the background is built, and
// shows from the first redraw on. Samples without a pitch (0 Hz, or not a number) are not drawn:
// the curve breaks there and goes on at the next pitched sample. Every other sample is plotted as
// the element holds it, a read-out's default (before the engine measured anything) included.
//
// Thread rule: the thread that runs the window's timer, events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "ZNamedElement.h"
#include "ZGraphAxisView.h"

namespace tarvo {

class MorwickPitchGraph : public ZGraphAxisView {
 public:
  enum : int32_t { kHistoryLength = 150 };

  MorwickPitchGraph(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickPitchGraph() override;

  // Raise ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  void ElementChanged(ZElementId element) override;
  void DetachFromElement() override;
  void DocumentChanged() override;
  void DocumentClosed() override;
  // DrawAxes, DrawCurves, DrawGridOverlay.
  void Draw(const ZRect& rect) override;
  void Animate() override;
  // The base's background, with the legend painted into it when it has just been built.
  void DrawAxes(const ZRect& rect) override;
  void DrawYLabels(const ZRect& rect) override;
  virtual void DrawCurves(const ZRect& rect);

  struct YLabel {
    int32_t y;  // view coordinates: the tick's row and the text's bottom
    ZString text;
  };
  // The y labels of the current range and label kind, top to bottom.
  std::vector<YLabel> GetYLabels();

  const std::vector<float>& GetInputHistory() const { return inputHistory; }
  const std::vector<float>& GetOutputHistory() const { return outputHistory; }
  float GetLowestPitch() const { return lowestPitch; }
  float GetHighestPitch() const { return highestPitch; }
  bool ShowsNoteNames() const { return noteNames; }

 private:
  void Sample(std::vector<float>& history, ZElement* element);
  // The history as polylines in the graph frame's coordinates, scaled and scrolled: one for each
  // run of pitched samples.
  void BuildCurve(const std::vector<float>& history, ZPath& path);
  // "INPUT PITCH" and "OUTPUT PITCH" beside their colour swatches, into the background.
  void DrawLegend(ZBitmap& background);
  void DrawYLabel(const YLabel& label);
  void ReleaseBindings();

  ZNamedElement inputPitch{ZNamedElement::kPoll};
  ZNamedElement outputPitch{ZNamedElement::kPoll};
  ZNamedElement axisType;
  ZNamedElement pitchRange;
  std::vector<float> inputHistory;   // Hz, oldest first, at most kHistoryLength
  std::vector<float> outputHistory;  // Hz, oldest first, at most kHistoryLength
  bool noteNames;                    // y labels: note names, else Hz
  float lowestPitch;                 // Hz at the graph frame's bottom edge
  float highestPitch;                // Hz at its top edge
};

}  // namespace tarvo
