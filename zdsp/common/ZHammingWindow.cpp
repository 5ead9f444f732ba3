/*
 * Computes a window table and its reciprocal once, then applies either one by element-wise
 * multiplication through a gain object it owns. Init must come before any other operation, because
 * the constructor leaves all three pointers null; Create does both. Normalising rescales the
 * stored tables, so it affects every later application until Init builds them again.
 */
#include "ZHammingWindow.h"

#include <cmath>
#include <memory>
#include <new>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZGain.h"

namespace tarvo {

ZHammingWindow::ZHammingWindow() : gain(nullptr), window(nullptr), inverseWindow(nullptr) {
  SetName("ZHammingWindow");
}

ZHammingWindow::~ZHammingWindow() {
  delete gain;
  delete window;
  delete inverseWindow;
}

ZHammingWindow* ZHammingWindow::Create(unsigned n) {
  std::unique_ptr<ZHammingWindow> w(new ZHammingWindow);
  w->Init(n);
  return w.release();
}

void ZHammingWindow::Init(unsigned n) {
  std::unique_ptr<ZGain> newGain(ZGain::Create(false));
  std::unique_ptr<ZBuffer> newWindow(new (std::nothrow) ZBuffer(n, "mWindow"));
  std::unique_ptr<ZBuffer> newInverse(new (std::nothrow) ZBuffer(n, "mInverseWindow"));
  if (!newWindow || !newInverse) ZTHROW(2, "Unable to allocate a ZBuffer");

  // The angle step and its product with i are single precision; the cosine and the rest double.
  float* w = newWindow->GetData();
  float* inv = newInverse->GetData();
  const float step = 6.2831855f / float(n - 1);
  for (unsigned i = 0; i < n; ++i) {
    const float angle = float(i) * step;
    w[i] = float(std::cos(double(angle)) * -0.46 + 0.54);
    inv[i] = 1.0f / w[i];
  }

  // Everything that can raise is done by now, so a failed Init leaves the previous window usable.
  delete gain;
  delete window;
  delete inverseWindow;
  gain = newGain.release();
  window = newWindow.release();
  inverseWindow = newInverse.release();
}

void ZHammingWindow::ScaleBy(float s) {
  // Opposite factors keep the two tables reciprocal to each other, up to rounding.
  gain->Scale(*window, 1.0f / s);
  gain->Scale(*inverseWindow, s);
}

void ZHammingWindow::NormalizeOverlapPower(unsigned hops) {
  const uint32_t n = window->GetLength();
  // With n = 8 and hops = 4 the step is 2 and the sum takes samples 0, 2, 4 and 6.
  const uint32_t step = n / hops;
  const float* w = window->GetData();
  float s = 0.0f;
  for (uint32_t i = 0; i < n; i += step) s += w[i] * w[i];
  ScaleBy(s);
}

void ZHammingWindow::NormalizeOverlap(unsigned hops) {
  const uint32_t n = window->GetLength();
  const uint32_t step = n / hops;
  const float* w = window->GetData();
  float s = 0.0f;
  for (uint32_t i = 0; i < n; i += step) s += w[i];
  ScaleBy(s);
}

void ZHammingWindow::Apply(ZBuffer* buffer) { gain->Multiply(*buffer, *window); }

// The window goes first because MultiplyTo takes its count from its first argument, which lets
// source be longer than the window.
void ZHammingWindow::ApplyTo(ZBuffer* source, ZBuffer* destination) { gain->MultiplyTo(*window, *source, *destination); }

void ZHammingWindow::ApplyInverseTo(ZBuffer* source, ZBuffer* destination) {
  gain->MultiplyTo(*source, *inverseWindow, *destination);
}

}  // namespace tarvo
