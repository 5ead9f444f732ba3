#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "ZRenderHandOver.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A settings snapshot whose every word is derived from its sequence number, so that a reader that
// sees a half-built one, or one already deleted, finds a word that does not match.
struct Snapshot {
  static std::atomic<int> alive;
  static constexpr int kWords = 16;
  explicit Snapshot(int64_t sequence) : sequence(sequence) {
    for (int i = 0; i < kWords; ++i) words[i] = sequence * 31 + i;
    alive.fetch_add(1);
  }
  ~Snapshot() { alive.fetch_sub(1); }
  bool Intact() const {
    for (int i = 0; i < kWords; ++i)
      if (words[i] != sequence * 31 + i) return false;
    return true;
  }
  int64_t sequence;
  int64_t words[kWords];
};
std::atomic<int> Snapshot::alive{0};

}  // namespace

// The set-up thread offers a stream of numbered snapshots and collects what comes back while the
// audio thread takes at its block boundaries. Every snapshot the audio thread holds is whole, the
// numbers it sees only rise, it ends holding the last one, and it neither allocates nor frees;
// nothing leaks or is deleted twice.
TEST(ZRenderHandOver, TwoThreadsHandSnapshotsOverWithoutTearingLeakingOrAllocatingOnTheAudioSide) {
  constexpr int64_t kOffers = 20000;
  {
    ZRenderHandOver<Snapshot> handOver;
    std::atomic<int> ready{0};
    int64_t lastSeen = -1;
    bool allIntact = true, rising = true;
    int audioAllocations = -1, audioFrees = -1;

    std::thread audio([&] {
      std::unique_ptr<Snapshot> current;
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      {
        AudioThreadScope scope;
        while (lastSeen < kOffers - 1) {
          if (!handOver.Take(current)) continue;
          allIntact = allIntact && current->Intact();
          rising = rising && current->sequence > lastSeen;
          lastSeen = current->sequence;
        }
        audioAllocations = scope.Allocations();
        audioFrees = scope.Frees();
      }
    });

    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int64_t i = 0; i < kOffers; ++i) {
      handOver.Offer(std::unique_ptr<Snapshot>(new Snapshot(i)));
      if (i % 7 == 0) handOver.Collect();
    }
    audio.join();

    EXPECT_TRUE(allIntact);
    EXPECT_TRUE(rising);
    EXPECT_EQ(lastSeen, kOffers - 1);
    EXPECT_EQ(audioAllocations, 0);
    EXPECT_EQ(audioFrees, 0);
  }
  EXPECT_EQ(Snapshot::alive.load(), 0);
}
