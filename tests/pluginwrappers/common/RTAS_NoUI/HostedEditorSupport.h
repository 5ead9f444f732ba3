// Tests of the editor in a host's window: a 200 x 100 editor holding the red recording view "a"
// over its left half, and a host window (300 x 200 content at (100, 100), no title bar) with the
// focus.
#pragma once

#include <boost/shared_ptr.hpp>

#include <gtest/gtest.h>

#include "DAE_PluginWindow.h"
#include "ViewSupport.h"
#include "carbon/HostSimulator.h"

namespace tarvo::test {

class HostedEditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::HostWindowSpec spec;
    spec.content = Rect{100, 100, 300, 400};
    spec.titleBar = false;
    spec.compositing = false;
    host = carbon::MakeHostWindow(spec).window;
    SetUserFocusWindow(host);
    editor.reset(new DAE_PluginWindow(
        ParseXML("<window name=\"editor\" child=\"true\">\n<rect left=\"0\" top=\"0\" width=\"200\" height=\"100\" />\n"
                 "<subviews>\n" +
                 ViewXML("a", 0, 0, 100, 100, "<bgcolor red=\"255\" green=\"0\" blue=\"0\" />\n") +
                 "</subviews>\n</window>\n"),
        &app));
  }
  void TearDown() override {
    editor.reset();
    SetUserFocusWindow(nullptr);
    DisposeWindow(host);
  }

  ViewApp app;
  WindowRef host = nullptr;
  boost::shared_ptr<DAE_PluginWindow> editor;
};

}  // namespace tarvo::test
