#include "accelerate/vDSP.h"

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
  // Each step keeps the lane unless the new magnitude is greater, so NaNs are passed over.
  float peak = 0.0f;
  vDSP_Length k = 0;
#if defined(__SSE2__)
  if (ia == 1 && n >= 8) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 lane0 = _mm_setzero_ps(), lane1 = _mm_setzero_ps();
    for (; k + 8 <= n; k += 8) {
      lane0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(a + k), magnitude), lane0);
      lane1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(a + k + 4), magnitude), lane1);
    }
    float lanes[8];
    _mm_storeu_ps(lanes, lane0);
    _mm_storeu_ps(lanes + 4, lane1);
    for (float v : lanes) peak = v > peak ? v : peak;
  }
#endif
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

namespace {

// log10 of four values at once. On x86-64 this is glibc's vector math library (part of libm there,
// within 3 units in the last place of log10f and about five times as fast); elsewhere log10f.
// Every value goes through the same function wherever it stands in the vector.
#if defined(__x86_64__) && defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
#define TARVO_VECTOR_LOG10 1
extern "C" __m128 _ZGVbN4v_log10f(__m128);
inline void Log10Of4(const float* in, float* out) { _mm_storeu_ps(out, _ZGVbN4v_log10f(_mm_loadu_ps(in))); }
#else
inline void Log10Of4(const float* in, float* out) {
  for (int j = 0; j < 4; ++j) out[j] = std::log10(in[j]);
}
#endif

}  // namespace

void vDSP_vdbcon(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n,
                 unsigned int flag) {
  const float alpha = flag == 0 ? 10.0f : 20.0f;
  const float reference = *b;
  vDSP_Length k = 0;
#ifdef TARVO_VECTOR_LOG10
  if (ia == 1 && ic == 1) {
    const __m128 divisor = _mm_set1_ps(reference);
    const __m128 factor = _mm_set1_ps(alpha);
    for (; k + 4 <= n; k += 4)
      _mm_storeu_ps(c + k, _mm_mul_ps(factor, _ZGVbN4v_log10f(_mm_div_ps(_mm_loadu_ps(a + k), divisor))));
  }
#endif
  for (; k < n; k += 4) {
    const vDSP_Length lanes = n - k < 4 ? n - k : 4;
    float ratio[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float log[4];
    for (vDSP_Length j = 0; j < lanes; ++j) ratio[j] = a[(k + j) * ia] / reference;
    Log10Of4(ratio, log);
    for (vDSP_Length j = 0; j < lanes; ++j) c[(k + j) * ic] = alpha * log[j];
  }
}
