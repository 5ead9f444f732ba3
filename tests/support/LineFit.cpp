/*
 * Measures how loud given frequencies are in a stretch of sound by a weighted least-squares fit.
 * The constructor does the work that depends only on length and frequencies: it picks the
 * sinusoids, builds a cosine and a sine row for each and inverts their normal matrix. Of then
 * needs just two matrix products per stretch, and relies on the order set here: sung pitch,
 * transposed pitch, its multiples, then the frequencies beside.
 */
#include "LineFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo {
namespace test {

LineFit::LineFit(size_t count, double rate, double sungHz, double transposedHz) : count(count) {
  std::vector<double> hertz{sungHz, transposedHz}, beside;
  const auto apart = [&](double f) {
    // Two nearly equal frequencies would make the normal matrix almost singular. With 400 Hz sung
    // and 200 Hz transposed, k = 2 gives 400 and is dropped, while 600, 800 and 1000 are kept.
    for (const double g : hertz)
      if (std::fabs(f / g - 1.0) < 0.01) return false;
    return true;
  };
  for (int k = 2; double(k) * transposedHz < std::min(2.6 * sungHz, 0.49 * rate); ++k)
    if (apart(double(k) * transposedHz)) hertz.push_back(double(k) * transposedHz);
  for (const double share : {0.92, 0.94, 0.96, 0.98, 1.02, 1.04, 1.06, 1.08})
    if (apart(share * sungHz)) beside.push_back(share * sungHz);
  lines = hertz.size();
  hertz.insert(hertz.end(), beside.begin(), beside.end());
  unknowns = 2 * hertz.size();
  // The tapered basis, and the inverse of its normal matrix by Gauss-Jordan elimination with
  // partial pivoting: every stretch fitted shares them.
  basis.assign(unknowns * count, 0.0);
  taperRoot.resize(count);
  for (size_t n = 0; n < count; ++n) {
    // The half-sample offset keeps the taper symmetric and above zero at both ends.
    taperRoot[n] = std::sqrt(0.5 - 0.5 * std::cos(2.0 * M_PI * (double(n) + 0.5) / double(count)));
    for (size_t f = 0; f < hertz.size(); ++f) {
      basis[(2 * f) * count + n] = taperRoot[n] * std::cos(2.0 * M_PI * hertz[f] * double(n) / rate);
      basis[(2 * f + 1) * count + n] = taperRoot[n] * std::sin(2.0 * M_PI * hertz[f] * double(n) / rate);
    }
  }
  std::vector<std::vector<double>> a(unknowns, std::vector<double>(2 * unknowns, 0.0));
  for (size_t i = 0; i < unknowns; ++i) {
    a[i][unknowns + i] = 1.0;
    for (size_t j = 0; j < unknowns; ++j)
      for (size_t n = 0; n < count; ++n) a[i][j] += basis[i * count + n] * basis[j * count + n];
  }
  // Clearing column c from every other row turns the left half into the identity and the right
  // half into the inverse.
  for (size_t c = 0; c < unknowns; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < unknowns; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    const double scale = a[c][c];
    for (double& v : a[c]) v /= scale;
    for (size_t r = 0; r < unknowns; ++r) {
      if (r == c) continue;
      const double factor = a[r][c];
      for (size_t j = 0; j < 2 * unknowns; ++j) a[r][j] -= factor * a[c][j];
    }
  }
  inverse.assign(unknowns * unknowns, 0.0);
  for (size_t i = 0; i < unknowns; ++i)
    for (size_t j = 0; j < unknowns; ++j) inverse[i * unknowns + j] = a[i][unknowns + j];
}

Lines LineFit::Of(const float* samples) const {
  std::vector<double> projections(unknowns, 0.0), fit(unknowns, 0.0);
  // The basis holds one root of the taper and this factor the other, so the squared error is
  // weighted by the full taper.
  for (size_t i = 0; i < unknowns; ++i)
    for (size_t n = 0; n < count; ++n) projections[i] += basis[i * count + n] * taperRoot[n] * double(samples[n]);
  for (size_t i = 0; i < unknowns; ++i)
    for (size_t j = 0; j < unknowns; ++j) fit[i] += inverse[i * unknowns + j] * projections[j];
  // Cosine and sine amplitudes squared and summed give the squared amplitude: 0.1 reads as -20 dB.
  // The tiny term keeps log10 off zero.
  const auto power = [&](size_t f) { return fit[2 * f] * fit[2 * f] + fit[2 * f + 1] * fit[2 * f + 1] + 1e-24; };
  double noise = 1e-24;
  for (size_t f = lines; 2 * f < unknowns; ++f) noise += power(f) / double(unknowns / 2 - lines);
  return Lines{10.0 * std::log10(power(0)), 10.0 * std::log10(power(1)), 10.0 * std::log10(noise)};
}

}  // namespace test
}  // namespace tarvo
