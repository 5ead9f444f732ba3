// A person at the product's editor: the editor opened in a host window of the host simulator that
// has the focus, and the clicks, drags and popup choices that person makes on its controls. Points
// are in the editor's own coordinates, where the product's view resource lays its controls out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelInstances.h"
#include "carbon/HostSimulator.h"
#include "carbon/Menus.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/PopUpScript.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace test {

// Where the product's editor has its controls (centres, editor coordinates).
struct EditorSpot {
  int16_t h, v;
};
constexpr EditorSpot kSaveB{456, 16}, kRecallB{456, 38}, kRecallC{516, 38};
constexpr EditorSpot kAcceptMIDI{186, 95};       // the on/off button of "AcceptMIDI"
constexpr EditorSpot kTuningMenu{167, 184};      // the popup of "intonation"
constexpr EditorSpot kRangeMenu{167, 212};       // the popup of "sourceType"
constexpr EditorSpot kSpeedThumb{118, 265};      // the "pitchCorrectionTime" slider's thumb at 50 ms
constexpr int16_t kSpeedLeft = 96, kSpeedRight = 238;  // the speed slider's ends
constexpr EditorSpot kDetuneTrack{200, 309};     // the "detune" slider's track, right of its thumb at 0
constexpr EditorSpot kDropScale{434, 234};       // "Drop Custom Scale"

// A rectangle of the editor (editor coordinates, right and bottom inside).
struct EditorArea {
  int16_t left, top, right, bottom;
};
constexpr EditorArea kWholeEditor{0, 0, 759, 547};
constexpr EditorArea kSpeedSlider{kSpeedLeft - 8, kSpeedThumb.v - 8, kSpeedRight + 8, kSpeedThumb.v + 8};

// What a person sees of `area` of an open editor once the host has drawn what changed: the host
// window's pixels, RGBA row by row.
inline std::vector<uint8_t> LookAt(protools::PlugInEditor& editor, EditorArea area) {
  EXPECT_EQ(editor.Update(), kDAENoErr);
  std::vector<uint8_t> seen;
  for (int16_t v = area.top; v <= area.bottom; ++v)
    for (int16_t h = area.left; h <= area.right; ++h) {
      const Point at = editor.ToContent(h, v);
      uint8_t rgba[4] = {0, 0, 0, 0};
      carbon::GetPortPixel(GetWindowPort(editor.Window()), at.h, at.v, rgba);
      seen.insert(seen.end(), rgba, rgba + 4);
    }
  return seen;
}

class CantorelEditorUser {
 public:
  explicit CantorelEditorUser(protools::PlugInInstance& instance) {
    protools::EditorWindowSetup setup;
    setup.offset = Point{40, 20};
    EXPECT_EQ(protools::PlugInEditor::Open(instance, setup, &fEditor), kDAENoErr);
    if (!fEditor) return;
    fEditor->SetFocus(true);
    EXPECT_EQ(fEditor->Update(), kDAENoErr);
  }
  bool IsOpen() const { return fEditor != nullptr; }
  protools::PlugInEditor& Editor() { return *fEditor; }

  // A click (press and release) at a spot, then the drawing the host does after it.
  void Click(EditorSpot at) {
    const Point where = fEditor->ToContent(at.h, at.v);
    EXPECT_EQ(carbon::Click(fEditor->Window(), where), noErr) << at.h << ", " << at.v;
    EXPECT_EQ(carbon::Release(fEditor->Window(), where), noErr) << at.h << ", " << at.v;
    EXPECT_EQ(fEditor->Update(), kDAENoErr);
  }
  // A press at `from`, the mouse moved with the button down to `to`, the release there.
  void Drag(EditorSpot from, EditorSpot to) {
    const Point start = fEditor->ToContent(from.h, from.v), end = fEditor->ToContent(to.h, to.v);
    EXPECT_EQ(carbon::Click(fEditor->Window(), start), noErr) << from.h << ", " << from.v;
    EXPECT_EQ(carbon::MoveMouse(fEditor->Window(), end, 0, true), noErr) << to.h << ", " << to.v;
    EXPECT_EQ(carbon::Release(fEditor->Window(), end), noErr) << to.h << ", " << to.v;
    EXPECT_EQ(fEditor->Update(), kDAENoErr);
  }
  // What the person sees of `area` (LookAt).
  std::vector<uint8_t> Look(EditorArea area) { return LookAt(*fEditor, area); }
  // The popup at a spot opened and its item `index` (from 0) chosen.
  void Choose(EditorSpot menu, int index) {
    carbon::PopUpScript::Choose(MenuItemIndex(index + 1));
    Click(menu);
    EXPECT_EQ(carbon::PopUpScript::CountPending(), 0) << "the popup at " << menu.h << ", " << menu.v << " opened";
  }

 private:
  std::unique_ptr<protools::PlugInEditor> fEditor;
};

}  // namespace test
}  // namespace tarvo
