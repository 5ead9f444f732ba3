/*
 * Turns an XML description into subviews and arranges them along one axis. Layout gives each
 * visible child an assigned size, from its own size if fixed or from its minimum and ShareRoom if
 * flexible; a packer then walks the subviews again and has Place move and size them. The assigned
 * size is what links the two halves, so packing must come after it is set. Resize messages check
 * the limits first, then change the children's own sizes, and requests that stay inside the box
 * run Layout again.
 */
#include "ZBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ZAppServices.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZSplitterBar.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kFlexibleSpacer = {255, 0, 0, 255};
const ZColor kFixedSpacer = {0, 255, 0, 255};
const ZColor kSplitterBackground = {190, 190, 210, 255};
const int32_t kDefaultSplitterSize = 5;

// An integer attribute, `fallback` when absent; atoi's reading otherwise.
int32_t IntOr(const boost::shared_ptr<ZXMLElement>& xml, const char* name, int32_t fallback) {
  return xml->HasAttribute(name) ? xml->GetIntAttribute(name) : fallback;
}

// Ignores the orientation, so "right" in a vertical box packs at the bottom just as "end" does.
// The match is case-sensitive, and a missing or unknown word means the start.
int32_t PackingFromWord(const char* word) {
  if (!word) return ZBox::kPackStart;
  const std::string w(word);
  if (w == "bottom" || w == "right" || w == "end") return ZBox::kPackEnd;
  if (w == "center") return ZBox::kPackCenter;
  return ZBox::kPackStart;
}

// AddSplitter allows "grow" only for the side after the bar; for the side before it the word falls
// through to closest, like an unknown one.
ZResizeTargetMode ModeFromWord(const char* word, bool allowsGrow) {
  if (!word) return kResizeClosest;
  const std::string w(word);
  if (w == "farthest") return kResizeFarthest;
  if (w == "none") return kResizeNone;
  if (allowsGrow && w == "grow") return kResizeGrow;
  return kResizeClosest;
}

// One flexible child during the sharing of the room: sizes in pixels, as single precision.
struct FlexEntry {
  float size;
  float minimum;
  float maximum;
  int32_t flex;  // 0 once the child is frozen
};

// Shares `room` among the entries, whose minimum sizes sum to `minimumTotal`, in proportion to
// their flex: each round the entry that reaches its maximum first (for the least growth of the
// whole group) is grown to it and frozen, until the room is used up.
void ShareRoom(std::vector<FlexEntry>& entries, float room, float minimumTotal, float flexTotal) {
  // While the room is below this figure, a round in which no entry beats it cannot fit and shares
  // out what is left.
  const float kNoNeed = 100000.0f;
  float taken = minimumTotal;
  for (size_t round = 0; round < entries.size(); ++round) {
    size_t chosen = 0;
    float need = kNoNeed;
    for (size_t i = 0; i < entries.size(); ++i) {
      const FlexEntry& e = entries[i];
      if (e.flex <= 0) continue;
      // Growth of the whole group at which this entry reaches its maximum. Take room 300 and two
      // entries starting at 0, flex 1 with maximum 50 and flex 2 with maximum 1000: the needs are
      // 150 and 1500, so the first grows to 50 and is frozen while the second reaches 100. The
      // next round has 150 left and one entry growing, which takes it all and ends at 250.
      const float mine = (e.maximum - e.size) * flexTotal / float(e.flex);
      if (mine < need) {
        need = mine;
        chosen = i;
      }
    }
    const bool fits = taken + need < room;
    for (FlexEntry& e : entries) {
      if (e.flex <= 0) continue;
      // Both branches divide by the flex of all entries still growing, the chosen one included, so
      // its flex may be subtracted only after this loop; earlier, the shares would add up to more
      // than the growth.
      e.size += fits ? float(e.flex) * need / flexTotal : (room - taken) * float(e.flex) / flexTotal;
    }
    flexTotal -= float(entries[chosen].flex);
    entries[chosen].flex = 0;
    if (!fits) return;
    taken += need;
  }
}

}  // namespace

