// ZDrawingContext::SavedState: the transform and clip a scope changes come back when the scope
// ends, also when a draw call in it raises (the hand-paired saves it replaced left the state
// unbalanced then).
#include <stdexcept>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "quartz/CGContext.h"

using tarvo::ZBitmap;
using tarvo::ZDrawingContext;
using tarvo::ZPoint;

namespace {

class ZDrawingContextSavedStateTest : public tarvo::test::DrawingTest {};

bool SameTransform(const CGAffineTransform& a, const CGAffineTransform& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

TEST_F(ZDrawingContextSavedStateTest, TheTransformComesBackAtTheEndOfTheScopeAndWhenTheScopeRaises) {
  ZBitmap& canvas = Canvas(20, 20);
  const CGAffineTransform before = CGContextGetCTM(canvas.GetCGContext());
  {
    ZDrawingContext::SavedState state(&canvas);
    canvas.Translate(ZPoint(5, 7));
    EXPECT_FALSE(SameTransform(CGContextGetCTM(canvas.GetCGContext()), before));
  }
  EXPECT_TRUE(SameTransform(CGContextGetCTM(canvas.GetCGContext()), before));

  EXPECT_THROW(
      {
        ZDrawingContext::SavedState state(&canvas);
        canvas.Translate(ZPoint(3, 4));
        throw std::runtime_error("a draw call failed");
      },
      std::runtime_error);
  EXPECT_TRUE(SameTransform(CGContextGetCTM(canvas.GetCGContext()), before));
}

TEST_F(ZDrawingContextSavedStateTest, ANullContextSavesNothing) {
  EXPECT_NO_THROW({ ZDrawingContext::SavedState state(nullptr); });
}

}  // namespace
