// ZBox: the layout container. It stacks its visible children along one axis (side by side in a
// horizontal box, stacked in a vertical one): fixed children (flex 0 or less) keep their size along
// that axis, flexible ones share the room left in proportion to their flex within their minimum
// and maximum, and the row is packed at the start, the end or the centre. Across the axis each
// child is placed by its own alignment. A box answers its minimum and maximum sizes from its
// children, so boxes nest, and carries out the resize requests of its splitter bars
// ("ZBOXREDISTIBUTE").
//
// A box keeps no list of its own: its children are its subviews, owned as every view owns them.
// The size a layout gives a child along the axis is kept in the child (its assigned size).
//
// Thread rule: the thread that runs the window's events, for every operation.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZView.h"

namespace tarvo {

class ZBox : public ZView {
 public:
  enum : int32_t { kHorizontal = 0, kVertical = 1 };
  enum : int32_t { kPackStart = 0, kPackEnd = 1, kPackCenter = 2 };
  // Modes of a resize request.
  enum : int32_t { kResizeChild = 0, kResizeChildAndBox = 1, kMoveBoundary = 2 };

  // Reads `orient`, `packing` and the children of the first `boxviews` (after those of
  // `subviews`). Raises ZException -1 for a `view` entry without "class" or one the registry makes
  // nothing of, and passes on the registry's own refusal; no box is made then.
  ZBox(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ZBox(const char* name, const ZRect& frame, int32_t orientation, int32_t packing, ZLooper* looper);
  ~ZBox() override;

  // Raise ZException -2: a box is not written back.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // "ZBOXREDISTIBUTE" is the box's; everything else is the view's. Raises ZException -1 for a
  // missing item, before anything changes; a request the box cannot carry out is ignored.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZBoxClass"
  const char* GetClassName() override;
  void ElementChanged(ZElementId element) override;  // Invalidate
  void AttachedToWindow() override;                  // Layout
  // Sizes and places every visible child; nested boxes lay out in turn.
  void Layout() override;
  int32_t GetMinWidth() override;
  int32_t GetMaxWidth() override;
  int32_t GetMinHeight() override;
  int32_t GetMaxHeight() override;
  // Makes and appends the children a `boxviews` element lists: `view`, `spacer`, `splitter`.
  virtual void LayoutSubviews(boost::shared_ptr<ZXMLElement> boxviews);

  int32_t GetOrientation() const { return orientation; }
  int32_t GetPacking() const { return packing; }

  // The requests of "ZBOXREDISTIBUTE": `offset` pixels along the axis; child indexes count hidden
  // children too.
  void ResizeChild(int index, int32_t offset);
  void ResizeChildAndBox(int index, int32_t offset);
  void MoveBoundary(int grows, int shrinks, int32_t offset);

 private:
  bool Horizontal() const { return orientation != kVertical; }
  int32_t MainSize(ZView& view) { return Horizontal() ? view.GetWidth() : view.GetHeight(); }
  // The sum, or the largest, of `measure` over the visible children; 0 without any.
  int32_t OverVisibleChildren(bool sum, int32_t (*measure)(ZView&));
  int32_t MainMin(ZView& view) { return Horizontal() ? view.GetMinWidth() : view.GetMinHeight(); }
  int32_t MainMax(ZView& view) { return Horizontal() ? view.GetMaxWidth() : view.GetMaxHeight(); }
  void SetMainSize(ZView& view, int32_t size);
  void AddSpacer(boost::shared_ptr<ZXMLElement> xml);
  void AddSplitter(boost::shared_ptr<ZXMLElement> xml);
  void AddView(boost::shared_ptr<ZXMLElement> xml);
  void PackFromStart(int32_t start);
  void PackFromEnd();
  void Place(ZView& child, int32_t mainPosition);

  int32_t orientation;  // kHorizontal or kVertical
  int32_t packing;      // kPack...
};

}  // namespace tarvo
