/*
 * Checks rectangles, points and unique ids as plain values. Rectangles are built as left, top,
 * right, bottom and count their edges as inside, while the QuickDraw form has another field order
 * and narrower fields. Ids are compared both as text and through IsEqual.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "ZPoint.h"
#include "ZRect.h"
#include "ZUniqueId.h"

using tarvo::ZPoint;
using tarvo::ZRect;

namespace {

TEST(ZRect, ContainsItsFourEdgesAndNothingOutside) {
  const ZRect r(0, 0, 10, 10);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, true},   {10, 10, true}, {10, 0, true},  {0, 10, true},
                        {5, 5, true},   {11, 5, false}, {5, -1, false}, {-1, 5, false},
                        {5, 11, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Contains(ZPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(ZRect, EmptyAndInvertedRectangles) {
  // With inclusive edges, a rectangle of no size still contains its one corner point.
  EXPECT_TRUE(ZRect(3, 4, 3, 4).Contains(ZPoint(3, 4)));
  // Swapped edges are not put in order: x would have to be at least 10 and at most 0, so nothing
  // is inside.
  EXPECT_FALSE(ZRect(10, 0, 0, 10).Contains(ZPoint(5, 5)));
  EXPECT_FALSE(ZRect(0, 10, 10, 0).Contains(ZPoint(5, 5)));
}

TEST(ZRect, ToQDRectUsesQuickDrawOrderAndSixteenBits) {
  Rect qd;
  ZRect(1, 2, 3, 4).ToQDRect(qd);
  EXPECT_EQ(qd.top, 2);
  EXPECT_EQ(qd.left, 1);
  EXPECT_EQ(qd.bottom, 4);
  EXPECT_EQ(qd.right, 3);
  // Only the low 16 bits fit: 70000 - 65536 = 4464.
  ZRect(70000, 0, 0, 0).ToQDRect(qd);
  EXPECT_EQ(qd.left, 4464);
}

TEST(ZPoint, DefaultNegationAndSum) {
  EXPECT_EQ(ZPoint(), ZPoint(0, 0));
  EXPECT_EQ(-ZPoint(3, -4), ZPoint(-3, 4));
  ZPoint p(1, 2);
  p += ZPoint(10, 20);
  EXPECT_EQ(p, ZPoint(11, 22));
}

// Accepts 36 characters with hyphens at 8, 13, 18 and 23 and upper-case hex digits elsewhere. The
// casts matter because the cctype functions are undefined for negative char values.
bool IsUuidText(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(s[i])) || std::islower(static_cast<unsigned char>(s[i]))) {
      return false;
    }
  }
  return true;
}

TEST(ZUniqueId, FreshIdsDifferAndHaveTheStandardForm) {
  tarvo::ZUniqueId a, b;
  const std::string ta = a.ToString()->ToStdString();
  const std::string tb = b.ToString()->ToStdString();
  EXPECT_TRUE(IsUuidText(ta)) << ta;
  EXPECT_TRUE(IsUuidText(tb)) << tb;
  EXPECT_NE(ta, tb);
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(ZUniqueId, AssignSharesTheId) {
  tarvo::ZUniqueId a, b;
  b.Assign(a);
  EXPECT_EQ(a.ToString()->ToStdString(), b.ToString()->ToStdString());
  EXPECT_TRUE(a.IsEqual(b));
}

}  // namespace
