// Shading functions (the named grey ramps and the quadratic gradient) and shaders drawn into
// bitmaps.
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "TestSupport.h"
#include "ZBitmap.h"
#include "ZLinearGradientShader.h"
#include "ZShader.h"
#include "ZShadingFunction.h"

using tarvo::ZBitmap;
using tarvo::ZColor;
using tarvo::ZLinearGradientShader;
using tarvo::ZPoint;
using tarvo::ZRect;
using tarvo::ZShader;
using tarvo::ZShadingFunction;
using tarvo::ZString;
using tarvo::test::PixelAt;

namespace {

float At(ZShadingFunction& f, float t, int component) {
  float out[4] = {-1, -1, -1, -1};
  f.Evaluate(&t, out);
  return out[component];
}

TEST(ZShadingFunction, TheNamedRampsAreGreyAndOpaque) {
  struct Row {
    const char* name;
    float t;
    float grey;  // of 255
  } rows[] = {
      {"ZNyquistBkgdShader", 0.0f, 40},   {"ZNyquistBkgdShader", 0.25f, (40 + 73) / 2.0f},
      {"ZNyquistBkgdShader", 0.5f, 73},   {"ZNyquistBkgdShader", 1.0f, 40},
      {"ZNyquistTitleShader", 0.0f, 88},  {"ZNyquistTitleShader", 0.5f, 162},
      {"ZNyquistTitleShader", 0.75f, (162 + 73) / 2.0f}, {"ZNyquistTitleShader", 1.0f, 73},
  };
  for (const Row& row : rows) {
    boost::shared_ptr<ZShadingFunction> f = ZShadingFunction::CreateByName(ZString(row.name));
    ASSERT_EQ(f->GetComponentCount(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(At(*f, row.t, c), row.grey / 255.0f, 1e-6) << row.name << " " << row.t;
    EXPECT_EQ(At(*f, row.t, 3), 1.0f) << row.name;
  }
}

TEST(ZShadingFunction, OnlyTheExactNamesAreKnown) {
  for (const char* name : {"znyquistbkgdshader", "ZNyquistTitle", "", "ZLinearGradientShader"})
    EXPECT_EQ(tarvo::test::Raised([&] { ZShadingFunction::CreateByName(ZString(name)); }),
              "-1 Unimplemented Shader Function")
        << name;
}

TEST(ZLinearGradientShader, PassesThroughTheAverageAtItsMidpoint) {
  const ZColor black{0, 0, 0, 255}, white{255, 255, 255, 255};
  struct Row {
    float midpoint, t, value;
  } rows[] = {
      {0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.8f, 0.8f}, {0.5f, 1.0f, 1.0f},
      {0.25f, 0.25f, 0.5f}, {0.25f, 1.0f, 1.0f}, {0.75f, 0.75f, 0.5f},
  };
  for (const Row& row : rows) {
    boost::shared_ptr<ZLinearGradientShader> g = ZLinearGradientShader::Create(black, white, row.midpoint, 0.5f);
    EXPECT_NEAR(At(*g, row.t, 0), row.value, 1e-5) << row.midpoint << " at " << row.t;
    EXPECT_NEAR(At(*g, row.t, 3), 1.0f, 1e-6);
  }
}

// Mended fault: a midpoint of exactly 0 or 1 divided by zero and filled the ramp with NaN (or
// infinities); it now gives the straight ramp.
TEST(ZLinearGradientShader, AMidpointOfZeroOrOneGivesAStraightRamp) {
  const ZColor from{0, 0, 0, 0}, to{255, 255, 255, 255};
  for (float midpoint : {0.0f, 1.0f}) {
    boost::shared_ptr<ZLinearGradientShader> g = ZLinearGradientShader::Create(from, to, midpoint, midpoint);
    for (float t : {0.0f, 0.3f, 1.0f})
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(At(*g, t, c), t, 1e-6) << midpoint << " at " << t;
  }
}

class ZShaderTest : public tarvo::test::DrawingTest {};

TEST_F(ZShaderTest, AShaderAcrossA100By1BitmapRampsLeftToRight) {
  boost::shared_ptr<ZLinearGradientShader> g =
      ZLinearGradientShader::Create(ZColor{0, 0, 0, 255}, ZColor{255, 255, 255, 255}, 0.5f, 0.5f);
  ZShader shader(ZPoint(0, 0), ZPoint(100, 0), g);
  ZBitmap& canvas = Canvas(100, 1);
  canvas.DrawShading(shader);
  EXPECT_LT(PixelAt(canvas, 0, 0).r, 5);
  EXPECT_GT(PixelAt(canvas, 99, 0).r, 250);
  EXPECT_NEAR(PixelAt(canvas, 50, 0).r, 128, 3);
  for (int x = 1; x < 100; ++x) {
    EXPECT_GE(PixelAt(canvas, x, 0).r, PixelAt(canvas, x - 1, 0).r) << x;
    EXPECT_EQ(PixelAt(canvas, x, 0).a, 255) << x;
  }
}

TEST_F(ZShaderTest, AShaderPaintsOnlyInsideTheClipAndBetweenItsPoints) {
  boost::shared_ptr<ZShadingFunction> ramp = ZShadingFunction::CreateByName(ZString("ZNyquistTitleShader"));
  ZShader shader(ZPoint(0, 10), ZPoint(0, 30), ramp);  // downwards on the screen
  ZBitmap& canvas = Canvas(40, 40);
  canvas.ClipToRect(ZRect(5, 0, 35, 40));
  canvas.DrawShading(shader);
  EXPECT_EQ(PixelAt(canvas, 20, 5).a, 0);   // before the start
  EXPECT_EQ(PixelAt(canvas, 20, 35).a, 0);  // past the end
  EXPECT_EQ(PixelAt(canvas, 2, 20).a, 0);   // outside the clip
  // Pixel centres lie half a row down: t = (row + 0.5 - 10) / 20 on the 88 - 162 - 73 ramp.
  EXPECT_NEAR(PixelAt(canvas, 20, 10).r, 91.7, 3);   // t = 0.025
  EXPECT_NEAR(PixelAt(canvas, 20, 19).r, 158.3, 3);  // t = 0.475
  EXPECT_NEAR(PixelAt(canvas, 20, 29).r, 77.5, 3);   // t = 0.975
}

class Failing : public ZShadingFunction {
 public:
  void Evaluate(const float*, float*) override { throw std::runtime_error("no colour"); }
};

// Mended fault: an exception from Evaluate used to unwind through the drawing library's C frames;
// the callback now catches everything and the shading paints nothing.
TEST_F(ZShaderTest, AnEvaluationThatThrowsPaintsNothingAndGoesNoFurther) {
  boost::shared_ptr<ZShadingFunction> failing(new Failing);
  ZShader shader(ZPoint(0, 0), ZPoint(10, 0), failing);
  ZBitmap& canvas = Canvas(10, 2);
  canvas.DrawShading(shader);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(canvas, x, 0).a, 0) << x;
}

}  // namespace
