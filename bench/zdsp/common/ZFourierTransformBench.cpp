/*
 * Times real transforms in both directions and a complex one in place, at power-of-two lengths
 * passed as exponents. Buffers and transform are set up before the timed loop, which leaves their
 * cost out of the result. Throughput counts points, so different lengths can be compared.
 */
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "ZBuffer.h"
#include "ZFourierTransform.h"

using tarvo::ZBuffer;
using tarvo::ZFourierTransform;

namespace {

// The engine restarts from seed 1 on every call, so runs repeat exactly and equally long buffers
// receive identical values.
void FillNoise(ZBuffer& b) {
  std::mt19937 engine(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (uint32_t i = 0; i < b.GetLength(); ++i) b.GetData()[i] = uniform(engine);
}

// Forward real transform of N points into bins 0 to N/2, as the pitch detector runs it per block.
void BM_RealForward(benchmark::State& state) {
  const int log2n = int(state.range(0));
  const uint32_t n = 1u << log2n;
  std::unique_ptr<ZFourierTransform> fft(ZFourierTransform::Create(log2n, 0, 1));
  ZBuffer time(n, "time"), re(n / 2 + 1, "re"), im(n / 2 + 1, "im");
  FillNoise(time);
  for (auto _ : state) {
    fft->Real(&time, &re, &im);
    benchmark::DoNotOptimize(re.GetData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// Exponent 11 gives 2048 points and 1025 bins; 13 gives 8192 and 4097.
BENCHMARK(BM_RealForward)->Arg(11)->Arg(12)->Arg(13);

void BM_RealInverse(benchmark::State& state) {
  const int log2n = int(state.range(0));
  const uint32_t n = 1u << log2n;
  // The second argument, 1 here and 0 in the forward case, makes Real read the bins and write
  // `time`.
  std::unique_ptr<ZFourierTransform> fft(ZFourierTransform::Create(log2n, 1, 1));
  ZBuffer time(n, "time"), re(n / 2 + 1, "re"), im(n / 2 + 1, "im");
  FillNoise(re);
  FillNoise(im);
  for (auto _ : state) {
    fft->Real(&time, &re, &im);
    benchmark::DoNotOptimize(time.GetData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealInverse)->Arg(11)->Arg(12);

void BM_ComplexInPlace(benchmark::State& state) {
  const int log2n = int(state.range(0));
  const uint32_t n = 1u << log2n;
  std::unique_ptr<ZFourierTransform> fft(ZFourierTransform::Create(log2n, 0, 0));
  ZBuffer re(n, "re"), im(n, "im");
  FillNoise(re);
  FillNoise(im);
  for (auto _ : state) {
    // Nothing refills the buffers, so each pass transforms the previous pass's output.
    fft->ComplexInPlace(&re, &im);
    benchmark::DoNotOptimize(re.GetData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComplexInPlace)->Arg(11)->Arg(12);

}  // namespace