ZBox::ZBox(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), orientation(kHorizontal), packing(kPackStart) {
  if (!xml) return;
  if (xml->AttributeEquals("orient", "vertical")) orientation = kVertical;
  packing = PackingFromWord(xml->GetAttribute("packing"));
  // An override of LayoutSubviews in a derived class is not reached from here, as that part of the
  // object does not exist yet.
  if (boost::shared_ptr<ZXMLElement> boxviews = xml->GetNamedChild("boxviews", 0)) ZBox::LayoutSubviews(boxviews);
}

ZBox::ZBox(const char* name, const ZRect& frame, int32_t orientation, int32_t packing, ZLooper* looper)
    : ZView(name, frame, looper, 0), orientation(orientation), packing(packing) {}

ZBox::~ZBox() {}

boost::shared_ptr<ZXMLElement> ZBox::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZBox::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZBox::GetClassNameString() { return ZString("ZBoxClass"); }
const char* ZBox::GetClassName() { return "ZBoxClass"; }
void ZBox::ElementChanged(ZElementId) { Invalidate(); }
void ZBox::AttachedToWindow() { Layout(); }

// --- Children from XML

void ZBox::LayoutSubviews(boost::shared_ptr<ZXMLElement> boxviews) {
  for (int i = 0, n = boxviews->CountChildren(); i < n; ++i) {
    boost::shared_ptr<ZXMLElement> child = boxviews->GetChild(i);
    if (child->NameEquals("view"))
      AddView(child);
    else if (child->NameEquals("spacer"))
      AddSpacer(child);
    else if (child->NameEquals("splitter"))
      AddSplitter(child);
  }
}

void ZBox::AddView(boost::shared_ptr<ZXMLElement> xml) {
  const char* className = xml->GetAttribute("class");
  if (!className) ZTHROW(-1, "ERROR (ZView::LayoutSubviews) no class name found in XML!\n");
  ZAppServices* app = GetAppServices();
  if (!app) ZTHROW(-1, std::string("Unregistered Class ") + className + " found in xml\n");
  boost::shared_ptr<ZView> view = boost::dynamic_pointer_cast<ZView>(app->GetClassRegistry()->Create(className, xml));
  // Null both when the registry returns nothing and when it makes an object that is not a view;
  // the two end in the same exception.
  if (!view) {
    const char* name = xml->GetAttribute("name");
    ZTHROW(-1, std::string("ERROR (ZView::LayoutSubviews) '") + className + "' class (name='" + (name ? name : "") +
                   "') found in XML, unable to make instance!\n");
  }
  AddSubview(view, false);
}

void ZBox::AddSpacer(boost::shared_ptr<ZXMLElement> xml) {
  boost::shared_ptr<ZView> spacer(new ZView(xml, GetLooper()));
  const int32_t size = IntOr(xml, "size", 0), minimum = IntOr(xml, "minsize", 0), maximum = IntOr(xml, "maxsize", 0);
  if (Horizontal()) {
    spacer->SetWidth(size);
    spacer->SetHeight(2);
    spacer->SetMinWidth(minimum);
    spacer->SetMaxWidth(maximum);
  } else {
    spacer->SetHeight(size);
    spacer->SetWidth(2);
    spacer->SetMinHeight(minimum);
    spacer->SetMaxHeight(maximum);
  }
  // Seen only when "debug" turns the background on: red stretches, green stays.
  spacer->SetBackgroundColor(spacer->GetFlex() > 0 ? kFlexibleSpacer : kFixedSpacer);
  if (xml->AttributeEquals("debug", "true")) spacer->SetDrawBackground(true);
  AddSubview(spacer, false);
}

