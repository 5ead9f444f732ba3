#include "accelerate/vDSP.h"

#include <cmath>

// Each operation has a contiguous form, written so that the compiler vectorises it (an output
// that is exactly an input still takes the vector path), and a strided form. Sums keep index
// order, so their rounding is that of a plain single-precision loop.

void vsmul(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n) {
  const float g = *b;
  if (ia == 1 && ic == 1) {
    for (vDSP_Length k = 0; k < n; ++k) c[k] = a[k] * g;
  } else {
    for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = a[k * ia] * g;
  }
}

void vmul(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, float* c, vDSP_Stride ic,
          vDSP_Length n) {
  if (ia == 1 && ib == 1 && ic == 1) {
    for (vDSP_Length k = 0; k < n; ++k) c[k] = a[k] * b[k];
  } else {
    for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = a[k * ia] * b[k * ib];
  }
}

void dotpr(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, float* c, vDSP_Length n) {
  float sum = 0.0f;
  for (vDSP_Length k = 0; k < n; ++k) sum += a[k * ia] * b[k * ib];
  *c = sum;
}

void vsq(const float* a, vDSP_Stride ia, float* c, vDSP_Stride ic, vDSP_Length n) {
  if (ia == 1 && ic == 1) {
    for (vDSP_Length k = 0; k < n; ++k) c[k] = a[k] * a[k];
  } else {
    for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = a[k * ia] * a[k * ia];
  }
}

void vDSP_vsma(const float* a, vDSP_Stride ia, const float* b, const float* c, vDSP_Stride ic, float* d,
               vDSP_Stride id, vDSP_Length n) {
  const float g = *b;
  if (ia == 1 && ic == 1 && id == 1) {
    for (vDSP_Length k = 0; k < n; ++k) d[k] = a[k] * g + c[k];
  } else {
    for (vDSP_Length k = 0; k < n; ++k) d[k * id] = a[k * ia] * g + c[k * ic];
  }
}

void vDSP_vma(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, const float* c,
              vDSP_Stride ic, float* d, vDSP_Stride id, vDSP_Length n) {
  if (ia == 1 && ib == 1 && ic == 1 && id == 1) {
    for (vDSP_Length k = 0; k < n; ++k) d[k] = a[k] * b[k] + c[k];
  } else {
    for (vDSP_Length k = 0; k < n; ++k) d[k * id] = a[k * ia] * b[k * ib] + c[k * ic];
  }
}

void vDSP_vmsb(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, const float* c,
               vDSP_Stride ic, float* d, vDSP_Stride id, vDSP_Length n) {
  if (ia == 1 && ib == 1 && ic == 1 && id == 1) {
    for (vDSP_Length k = 0; k < n; ++k) d[k] = a[k] * b[k] - c[k];
  } else {
    for (vDSP_Length k = 0; k < n; ++k) d[k * id] = a[k * ia] * b[k * ib] - c[k * ic];
  }
}

void vDSP_vramp(const float* a, const float* b, float* c, vDSP_Stride ic, vDSP_Length n) {
  const float start = *a;
  const float step = *b;
  for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = start + float(k) * step;
}

void vDSP_maxmgv(const float* a, vDSP_Stride ia, float* c, vDSP_Length n) {
  // The maximum does not depend on the order of comparison, so it runs in independent lanes.
  const vDSP_Length kLanes = 8;
  float lane[kLanes] = {};
  vDSP_Length k = 0;
  if (ia == 1) {
    for (; k + kLanes <= n; k += kLanes)
      for (vDSP_Length j = 0; j < kLanes; ++j) {
        const float v = std::fabs(a[k + j]);
        lane[j] = v > lane[j] ? v : lane[j];
      }
  }
  float peak = 0.0f;
  for (vDSP_Length j = 0; j < kLanes; ++j) peak = lane[j] > peak ? lane[j] : peak;
  for (; k < n; ++k) {
    const float v = std::fabs(a[k * ia]);
    peak = v > peak ? v : peak;
  }
  *c = peak;
}

void vDSP_meamgv(const float* a, vDSP_Stride ia, float* c, vDSP_Length n) {
  if (n == 0) {
    *c = 0.0f;
    return;
  }
  float sum = 0.0f;
  for (vDSP_Length k = 0; k < n; ++k) sum += std::fabs(a[k * ia]);
  *c = sum / float(n);
}

void vDSP_vsadd(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n) {
  const float offset = *b;
  if (ia == 1 && ic == 1) {
    for (vDSP_Length k = 0; k < n; ++k) c[k] = a[k] + offset;
  } else {
    for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = a[k * ia] + offset;
  }
}

void vDSP_vdbcon(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n,
                 unsigned int flag) {
  const float alpha = flag == 0 ? 10.0f : 20.0f;
  const float reference = *b;
  for (vDSP_Length k = 0; k < n; ++k) c[k * ic] = alpha * std::log10(a[k * ia] / reference);
}
