#include <functional>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "ZBuffer.h"
#include "ZGain.h"

using tarvo::ZBuffer;
using tarvo::ZGain;

namespace {

// Operands of the length state.range(0), with values in the ordinary range.
struct Operands {
  explicit Operands(uint32_t n) : a(n, "a"), b(n, "b"), c(n, "c"), d(n, "d"), e(n, "e"), f(n, "f") {
    std::mt19937 engine(2);
    std::uniform_real_distribution<float> uniform(0.01f, 1.0f);
    for (ZBuffer* x : {&a, &b, &c, &d, &e, &f})
      for (uint32_t i = 0; i < n; ++i) x->GetData()[i] = uniform(engine);
  }
  ZBuffer a, b, c, d, e, f;
};

// state.range(1): 0 for the scalar class, 1 for the class the factory picks on this processor.
void Run(benchmark::State& state, const std::function<void(ZGain&, Operands&)>& operation) {
  const uint32_t n = uint32_t(state.range(0));
  std::unique_ptr<ZGain> gain(ZGain::Create(state.range(1) == 0));
  state.SetLabel(gain->GetName());
  Operands x(n);
  for (auto _ : state) {
    operation(*gain, x);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Scale(benchmark::State& state) {
  // Alternating gains keep the values in range however long the benchmark runs.
  float g = 1.0001f;
  Run(state, [&](ZGain& gain, Operands& x) {
    gain.Scale(x.a, g);
    g = 1.0f / g;
  });
}

void BM_MultiplyTo(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) { gain.MultiplyTo(x.a, x.b, x.c); });
}

void BM_MultiplyAdd(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) {
    gain.MultiplyTo(x.a, x.a, x.c);
    gain.MultiplyAdd(x.b, x.b, x.c);
  });
}

void BM_ScaleAddPeak(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) {
    x.c.Copy(&x.d);
    benchmark::DoNotOptimize(gain.ScaleAddPeak(x.a, 0.5f, x.c));
  });
}

void BM_RampTo(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) { gain.RampTo(x.a, 0.0f, 1.0f, x.c); });
}

void BM_PowerToDb(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) {
    x.c.Copy(&x.a);
    gain.PowerToDb(x.c);
  });
}

void BM_ComplexMultiply(benchmark::State& state) {
  Run(state, [](ZGain& gain, Operands& x) { gain.ComplexMultiply(x.a, x.b, x.c, x.d, x.e, x.f); });
}

// Lengths: a block of 512 samples and the spectrum of an 8192-point transform.
#define GAIN_BENCHMARK(name) BENCHMARK(name)->ArgsProduct({{512, 4097}, {0, 1}})
GAIN_BENCHMARK(BM_Scale);
GAIN_BENCHMARK(BM_MultiplyTo);
GAIN_BENCHMARK(BM_MultiplyAdd);
GAIN_BENCHMARK(BM_ScaleAddPeak);
GAIN_BENCHMARK(BM_RampTo);
GAIN_BENCHMARK(BM_PowerToDb);
GAIN_BENCHMARK(BM_ComplexMultiply);

}  // namespace