void ZBox::AddSplitter(boost::shared_ptr<ZXMLElement> xml) {
  const int32_t size = IntOr(xml, "size", kDefaultSplitterSize);
  // Only the thickness along the axis is set; the length across it is 0 until Place stretches the
  // bar. The bar's own orientation is the opposite of the box's, because children side by side are
  // divided by an upright bar.
  const ZRect frame = Horizontal() ? ZRect(0, 0, size, 0) : ZRect(0, 0, 0, size);
  boost::shared_ptr<ZSplitterBar> bar(
      new ZSplitterBar("splitter", frame, Horizontal() ? kVertical : kHorizontal, kPackCenter, GetAppLooper()));
  bar->SetBeforeMode(ModeFromWord(xml->GetAttribute("before"), false));
  bar->SetAfterMode(ModeFromWord(xml->GetAttribute("after"), true));
  bar->SetFlex(0);
  bar->SetAlign(kAlignStretch);
  bar->SetBackgroundColor(kSplitterBackground);
  bar->SetDrawBackground(true);
  bar->SetGrippy(xml->AttributeEquals("grippy", "true"));
  AddSubview(bar, false);
}

// --- Layout

void ZBox::SetMainSize(ZView& view, int32_t size) {
  if (Horizontal())
    view.SetWidth(size);
  else
    view.SetHeight(size);
}

void ZBox::Layout() {
  const int32_t mainSize = Horizontal() ? GetWidth() : GetHeight();
  std::vector<boost::shared_ptr<ZView>> children;
  for (int i = 0, n = CountSubviews(); i < n; ++i) {
    boost::shared_ptr<ZView> child;
    GetSubview(child, i);
    if (child->IsVisible()) children.push_back(child);
  }

  int32_t room = mainSize, fixedTotal = 0;
  float minimumTotal = 0.0f, flexTotal = 0.0f;
  std::vector<FlexEntry> entries;
  for (auto& child : children) {
    if (child->GetFlex() <= 0) {
      room -= MainSize(*child);
      fixedTotal += MainSize(*child);
    } else {
      const float minimum = float(MainMin(*child));
      // Starting from the minimum keeps a flexible child's current size out of the result, so
      // repeated layouts do not drift.
      entries.push_back(FlexEntry{minimum, minimum, float(MainMax(*child)), child->GetFlex()});
      minimumTotal += minimum;
      flexTotal += float(child->GetFlex());
    }
  }
  // Minimums win over the box: when they fill or exceed the room nothing is shared, and the
  // children may run past its end. Room 100 with minimums 60 and 70 gives 60 and 70.
  if (minimumTotal < float(room) && !entries.empty()) ShareRoom(entries, float(room), minimumTotal, flexTotal);

  int32_t flexibleTotal = 0;
  // The entries hold flexible children only, in child order, so this index stays in step as long
  // as both loops use the same flex test.
  size_t entry = 0;
  for (auto& child : children) {
    if (child->GetFlex() <= 0) {
      child->SetAssignedSize(MainSize(*child));
    } else {
      child->SetAssignedSize(int32_t(entries[entry++].size));
      flexibleTotal += child->GetAssignedSize();
    }
  }
  // Truncation leaves up to a pixel per flexible child; each takes one, in order, while any remain.
  int32_t leftover = std::max(room - flexibleTotal, 0);
  // Room 100 for three children of flex 1 with ample maximums: each is truncated to 33, one pixel
  // is over, and the first child becomes 34.
  for (auto& child : children) {
    if (leftover <= 0) break;
    if (child->GetFlex() <= 0) continue;
    child->SetAssignedSize(child->GetAssignedSize() + 1);
    --leftover;
  }

  switch (packing) {
    case kPackStart:
      PackFromStart(0);
      break;
    case kPackCenter: {
      const int32_t main = Horizontal() ? GetWidth() : GetHeight();
      // Half of the unused length goes before the first child: box 200 with 120 used starts at 40.
      // Children longer than the box give a negative start, which splits the overflow between both
      // ends.
      PackFromStart(int32_t((double(main) - double(flexibleTotal + fixedTotal)) * 0.5));
      break;
    }
    case kPackEnd:
      PackFromEnd();
      break;
    default:
      break;
  }
}

void ZBox::PackFromStart(int32_t start) {
  int32_t position = start;
  for (int i = 0, n = CountSubviews(); i < n; ++i) {
    boost::shared_ptr<ZView> child;
    GetSubview(child, i);
    if (!child->IsVisible()) continue;
    Place(*child, position);
    position += child->GetAssignedSize();
  }
}

