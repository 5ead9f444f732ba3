/*
 * A view that takes its size from the constructor and sits at the origin.
 */
#include "protools/CNoResourceView.h"

CNoResourceView::CNoResourceView(int16_t width, int16_t height) { SetRect(Rect{0, 0, height, width}); }

CNoResourceView::~CNoResourceView() {}
