/*
 * Builds envelopes, which are curves of straight segments across the unit square, and compares
 * what they answer with values worked out by hand. A curve is read in two ways: from a table of
 * 4096 entries, or exactly from its segments when the last argument is true. Most checks edit the
 * points and then read table entries back, so an edit that failed to reach the table shows as a
 * wrong entry. The linear argument selects the curve itself or its square root.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDataSupport.h"
#include "TestSupport.h"
#include "ZBuffer.h"
#include "ZEnvelope.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZBuffer;
using tarvo::ZEnvelope;
using tarvo::ZException;
using tarvo::ZPointF;
using tarvo::ZXMLDocument;
using tarvo::ZXMLElement;
using tarvo::test::kAccumulated;
using tarvo::test::ParseXML;

namespace {

const int kSize = ZEnvelope::kTableSize;

std::vector<std::pair<float, float>> Points(ZEnvelope& e) {
  std::vector<std::pair<float, float>> out;
  // GetPoint hands out a new copy on each call, so x and y come from two copies of the same point.
  for (int i = 0; i < e.CountPoints(); ++i) out.emplace_back(e.GetPoint(i)->x, e.GetPoint(i)->y);
  return out;
}

typedef std::vector<std::pair<float, float>> PointList;

// Compares x exactly, because dragging a segment changes heights only, and y with a small
// tolerance, because the new heights come out of float sums.
void ExpectNearPoints(ZEnvelope& e, const PointList& expected) {
  // A fatal assertion leaves only this helper, before expected could be indexed past its end; the
  // calling test goes on.
  ASSERT_EQ(e.CountPoints(), int(expected.size()));
  for (int i = 0; i < e.CountPoints(); ++i) {
    EXPECT_EQ(e.GetPoint(i)->x, expected[size_t(i)].first) << i;
    EXPECT_NEAR(e.GetPoint(i)->y, expected[size_t(i)].second, 1e-6) << i;
  }
}

// Table entry k of the curve (linear) or of its root.
float Entry(ZEnvelope& e, int k, bool linear = true) { return e.GetValue(float(k) / float(kSize), linear, false); }

// A new envelope already has points at x = 0 and x = 1, so entries given for those two positions
// replace the ends and the others are inserted between them. Two corner points therefore give two
// points, not four.
std::unique_ptr<ZEnvelope> Make(const PointList& points) {
  std::unique_ptr<ZEnvelope> e(new ZEnvelope);
  for (const auto& p : points) e->AddPoint(p.first, p.second);
  return e;
}

TEST(ZEnvelope, ANewEnvelopeReadsZeroEverywhere) {
  ZEnvelope e;
  EXPECT_EQ(Points(e), (PointList{{0.0f, 0.0f}, {1.0f, 0.0f}}));
  for (float x : {0.0f, 0.25f, 0.999f, 1.0f})
    for (bool exact : {false, true}) {
      EXPECT_EQ(e.GetValue(x, true, exact), 0.0f) << x;
      EXPECT_EQ(e.GetValue(x, false, exact), 0.0f) << x;
    }
  EXPECT_EQ(e.GetMaxValue(), 0.0f);
}

TEST(ZEnvelope, AFadeOutTableFallsByOneEntryInEvery4096) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 1.0f}, {1.0f, 0.0f}});
  EXPECT_EQ(e->CountPoints(), 2);
  for (int k = 0; k < kSize; ++k) {
    const float expected = 1.0f - float(k) / float(kSize);
    ASSERT_NEAR(Entry(*e, k), expected, kAccumulated) << k;
    ASSERT_NEAR(Entry(*e, k, false), std::sqrt(expected), kAccumulated) << k;
  }
  // The table stops one step short of x = 1, so its last entry is 1 - 4095/4096 = 1/4096, not
  // zero.
  EXPECT_NEAR(Entry(*e, 4095), 0.000244f, 1e-6);
}

TEST(ZEnvelope, RenderSamplesTheTableWithoutInterpolating) {
  // On a fade-in entry k holds exactly k / 4096, so each sample shows the entry it read.
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // 512 samples over the whole range advance 1/512 each, which is 8 entries: sample 1 reads entry
  // 8 and sample 511 reads entry 4088. The end position itself is not sampled.
  ZBuffer out(512, "out");
  EXPECT_TRUE(e->Render(&out, 0.0f, 1.0f, true, false));
  for (int k = 0; k < 512; ++k) ASSERT_EQ(out.GetData()[k], float(8 * k) / float(kSize)) << k;
  ZBuffer half(256, "half");
  // Half the range over half as many samples keeps the step at 8 entries, so sample 1 reads entry
  // 2048 + 8 = 2056.
  e->Render(&half, 0.5f, 1.0f, false, false);
  EXPECT_EQ(half.GetData()[0], std::sqrt(0.5f));
  EXPECT_EQ(half.GetData()[1], std::sqrt(2056.0f / 4096.0f));
}

TEST(ZEnvelope, ApplyAndCrossfadeWeightTheirInputs) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {1.0f, 1.0f}});
  ZBuffer a(4, "a"), b(4, "b"), out(4, "out");
  for (int k = 0; k < 4; ++k) {
    a.GetData()[k] = 2.0f;
    b.GetData()[k] = -1.0f;
  }
  // The weights are 0, 0.25, 0.5 and 0.75, each times 2. The output is filled although the call
  // returns false, so false doesn't mean that nothing was written.
  EXPECT_FALSE(e->Apply(&out, &a, 0.0f, 1.0f, true, false));
  EXPECT_EQ(std::vector<float>(out.GetData(), out.GetData() + 4), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f}));
  // The first input is weighted by the curve w and the second by 1 - w: at w = 0.25 that gives
  // 0.25 * 2 - 0.75 = -0.25.
  EXPECT_FALSE(e->Crossfade(&out, &a, &b, 0.0f, 1.0f, true, false));
  EXPECT_EQ(std::vector<float>(out.GetData(), out.GetData() + 4), (std::vector<float>{-1.0f, -0.25f, 0.5f, 1.25f}));
}

TEST(ZEnvelope, AddingAtAnExistingXReplacesThatPoint) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 1.0f}, {1.0f, 0.0f}});
  // Reading before the edits makes sure that the later reads see changes made to an envelope whose
  // table was already in use.
  EXPECT_NEAR(Entry(*e, 2048), 0.5f, 1e-6);
  e->AddPoint(0.5f, 0.7f);
  EXPECT_EQ(Points(*e), (PointList{{0.0f, 1.0f}, {0.5f, 0.7f}, {1.0f, 0.0f}}));
  e->AddPoint(boost::shared_ptr<ZPointF>(new ZPointF(0.5f, 0.2f)));
  EXPECT_EQ(Points(*e), (PointList{{0.0f, 1.0f}, {0.5f, 0.2f}, {1.0f, 0.0f}}));
  EXPECT_EQ(Entry(*e, 2048), 0.2f);
  // One entry before the point lies one step up the segment that falls from 1 to 0.2 over 2048
  // entries, a step of 0.8 / 2048.
  EXPECT_NEAR(Entry(*e, 2047), 0.2f + 0.8f / 2048.0f, kAccumulated);
  EXPECT_NEAR(Entry(*e, 3072), 0.1f, kAccumulated);
}

TEST(ZEnvelope, OnlyInnerPointsCanBeRemoved) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 1.0f}, {0.25f, 0.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}});
  const PointList before = Points(*e);
  // Indexes 0 and 3 are the ends, which must stay for the curve to span 0 to 1; -1 and 4 name no
  // point. All four calls are ignored without an error.
  for (int index : {-1, 0, 3, 4}) e->RemovePoint(index);
  EXPECT_EQ(Points(*e), before);
  EXPECT_EQ(Entry(*e, 3072), 1.0f);
  e->RemovePoint(2);  // the segment from 0.25 now runs to the last point
  EXPECT_EQ(Points(*e), (PointList{{0.0f, 1.0f}, {0.25f, 0.0f}, {1.0f, 1.0f}}));
  // x = 0.5 is (0.5 - 0.25) / 0.75 = 1/3 of the way up the joined segment.
  EXPECT_NEAR(Entry(*e, 2048), 1.0f / 3.0f, kAccumulated);
  EXPECT_NEAR(Entry(*e, 512), 0.5f, kAccumulated);
}

TEST(ZEnvelope, MovedPointsStayBetweenTheirNeighbours) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f}});
  // The next point stands at 0.5, so x stops there instead of reaching 0.9, while the height is
  // taken as given.
  e->MovePoint(1, 0.9f, 0.6f);
  EXPECT_EQ(Points(*e)[1], std::make_pair(0.5f, 0.6f));
  // Point 1 now shares x = 0.5, so it is the left limit of point 2, which can't go back to 0.1.
  e->MovePoint(2, 0.1f, 0.4f);
  EXPECT_EQ(Points(*e)[2], std::make_pair(0.5f, 0.4f));
  e->MovePoint(2, 0.5f, 0.3f);
  EXPECT_EQ(Points(*e)[2], std::make_pair(0.5f, 0.3f));
  // The first and last points keep x at 0 and 1 whatever is asked; only their height moves.
  e->MovePoint(0, 0.3f, 0.8f);
  EXPECT_EQ(Points(*e)[0], std::make_pair(0.0f, 0.8f));
  e->MovePoint(3, 0.3f, 0.1f);
  EXPECT_EQ(Points(*e)[3], std::make_pair(1.0f, 0.1f));
  const PointList before = Points(*e);
  e->MovePoint(4, 0.5f, 0.5f);
  e->MovePoint(-1, 0.5f, 0.5f);
  EXPECT_EQ(Points(*e), before);
  EXPECT_EQ(Entry(*e, 0), 0.8f);
}

TEST(ZEnvelope, PointsAreHandedOutAsCopies) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 1.0f}, {1.0f, 0.0f}});
  EXPECT_FALSE(e->GetPoint(2));
  EXPECT_FALSE(e->GetPoint(-1));
  e->GetPoint(0)->y = 0.25f;
  EXPECT_EQ(e->GetPoint(0)->y, 1.0f);
}

TEST(ZEnvelope, FindersAnswerWithinTheirTolerance) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
  EXPECT_EQ(e->FindPoint(0.5f, 0.9f, 0.2f), 1);
  // The comparison is strict: a distance of 0.5 does not count as within a tolerance of 0.5.
  EXPECT_EQ(e->FindPoint(0.5f, 0.5f, 0.5f), -1);  // exactly the tolerance away
  EXPECT_EQ(e->FindPoint(0.5f, 0.5f, 0.51f), 1);
  // Segment i runs from point i to point i + 1, and -1 means no hit. At x = 0.25 the curve is 0.5
  // high, so y = 0.55 is 0.05 above it and hits with tolerance 0.1, while 0.7 is 0.2 above and
  // misses.
  struct Row {
    float x, y, tolerance;
    int segment;
  } rows[] = {
      {0.25f, 0.5f, 0.01f, 0},   // on the segment
      {0.25f, 0.0f, 0.01f, 0},   // below it always hits
      {0.25f, 0.55f, 0.1f, 0},   // a little above
      {0.25f, 0.7f, 0.1f, -1},   // too far above
      {0.5f, 1.0f, 0.01f, 1},    // a point's x begins the next segment
      {1.0f, 0.0f, 0.01f, 1},    // the last point belongs to the last segment
  };
  for (const Row& row : rows) EXPECT_EQ(e->FindSegment(row.x, row.y, row.tolerance), row.segment) << row.x << " " << row.y;
}

TEST(ZEnvelope, DraggingASegmentKeepsItsEndsInsideTheSquare) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.2f}, {0.5f, 0.4f}, {1.0f, 0.6f}});
  // At x = 0.25 the segment is 0.3 high, so dragging it to 0.5 raises both its ends by 0.2. The
  // last point belongs to the other segment and stays.
  e->DragSegment(0.25f, 0.5f);
  ExpectNearPoints(*e, {{0.0f, 0.4f}, {0.5f, 0.6f}, {1.0f, 0.6f}});
  // The second segment is now flat at 0.6, so both its ends drop to 0. The middle point is shared,
  // which also tilts the first segment: entry 1024 becomes 0.2, halfway between 0.4 and 0.
  e->DragSegment(0.75f, 0.0f);
  ExpectNearPoints(*e, {{0.0f, 0.4f}, {0.5f, 0.0f}, {1.0f, 0.0f}});
  EXPECT_EQ(Entry(*e, 3000), 0.0f);
  EXPECT_NEAR(Entry(*e, 1024), 0.2f, kAccumulated);
}

TEST(ZEnvelope, AClonesTablesAreItsOwnAndReadTheSame) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.3f}, {0.6f, 0.9f}, {1.0f, 0.1f}});
  const float read = Entry(*e, 1000);
  // Clone returns a plain pointer that the caller owns.
  std::unique_ptr<ZEnvelope> copy(e->Clone());
  EXPECT_EQ(Points(*copy), Points(*e));
  // The inner point falls at 0.6 * 4096 = 2457.6, so entries 2457 and 2458 lie on either side of
  // it.
  for (int k : {0, 1000, 2457, 2458, 4095}) EXPECT_EQ(Entry(*copy, k), Entry(*e, k)) << k;
  copy->MovePoint(1, 0.6f, 0.0f);
  EXPECT_EQ(Entry(*e, 1000), read);
}

TEST(ZEnvelope, TheXMLFormTakesPointChildrenOnly) {
  // The element named other is skipped although it has both attributes, and a point without y gets
  // height 0.
  ZEnvelope fromXML(
      ParseXML("<fadeinenv><point x=\"0\" y=\"0\"></point><other x=\"0.5\" y=\"1\"></other>"
               "<point x=\"0.5\"></point><point x=\"1\" y=\"1\"></point></fadeinenv>"));
  EXPECT_EQ(Points(fromXML), (PointList{{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}}));
  EXPECT_EQ(fromXML.GetMaxValue(), 1.0f);
}

TEST(ZEnvelope, ItRefusesToWriteOrLoadXML) {
  ZEnvelope e;
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("envelope"));
  struct Row {
    std::function<void()> call;
    const char* message;
  } rows[] = {{[&] { e.ExtractHeader(); }, "ZEnvelope::ExtractHeader"},
              {[&] { e.ExtractBody(element); }, "ZEnvelope::ExtractBody"},
              {[&] { e.Load(element); }, "ZEnvelope::Load"}};
  // Each refused call must raise code -2 with the method's own name as message. A call that raises
  // nothing is recorded as a failure and the loop goes on to the next row.
  for (const Row& row : rows) {
    try {
      row.call();
      ADD_FAILURE() << row.message << " raised nothing";
    } catch (const ZException& x) {
      EXPECT_EQ(x.GetCode(), -2);
      EXPECT_EQ(x.GetMessage().ToStdString(), row.message);
    }
  }
}

TEST(ZEnvelope, TheDefaultFadesAreSharedAndRunCornerToCorner) {
  // Both calls give the same object, so an edit made through one result would show in the other;
  // Clone gives a separate envelope to change.
  EXPECT_EQ(ZEnvelope::GetDefaultFadeIn(), ZEnvelope::GetDefaultFadeIn());
  EXPECT_EQ(Points(*ZEnvelope::GetDefaultFadeIn()), (PointList{{0.0f, 0.0f}, {1.0f, 1.0f}}));
  EXPECT_EQ(Points(*ZEnvelope::GetDefaultFadeOut()), (PointList{{0.0f, 1.0f}, {1.0f, 0.0f}}));
}

// Points outside the unit square (from XML or an editor) once rendered segments past the 4096
// entries and took roots of negative values; they are now clamped into the square.
TEST(ZEnvelope, PointsOutsideTheUnitSquareAreClampedIntoIt) {
  // The first two points clamp to (0, 0) and (1, 1) and so replace the ends. The nan height
  // becomes 0, and the point at 0.5 is sorted between them although it comes last in the XML.
  ZEnvelope e(
      ParseXML("<env><point x=\"-0.5\" y=\"-0.5\"></point><point x=\"3\" y=\"2\"></point>"
               "<point x=\"0.5\" y=\"nan\"></point></env>"));
  EXPECT_EQ(Points(e), (PointList{{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}}));
  e.AddPoint(0.25f, -1.0f);
  // Index 2 is the point at 0.5, because the one just added at 0.25 took index 1.
  e.MovePoint(2, 0.5f, 7.0f);
  EXPECT_EQ(Points(e)[1], std::make_pair(0.25f, 0.0f));
  EXPECT_EQ(Points(e)[2], std::make_pair(0.5f, 1.0f));
  // Steps of 7 still reach the last entry, since 4095 = 7 * 585.
  for (int k = 0; k < kSize; k += 7) {
    ASSERT_FALSE(std::isnan(Entry(e, k, false))) << k;
    ASSERT_GE(Entry(e, k), 0.0f);
    ASSERT_LE(Entry(e, k), 1.0f);
  }
}

// Positions at x = 1 or past it once read one entry beyond the table.
TEST(ZEnvelope, TableReadsStayInsideTheTable) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {1.0f, 1.0f}});
  EXPECT_EQ(e->GetValue(1.0f, true, false), 4095.0f / 4096.0f);
  EXPECT_EQ(e->GetValue(-1.0f, true, false), 0.0f);
  ZBuffer out(8, "out");
  // Sample 7 is taken at 0.5 + 7 * 1.5 / 8 = 1.8125, well past the end, and must read the last
  // entry.
  e->Render(&out, 0.5f, 2.0f, true, false);
  EXPECT_EQ(out.GetData()[7], 4095.0f / 4096.0f);
  e->Render(&out, -1.0f, 0.0f, true, false);
  EXPECT_EQ(out.GetData()[0], 0.0f);
}

// A point moved onto its neighbour's x leaves a segment of no width, whose height was 0 / 0.
TEST(ZEnvelope, AZeroWidthSegmentIsAsHighAsItsFirstPoint) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
  e->MovePoint(1, 1.0f, 0.8f);
  EXPECT_EQ(Points(*e)[1], std::make_pair(1.0f, 0.8f));
  // Points 1 and 2 both stand at x = 1, with heights 0.8 and 0. The segment between them answers
  // with the first height.
  EXPECT_EQ(e->GetValue(1.0f, true, true), 0.8f);
  EXPECT_EQ(e->FindSegment(1.0f, 0.8f, 0.01f), 1);
  EXPECT_NEAR(Entry(*e, 2048), 0.4f, kAccumulated);
}

TEST(ZEnvelope, TheExactPathComputesFromTheSegments) {
  std::unique_ptr<ZEnvelope> e = Make({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // The table would give entry 1228, about 0.2998, so an exact 0.3 shows that it was not used.
  EXPECT_EQ(e->GetValue(0.3f, true, true), 0.3f);
  EXPECT_EQ(e->GetValue(0.25f, false, true), 0.5f);
  ZBuffer out(4, "out");
  e->Render(&out, 0.0f, 1.0f, true, true);
  EXPECT_EQ(std::vector<float>(out.GetData(), out.GetData() + 4), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

}  // namespace