void ZBox::PackFromEnd() {
  // Walking backwards puts the last child against the far edge and keeps the subview order;
  // overflow runs past the near edge, where PackFromStart lets it run past the far one.
  int32_t position = Horizontal() ? GetWidth() : GetHeight();
  for (int i = CountSubviews() - 1; i >= 0; --i) {
    boost::shared_ptr<ZView> child;
    GetSubview(child, i);
    if (!child->IsVisible()) continue;
    position -= child->GetAssignedSize();
    Place(*child, position);
  }
}

// Moves the child to its place along the axis and sizes it; across the axis by its alignment, a
// stretched child being held within its own cross minimum and maximum and centred when held.
void ZBox::Place(ZView& child, int32_t mainPosition) {
  const int32_t cross = Horizontal() ? GetHeight() : GetWidth();
  const int32_t own = Horizontal() ? child.GetHeight() : child.GetWidth();
  const int32_t crossMin = Horizontal() ? child.GetMinHeight() : child.GetMinWidth();
  const int32_t crossMax = Horizontal() ? child.GetMaxHeight() : child.GetMaxWidth();
  int32_t crossPosition = 0, crossSize = own;
  switch (child.GetAlign()) {
    case kAlignCenter:
      crossPosition = cross / 2 - own / 2;
      break;
    case kAlignEnd:
      crossPosition = cross - own;
      break;
    case kAlignStretch:
      // Box 100 across with maximum 60 gives position 20 and size 60. Box 40 with minimum 60 gives
      // position -10 and size 60, so the child overhangs both sides equally.
      if (cross > crossMax) {
        crossPosition = cross / 2 - crossMax / 2;
        crossSize = crossMax;
      } else if (cross < crossMin) {
        crossPosition = cross / 2 - crossMin / 2;
        crossSize = crossMin;
      } else {
        crossSize = cross;
      }
      break;
    default:
      break;
  }
  const int32_t mainLength = child.GetAssignedSize();
  if (Horizontal()) {
    child.MoveTo(ZPoint(mainPosition, crossPosition));
    child.SetSize(mainLength, crossSize);
  } else {
    child.MoveTo(ZPoint(crossPosition, mainPosition));
    child.SetSize(crossSize, mainLength);
  }
}

// --- Size queries: along the axis fixed children count their own size, flexible ones their
// constraint; across it the largest child counts.

int32_t ZBox::OverVisibleChildren(bool sum, int32_t (*measure)(ZView&)) {
  int32_t result = 0;
  for (int i = 0, n = CountSubviews(); i < n; ++i) {
    boost::shared_ptr<ZView> child;
    GetSubview(child, i);
    if (!child->IsVisible()) continue;
    const int32_t size = measure(*child);
    result = sum ? result + size : std::max(result, size);
  }
  return result;
}

int32_t ZBox::GetMinWidth() {
  // One measure serves both directions: with a fixed child 100 wide and a flexible one of minimum
  // 50, a horizontal box answers 150 and a vertical one 100.
  return OverVisibleChildren(Horizontal(), [](ZView& c) { return c.GetFlex() <= 0 ? c.GetWidth() : c.GetMinWidth(); });
}

int32_t ZBox::GetMaxWidth() {
  if (Horizontal())
    return OverVisibleChildren(true, [](ZView& c) { return c.GetFlex() <= 0 ? c.GetWidth() : c.GetMaxWidth(); });
  return OverVisibleChildren(false, [](ZView& c) { return c.GetMaxWidth(); });
}

int32_t ZBox::GetMinHeight() {
  if (Horizontal()) return OverVisibleChildren(false, [](ZView& c) { return c.GetMinHeight(); });
  // Without subviews the view's own limit counts. The test includes hidden children, so a vertical
  // box with only hidden ones answers 0.
  if (CountSubviews() == 0) return ZView::GetMinHeight();
  return OverVisibleChildren(true, [](ZView& c) { return c.GetFlex() <= 0 ? c.GetHeight() : c.GetMinHeight(); });
}

