// Fixtures for the keyboard tests: the twelve key pictures of tests/framework/common/data
// (keys_w1.png .. keys_d4.png: white keys 20 x 60, black keys 12 x 40, each a colour of its own)
// in the control tests' bundle, and the `view` XML of a keyboard naming them.
#pragma once

#include <string>
#include <vector>

#include "ControlSupport.h"
#include "TempFolder.h"
#include "ZBWKeys.h"

namespace tarvo {
namespace test {

// The key pictures' sizes.
constexpr int kWhiteWidth = 20, kWhiteHeight = 60, kBlackWidth = 12, kBlackHeight = 40;

// The colour inside each picture, by slot (w1..w4, l1..l4, d1..d4); the pictures' last column and
// row are a darker border.
inline Pixel KeyColour(int slot) {
  static const Pixel colours[ZBWKeys::kImageCount] = {{250, 250, 250, 255}, {238, 238, 238, 255}, {226, 226, 226, 255},
                                                      {20, 20, 20, 255},    {150, 200, 255, 255}, {140, 190, 245, 255},
                                                      {130, 180, 235, 255}, {30, 60, 160, 255},   {255, 200, 120, 255},
                                                      {245, 190, 110, 255}, {235, 180, 100, 255}, {160, 90, 20, 255}};
  return colours[slot];
}

inline const char* KeyType(int slot) {
  static const char* const types[ZBWKeys::kImageCount] = {"w1", "w2", "w3", "w4", "l1", "l2",
                                                          "l3", "l4", "d1", "d2", "d3", "d4"};
  return types[slot];
}

// `bitmap` children for the slots whose bit is set in `slots` (all twelve by default).
inline std::string KeyBitmapsXML(unsigned slots = 0xFFF) {
  std::string xml;
  for (int slot = 0; slot < ZBWKeys::kImageCount; ++slot)
    if (slots & (1u << slot)) xml += BitmapXML(KeyType(slot), std::string("keys_") + KeyType(slot) + ".png");
  return xml;
}

class KeysTest : public ControlTest {
 protected:
  // A transparent canvas that lives as long as the fixture and is kept as a PNG when it fails.
  boost::shared_ptr<ZBitmap> WatchedCanvas(int width, int height, const std::string& tag) {
    kept.push_back(MakeCanvas(width, height));
    Watch(kept.back()->GetCGContext(), tag);
    return kept.back();
  }

  void SetUp() override {
    ControlTest::SetUp();
    for (int slot = 0; slot < ZBWKeys::kImageCount; ++slot) {
      const std::string name = std::string("keys_") + KeyType(slot) + ".png";
      bundle->AddResource(name, TempFolder::Read(std::string(TEST_DATA_DIR) + "/" + name));
    }
  }

 private:
  std::vector<boost::shared_ptr<ZBitmap>> kept;
};

}  // namespace test
}  // namespace tarvo
