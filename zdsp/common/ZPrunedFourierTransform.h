// ZPrunedFourierTransform: the lowest bins of a forward real DFT of N = 2^log2n points, for a
// spectrum of which only a few hundred bins are read. The frame is split into D = 2^log2d
// decimated sequences x_r[j] = x[D j + r] of L = N / D points; each is transformed as L/2
// complex points (even and odd samples as real and imaginary parts), all D in one plan, and the
// bins asked for are then assembled from those spectra with twiddles for those bins alone:
//
//   X[k] = sum over r of e^(-2 pi i r k / N) Y_r[k mod L]
//
// where Y_r is the L-point DFT of x_r (Y_r[L - k] = conj Y_r[k]). Nothing is approximated: the
// results equal the full transform's up to float rounding. The scaling is ZFourierTransform's:
// the forward DFT divided by N, with the imaginary parts of bins 0 and N/2 zero.
//
// Thread rule: one thread at a time. The constructor allocates and plans (set-up only); Forward
// allocates nothing and may run on the audio thread.
#pragma once

#include <cstdint>

namespace tarvo {

class ZPrunedFourierTransform {
 public:
  // log2n 2 to 20 and log2d 0 to log2n - 2; Forward is asked for at most maxBins bins (0: up to
  // N/2 + 1), and only their twiddles are made. Raises ZException 2 "Could not create a
  // ZFourierTransform object" for other sizes or when the plan or its arrays cannot be made.
  ZPrunedFourierTransform(int log2n, int log2d, uint32_t maxBins = 0);
  ~ZPrunedFourierTransform();
  ZPrunedFourierTransform(const ZPrunedFourierTransform&) = delete;
  ZPrunedFourierTransform& operator=(const ZPrunedFourierTransform&) = delete;

  // The N input samples, not initialised: the caller writes the frame here, and Forward reads
  // only the frame's samples (the rest count as zeros).
  float* GetInput() { return input; }
  uint32_t GetSize() const { return size; }

  // Bins 0 to bins - 1 (at most the constructor's maxBins) of the spectrum of the input's first `samples` samples
  // (at most N) followed by zeros, into re and im.
  void Forward(uint32_t samples, uint32_t bins, float* re, float* im);
  // Bin `bin` of the spectrum the last Forward transformed, as Forward gives it, whether or not
  // Forward was asked for it: any bin below BinCapacity() (0 for others and before any Forward).
  void Bin(uint32_t bin, float& re, float& im) const;
  uint32_t BinCapacity() const { return tableBins; }
  // Bins first to first + count - 1 of that spectrum into re and im, as Bin gives them one at a
  // time (0 past BinCapacity()), the run assembled as Forward assembles its bins.
  void Bins(uint32_t first, uint32_t count, float* re, float* im) const;
  // `count` bins `stride` apart from `first` on, as Bin gives them.
  void Bins(uint32_t first, uint32_t count, uint32_t stride, float* re, float* im) const;

 private:
  void Free();
  // Bins first to end - 1 (end at most tableBins) into re[0] and im[0] onwards, before the
  // imaginary parts of bins 0 and N/2 are cleared.
  void Assemble(uint32_t first, uint32_t end, float* re, float* im) const;
  // Adds sequence r's share of bin `bin` into re and im, one bin at a time.
  void AddShare(uint32_t r, uint32_t bin, float& re, float& im) const;

  uint32_t size;        // N
  uint32_t decimation;  // D, the sequences transformed
  int decimationLog2;
  uint32_t points;      // L / 2, the complex points of each sequence's transform
  uint32_t tableBins;   // the most bins Forward assembles
  float* input;         // owned; N samples
  uint32_t gathered;    // samples of the input last gathered into the sequences; the rest are zeros there
  float* sequences;     // owned; D x L/2 interleaved complex points, sequence by sequence
  float* spectra;       // owned; their transforms, in the same layout
  // Owned; for k = 0 .. L/2: e^(-2 pi i k / L), which separates a sequence's even and odd halves.
  float* splitCos;
  float* splitSin;
  // Owned; for k below tableBins, D entries each: e^(-2 pi i r k / N) / 2N, the step from
  // sequence r to the frame with the halves' factor 1/2 and the scaling 1/N folded in.
  float* combineCos;
  float* combineSin;
  void* plan;  // owned; the D transforms of L/2 complex points
};

}  // namespace tarvo