int32_t ZBox::GetMaxHeight() {
  if (Horizontal())
    return OverVisibleChildren(false, [](ZView& c) { return c.GetFlex() <= 0 ? c.GetHeight() : c.GetMaxHeight(); });
  if (CountSubviews() == 0) return ZView::GetMaxHeight();
  return OverVisibleChildren(true, [](ZView& c) { return c.GetMaxHeight(); });
}

// --- Resize requests

void ZBox::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what != ZBOXREDISTIBUTE) {
    ZView::HandleZMessage(message);
    return;
  }
  // Each request's items are all read before its operation starts, so a missing one raises with
  // the layout untouched. Mode and offset are demanded even for a mode that is then ignored.
  const int32_t mode = message->Require<int32_t>("Mode", "Couldn't find mode in Message");
  const int32_t offset = message->Require<int32_t>("Offset", "Couldn't find Offset in Message");
  switch (mode) {
    case kResizeChild:
      ResizeChild(message->Require<int32_t>("View", "Couldn't find View in Message"), offset);
      break;
    case kResizeChildAndBox:
      ResizeChildAndBox(message->Require<int32_t>("View", "Couldn't find View in Message"), offset);
      break;
    case kMoveBoundary: {
      const int32_t grows = message->Require<int32_t>("View1", "Couldn't find View1 in Message");
      const int32_t shrinks = message->Require<int32_t>("View2", "Couldn't find View2 in Message");
      MoveBoundary(grows, shrinks, offset);
      break;
    }
    default:
      break;
  }
}

void ZBox::ResizeChild(int index, int32_t offset) {
  boost::shared_ptr<ZView> child;
  if (!GetSubview(child, index)) return;
  const int32_t size = MainSize(*child) + offset;
  // A request outside the limits is dropped whole, not clamped: size 100, offset 30 and maximum
  // 120 leave the child at 100.
  if (size < MainMin(*child) || size > MainMax(*child)) return;
  SetMainSize(*child, size);
  child->SetSize(child->GetWidth(), child->GetHeight());
  Layout();
  Invalidate();
}

void ZBox::ResizeChildAndBox(int index, int32_t offset) {
  boost::shared_ptr<ZView> child;
  // Both the child and the box must have flex 0, since a flexible view inside a box gets its size
  // from the sharing, which would overwrite the new value.
  if (!GetSubview(child, index) || child->GetFlex() != 0 || GetFlex() != 0) return;
  const int32_t childSize = MainSize(*child) + offset, boxSize = MainSize(*this) + offset;
  // Both pairs of limits are tested before either size is set, so the child cannot change without
  // the box.
  if (childSize < MainMin(*child) || childSize > MainMax(*child)) return;
  if (boxSize < MainMin(*this) || boxSize > MainMax(*this)) return;
  SetMainSize(*child, childSize);
  child->SetSize(child->GetWidth(), child->GetHeight());
  SetMainSize(*this, boxSize);
  SetSize(GetWidth(), GetHeight());
  if (ZView* parent = GetParent()) {
    parent->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCHILDRESIZED)));
    parent->Invalidate();
  }
}

void ZBox::MoveBoundary(int grows, int shrinks, int32_t offset) {
  boost::shared_ptr<ZView> first, second;
  if (!GetSubview(first, grows) || !GetSubview(second, shrinks)) return;
  if (first->GetFlex() != 0 || second->GetFlex() != 0) return;
  // What one side gains the other loses, so their total is unchanged: 100 and 80 with offset -30
  // become 70 and 110. If either result breaks its limits, neither child changes.
  const int32_t firstSize = MainSize(*first) + offset, secondSize = MainSize(*second) - offset;
  if (firstSize < MainMin(*first) || firstSize > MainMax(*first)) return;
  if (secondSize < MainMin(*second) || secondSize > MainMax(*second)) return;
  SetMainSize(*first, firstSize);
  SetMainSize(*second, secondSize);
  Layout();
  Invalidate();
}

}  // namespace tarvo
