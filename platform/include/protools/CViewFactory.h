// The library's view builder: it makes views from description strings. Views that a plug-in draws
// itself come from the custom-view factory that its group installs at initialisation; the
// library's resource views are not carried here.
//
// A description is a list of words "key=value" separated by blanks:
//   "view=custom resource=none"   one custom view, from the installed factory.
// Any other description, or a custom one without an installed factory, builds nothing.
//
// Main thread only. The factory is the bundle's own: one per loaded library.
#pragma once

#include <cstdint>

class CCustomView;

typedef CCustomView* (*CustomViewFactoryProc)();

// Null uninstalls.
void InstallCustomViewFactory(CustomViewFactoryProc factory);
CustomViewFactoryProc GetCustomViewFactory();
// A new view of the description at (0, 0), width x height, owned by the caller; null when the
// description builds nothing.
CCustomView* BuildViewFromDescription(const char* description, int16_t width, int16_t height);
