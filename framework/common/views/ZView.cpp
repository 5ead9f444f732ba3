// ZView: construction and XML, the subview tree, geometry, the message switch with mouse routing,
// bindings, focus and tooltips, and painting the tree with its background and frame.
#include "ZView.h"

#include <algorithm>
#include <cstdio>

#include "ZAppServices.h"
#include "ZBitmap.h"
#include "ZClassRegistry.h"
#include "ZDocument.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZFont.h"
#include "ZMouseMods.h"
#include "ZShader.h"
#include "ZShadingFunction.h"
#include "ZShape.h"
#include "ZStringView.h"
#include "ZViewDrawHook.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "carbon/HelpManager.h"

namespace tarvo {

namespace {

const ZColor kOpaqueBlack = {0, 0, 0, 255};
const ZColor kOpaqueWhite = {255, 255, 255, 255};
const ZColor kOpaqueGreen = {0, 255, 0, 255};
// The two limits double as "not set" marks: ExtractBody writes a constraint attribute just for a
// value above 1 or below 10000, so a stored minwidth of 1 reads back the same as none.
const int32_t kNoMinimum = 1;
const int32_t kNoMaximum = 10000;

// Placement words of a box's cross axis; a word not in the table leaves the centre.
int32_t AlignFromWord(const char* word) {
  static const struct {
    const char* word;
    int32_t align;
  } rows[] = {{"top", ZView::kAlignBegin},     {"begin", ZView::kAlignBegin},    {"left", ZView::kAlignBegin},
              {"bottom", ZView::kAlignEnd},    {"right", ZView::kAlignEnd},      {"end", ZView::kAlignEnd},
              {"center", ZView::kAlignCenter}, {"middle", ZView::kAlignCenter}, {"stretch", ZView::kAlignStretch},
              {"fill", ZView::kAlignStretch}};
  // The match is exact and case-sensitive: "top" gives kAlignBegin, while "Top" falls through to
  // the centre.
  for (const auto& row : rows)
    if (std::string(word) == row.word) return row.align;
  return ZView::kAlignCenter;
}

// The position of a word is the style code: ReadBackgroundBitmap stores the index it finds and
// ExtractBody indexes the table with backgroundStyle. Keep the order in step with the kBackground
// constants, with "tile" last.
const char* const kBackgroundWords[] = {"origin", "center", "stretch", "stretchwidth", "stretchheight", "tile"};

// The point item of a mouse message and the text that names it when it is missing.
struct PointItem {
  const char* name;
  const char* missingText;
};

// RouteMouse reads the point under this name and writes it under the same name in the message it
// hands to a child. The default row serves both the press and the double click.
PointItem PointItemOf(int what) {
  switch (what) {
    case ZMOUSEUP: return {"UpPoint", "Couldn't find UpPoint in Message"};
    case ZMOUSEMOVED: return {"MovePoint", "Couldn't find MovePoint in Message"};
    case ZMOUSEWHEEL: return {"WheelPoint", "Couldn't find WheelPoint in Message"};
    default: return {"ClickPoint", "Couldn't find ClickPoint in Message"};
  }
}

// Turns a point of a parent's coordinates into a child's by taking off the child's position: (50,
// 40) less (30, 10) is (20, 30).
ZPoint Less(ZPoint point, ZPoint by) { return ZPoint(point.x - by.x, point.y - by.y); }

const ZColor kDebugRed = {255, 0, 0, 255};

// The edges count: spans 0 to 10 and 10 to 20 touch. DrawTree lets such a view through its first
// test and then finds a clip without area.
bool Touches(const ZRect& a, const ZRect& b) {
  return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// The common part; an inverted result (the two do not overlap) collapses to no area at its
// left-top corner.
ZRect Intersection(const ZRect& a, const ZRect& b) {
  ZRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  // Spans 0 to 10 and 20 to 30 give left 20 and right 10; raising right to 20 makes the width 0
  // instead of -10.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

ZRect Moved(const ZRect& r, int32_t dx, int32_t dy) { return ZRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }

// True just for the rectangle with four zero edges. One without area elsewhere, such as (5, 5, 5,
// 5), is not null.
bool IsNull(const ZRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

ZView::ZView(const char* name, ZLooper* looper, uint32_t flags) : ZHandler(name, looper) { SetDefaults(flags); }

// The bounds take the frame's size but start at (0, 0), so the view's own coordinates begin at its
// left-top corner wherever the parent places it.
ZView::ZView(const char* name, const ZRect& frameRect, ZLooper* looper, uint32_t flags) : ZHandler(name, looper) {
  SetDefaults(flags);
  frame = frameRect;
  bounds = ZRect(0, 0, frameRect.Width(), frameRect.Height());
}

// A null element leaves the defaults. ReadXML runs while the base class is being constructed, so a
// virtual call made from it reaches ZView's version and not a subclass's override. No window is
// set yet, so the setters it uses invalidate nothing and added subviews get no ZATTACHED.
ZView::ZView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZHandler(xml, looper) {
  SetDefaults(0);
  if (xml) ReadXML(xml);
}

// Shared by the constructors and run before they store anything of their own, because it
// overwrites the geometry, colours, limits and flags without looking at earlier values.
void ZView::SetDefaults(uint32_t flagWord) {
  frame = ZRect(0, 0, 1, 1);
  bounds = ZRect(0, 0, 1, 1);
  windowOffset = ZPoint(0, 0);
  flags = flagWord;
  flex = 0;
  minWidth = kNoMinimum;
  minHeight = kNoMinimum;
  maxWidth = kNoMaximum;
  maxHeight = kNoMaximum;
  align = kAlignCenter;
  fill = false;
  anchorMask = 0;
  margins = ZRect(0, 0, 0, 0);
  visible = true;
  // Each view has its own lock with a count of one. A recursive walk such as FindSubviewByName
  // therefore holds a chain of different locks, from the parent downwards.
  childLock.reset(new ZSemaphore("childviewlock", 1));
  parent = nullptr;
  window = nullptr;
  penColor = kOpaqueBlack;
  brushColor = kOpaqueBlack;
  font.reset(ZFont::CreateDefault());
  penWidth = 1;
  tracking = false;
  drawBackground = false;
  backgroundColor = kOpaqueWhite;
  backgroundStyle = kBackgroundOrigin;
  frameStyle = kFrameOff;
  frameRadius = 10;
  frameWidth = 1;
  frameStrokeColor = kOpaqueGreen;
  frameFillColor = kOpaqueGreen;
  horizontalScale = 1.0f;
  verticalScale = 1.0f;
  tooltipTimer = nullptr;
  tooltipDelay = kTooltipDelayMicroseconds;
  lastMousePoint = ZPoint(0, 0);
  animated = false;
  hasTooltip = false;
  // Starts dirty, so the first paint that reaches the view calls Draw without an earlier
  // Invalidate.
  needsRedraw = true;
  assignedSize = 0;
}

// Detach clears the window pointer, so the last block is for a view destroyed while still
// attached. The window was given raw pointers to this view, for example as mouse, focus or
// animated view, and has to drop them before the memory goes. The timer is stopped first, while
// the window can still be asked to do it.
ZView::~ZView() {
  documentBinding.Release();
  // A subview that lives on elsewhere must not reach back into this view.
  for (auto& view : subviews) view->parent = nullptr;
  subviews.clear();
  ZView::DetachFromElement();
  if (window) {
    StopTooltipTimer();
    LeaveWindow();
  }
}

// --- XML

void ZView::ReadXML(boost::shared_ptr<ZXMLElement> xml) {
  // Only the target's name is taken here. The element itself is looked up by that name in
  // BindDocument, once a document is known.
  for (int i = 0, n = xml->CountNamedChildren("element"); i < n; ++i) {
    boost::shared_ptr<ZXMLElement> target = xml->GetNamedChild("element", i);
    element.ReadName(target, "target");
  }
  // With a constraint element, a limit it does not mention goes back to "no limit". Without one,
  // the defaults from SetDefaults stand.
  if (boost::shared_ptr<ZXMLElement> constraint = xml->GetNamedChild("constraint", 0)) {
    minHeight = constraint->HasAttribute("minheight") ? constraint->GetIntAttribute("minheight") : kNoMinimum;
    minWidth = constraint->HasAttribute("minwidth") ? constraint->GetIntAttribute("minwidth") : kNoMinimum;
    maxHeight = constraint->HasAttribute("maxheight") ? constraint->GetIntAttribute("maxheight") : kNoMaximum;
    maxWidth = constraint->HasAttribute("maxwidth") ? constraint->GetIntAttribute("maxwidth") : kNoMaximum;
  }
  flex = xml->HasAttribute("flex") ? xml->GetIntAttribute("flex") : 0;
  if (const char* word = xml->GetAttribute("align")) align = AlignFromWord(word);
  animated = xml->GetBoolAttribute("animated");
  fill = xml->GetBoolAttribute("fill");
  // A filling view is anchored on all four edges, so FollowParent stretches it with the parent.
  // Without "fill" the mask is cleared and FollowParent changes nothing.
  anchorMask = fill ? uint32_t(kAnchorAll) : 0u;

  // Every "bounds" rect first, then every "frame" rect, each in document order.
  for (const char* kind : {"bounds", "frame"}) {
    for (int i = 0, n = xml->CountNamedChildren("rect"); i < n; ++i) {
      boost::shared_ptr<ZXMLElement> r = xml->GetNamedChild("rect", i);
      if (!r->AttributeEquals("name", kind)) continue;
      const int32_t left = r->GetIntAttribute("left"), top = r->GetIntAttribute("top");
      const int32_t width = r->GetIntAttribute("width"), height = r->GetIntAttribute("height");
      // A "bounds" rect sets both rectangles: left 10, top 20, width 100, height 30 gives the
      // frame (10, 20, 110, 50) and the bounds (0, 0, 100, 30). A "frame" rect handled afterwards
      // replaces the frame alone.
      frame = ZRect(left, top, left + width, top + height);
      if (std::string(kind) == "bounds") bounds = ZRect(0, 0, width, height);
    }
  }
  if (boost::shared_ptr<ZXMLElement> scale = xml->GetNamedChild("scale", 0)) {
    SetHorizontalScale(scale->GetFloatAttribute("horizontal"));
    SetVerticalScale(scale->GetFloatAttribute("vertical"));
  }
  if (boost::shared_ptr<ZXMLElement> fontXML = xml->GetNamedChild("font", 0)) font.reset(ZFont::CreateFromXML(fontXML));
  if (boost::shared_ptr<ZXMLElement> pen = xml->GetNamedChild("pencolor", 0)) penColor = ZColorFromXML(*pen);
  if (boost::shared_ptr<ZXMLElement> brush = xml->GetNamedChild("brushcolor", 0)) brushColor = ZColorFromXML(*brush);
  // The order of the background elements decides whether the background is painted, since each one
  // overwrites drawBackground: "bgcolor" turns it on and its absence off, the "backgrnd" forms
  // store their value but turn it off, and a frame style other than off, read last, turns it on
  // again.
  boost::shared_ptr<ZXMLElement> bgcolor = xml->GetNamedChild("bgcolor", 0);
  if (bgcolor) backgroundColor = ZColorFromXML(*bgcolor);
  drawBackground = bool(bgcolor);
  if (boost::shared_ptr<ZXMLElement> backgrnd = xml->GetNamedChild("backgrndcolor", 0)) {
    backgroundColor = ZColorFromXML(*backgrnd);
    drawBackground = false;
  }
  if (boost::shared_ptr<ZXMLElement> bitmap = xml->GetNamedChild("bgbitmap", 0)) ReadBackgroundBitmap(bitmap, true);
  if (boost::shared_ptr<ZXMLElement> bitmap = xml->GetNamedChild("backgrndbitmap", 0)) ReadBackgroundBitmap(bitmap, false);
  if (boost::shared_ptr<ZXMLElement> frameXML = xml->GetNamedChild("frame", 0)) ReadFrame(frameXML);
  for (int i = 0, n = xml->CountNamedChildren("tooltip"); i < n; ++i) ReadTooltip(xml->GetNamedChild("tooltip", i));
  if (boost::shared_ptr<ZXMLElement> children = xml->GetNamedChild("subviews", 0)) AddSubviewsFromXML(children);
}

void ZView::ReadBackgroundBitmap(boost::shared_ptr<ZXMLElement> bitmap, bool turnsOn) {
  if (boost::shared_ptr<ZString> resource = bitmap->GetStringAttribute("resource")) {
    // Replaces (and frees) a bitmap that an earlier element loaded; a picture found in no bundle
    // still gives an empty bitmap.
    backgroundBitmap.reset(new ZBitmap(*resource, GetApp()));
    // Set when the attribute is present, even if the picture has no pixels; DrawBackgroundBitmap
    // then simply draws nothing.
    drawBackground = turnsOn;
    // The style is looked at only together with a resource, and an unknown word keeps the style
    // set before.
    if (const char* style = bitmap->GetAttribute("style")) {
      for (int32_t i = 0; i <= kBackgroundTile; ++i)
        if (std::string(style) == kBackgroundWords[i]) backgroundStyle = i;
    }
  }
  // When a resource was loaded as well, the bitmap wins: DrawBackground renders the shader only
  // while there is no background bitmap.
  if (boost::shared_ptr<ZString> shader = bitmap->GetStringAttribute("shader")) {
    shaderName = *shader;
    drawBackground = turnsOn;
  }
}

// A missing or unknown style keeps the present one, while the two colours are read whatever the
// style is.
void ZView::ReadFrame(boost::shared_ptr<ZXMLElement> frameXML) {
  if (frameXML->AttributeEquals("style", "off")) {
    frameStyle = kFrameOff;
  } else if (frameXML->AttributeEquals("style", "rect")) {
    frameStyle = kFrameRect;
    frameWidth = frameXML->GetIntAttribute("width");
  } else if (frameXML->AttributeEquals("style", "debug")) {
    frameStyle = kFrameDebug;
  } else if (frameXML->AttributeEquals("style", "rounded")) {
    frameStyle = kFrameRounded;
    frameRadius = frameXML->GetIntAttribute("radius");
    frameWidth = frameXML->GetIntAttribute("width");
  }
  if (boost::shared_ptr<ZXMLElement> stroke = frameXML->GetNamedChild("strokecolor", 0))
    frameStrokeColor = ZColorFromXML(*stroke);
  if (boost::shared_ptr<ZXMLElement> fillXML = frameXML->GetNamedChild("fillcolor", 0))
    frameFillColor = ZColorFromXML(*fillXML);
  // The frame is painted by DrawBackground, which DrawTree calls only when this flag is on;
  // without it a frame would be read but not shown. A style of off leaves the flag as the
  // background elements set it.
  if (frameStyle != kFrameOff) drawBackground = true;
}

// A short tooltip without "text" is ignored: it has nothing to show unless its key is found, and
// the applications find no key.
void ZView::ReadTooltip(boost::shared_ptr<ZXMLElement> tooltip) {
  if (!tooltip->AttributeEquals("type", "short")) return;
  boost::shared_ptr<ZString> text = tooltip->GetStringAttribute("text");
  if (!text) return;
  tooltipText = *text;
  hasTooltip = true;
  // The plain text is already stored, so it stays as the fallback when there are no application
  // services or the key is not found.
  if (tooltip->HasAttribute("key")) {
    ZString localized;
    ZAppServices* app = GetAppServices();
    if (app && app->GetLocalizedString(tooltip->GetIntAttribute("key"), localized)) tooltipText = localized;
  }
}

boost::shared_ptr<ZXMLElement> ZView::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement("view"));
  xml->SetStringAttribute("class", GetClassNameString());
  xml->SetAttribute("name", GetName());
  if (flex != 0) xml->SetIntAttribute("flex", flex);
  // Indexed by the alignment code. Slot 0 belongs to the centre, which is left out of the XML
  // because it is the default when reading.
  static const char* const alignWords[] = {nullptr, "begin", "end", "stretch"};
  if (align >= kAlignBegin && align <= kAlignStretch) xml->SetAttribute("align", alignWords[align]);
  if (anchorMask == kAnchorAll) xml->SetAttribute("fill", "true");
  return xml;
}

void ZView::ExtractBody(boost::shared_ptr<ZXMLElement> xml) {
  const std::string targetName = GetTargetName();
  if (!targetName.empty()) {
    boost::shared_ptr<ZXMLElement> target(new ZXMLElement("element"));
    target->SetAttribute("target", targetName.c_str());
    xml->AddChild(target, 0);
  }
  // The stored members are written, not the results of the virtual getters. Limits that a subclass
  // works out in its getters, such as a label's from its measured text, do not end up in the XML.
  if (minHeight > kNoMinimum || minWidth > kNoMinimum || maxHeight < kNoMaximum || maxWidth < kNoMaximum) {
    boost::shared_ptr<ZXMLElement> constraint(new ZXMLElement("constraint"));
    if (minHeight > kNoMinimum) constraint->SetIntAttribute("minheight", minHeight);
    if (minWidth > kNoMinimum) constraint->SetIntAttribute("minwidth", minWidth);
    if (maxWidth < kNoMaximum) constraint->SetIntAttribute("maxwidth", maxWidth);
    if (maxHeight < kNoMaximum) constraint->SetIntAttribute("maxheight", maxHeight);
    xml->AddChild(constraint, 0);
  }
  // Named "bounds" but filled from the frame, because ReadXML builds both rectangles from such an
  // entry. A moved bounds origin is not stored, so the bounds of a view read back start at (0, 0).
  boost::shared_ptr<ZXMLElement> r(new ZXMLElement("rect"));
  r->SetAttribute("name", "bounds");
  r->SetIntAttribute("left", frame.left);
  r->SetIntAttribute("top", frame.top);
  r->SetIntAttribute("width", frame.Width());
  r->SetIntAttribute("height", frame.Height());
  xml->AddChild(r, 0);
  if (horizontalScale != 1.0f || verticalScale != 1.0f) {
    boost::shared_ptr<ZXMLElement> scale(new ZXMLElement("scale"));
    if (horizontalScale != 1.0f) scale->SetFloatAttribute("horizontal", horizontalScale);
    if (verticalScale != 1.0f) scale->SetFloatAttribute("vertical", verticalScale);
    xml->AddChild(scale, 0);
  }
  if (font) {
    boost::shared_ptr<ZXMLElement> fontXML(new ZXMLElement("font"));
    fontXML->SetStringAttribute("typeface", font->GetTypeface());
    fontXML->SetIntAttribute("height", font->GetHeight());
    xml->AddChild(fontXML, 0);
  }
  xml->AddChild(ZColorToXML("pencolor", penColor), 0);
  xml->AddChild(ZColorToXML("brushcolor", brushColor), 0);
  // ReadXML turns painting on when it meets "bgcolor", so the colour is written only for a view
  // that paints its background.
  if (drawBackground) xml->AddChild(ZColorToXML("bgcolor", backgroundColor), 0);
  if (backgroundBitmap) {
    boost::shared_ptr<ZXMLElement> bitmap(new ZXMLElement("bgbitmap"));
    bitmap->SetStringAttribute("resource", backgroundBitmap->GetName());
    if (backgroundStyle >= kBackgroundOrigin && backgroundStyle <= kBackgroundTile)
      bitmap->SetAttribute("style", kBackgroundWords[backgroundStyle]);
    xml->AddChild(bitmap, 0);
  }
  if (frameStyle != kFrameOff) {
    boost::shared_ptr<ZXMLElement> frameXML(new ZXMLElement("frame"));
    if (frameStyle == kFrameRect) {
      frameXML->SetAttribute("style", "rect");
      frameXML->SetIntAttribute("width", frameWidth);
    } else if (frameStyle == kFrameRounded) {
      frameXML->SetAttribute("style", "rounded");
      frameXML->SetIntAttribute("radius", frameRadius);
      frameXML->SetIntAttribute("width", frameWidth);
    } else if (frameStyle == kFrameDebug) {
      frameXML->SetAttribute("style", "debug");
    }
    frameXML->AddChild(ZColorToXML("strokecolor", frameStrokeColor), 0);
    frameXML->AddChild(ZColorToXML("fillcolor", frameFillColor), 0);
    xml->AddChild(frameXML, 0);
  }
  if (!subviews.empty()) {
    boost::shared_ptr<ZXMLElement> children(new ZXMLElement("subviews"));
    // The recursion that saves the tree: each subview adds its own complete element, in list
    // order, which AddSubviewsFromXML uses again as the order of adding.
    for (auto& view : subviews) children->AddChild(view->Extract(), 0);
    xml->AddChild(children, 0);
  }
}

// --- The subview tree

void ZView::AddSubview(boost::shared_ptr<ZView> view, bool insertFirst) {
  // A view that already has a parent is ignored without an error; to move it, call RemoveSubview
  // on the old parent first.
  if (!view || view->parent) return;
  if (insertFirst)
    subviews.insert(subviews.begin(), view);
  else
    subviews.push_back(view);
  // The parent has to be set before the messages below, since Attach reads it for the fill size,
  // the margins and the window offset.
  view->parent = this;
  // Passed down before ZATTACHED, because an AttachedToWindow override may measure text, and the
  // measuring methods return 0 without a drawing context.
  view->SetDrawingContext(drawingContext);
  if (window) {
    boost::shared_ptr<ZMessage> attached(new ZMessage(ZATTACHED));
    attached->AddItem("AttachedWindow", window);
    view->HandleZMessage(attached);
  }
  boost::shared_ptr<ZDocument> document = GetSharedDocument();
  // A subview that is already bound to a document keeps it; the parent's document goes only to one
  // without.
  if (document && !view->GetDocument()) {
    boost::shared_ptr<ZMessage> documentNew(new ZMessage(ZDOCUMENTNEW));
    documentNew->AddItem("Document", document);
    view->HandleZMessage(documentNew);
  }
}

void ZView::RemoveSubview(boost::shared_ptr<ZView> view) {
  // Refuses a view that belongs to another parent. One with no parent at all passes, and the steps
  // below still run for it.
  if (!view || (view->parent && view->parent != this)) return;
  auto it = std::find(subviews.begin(), subviews.end(), view);
  if (it != subviews.end()) subviews.erase(it);
  // Cleared before ZDETACHED is sent, so handlers of that message find no parent. The argument is
  // a shared pointer held by value and keeps the view alive after it has left the list.
  view->parent = nullptr;
  if (window) {
    view->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDETACHED)));
    // Taken away after the message, so that DetachedFromWindow can still use the context.
    view->SetDrawingContext(boost::shared_ptr<ZDrawingContext>());
  }
}

void ZView::AddSubviewsFromXML(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml) return;
  ZAppServices* app = GetAppServices();
  for (int i = 0, n = xml->CountNamedChildren("view"); i < n; ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("view", i);
    // A view without "class" is looked up under the empty name, which the registry refuses.
    const char* className = child->GetAttribute("class");
    if (!app) ZTHROW(-1, std::string("Unregistered Class ") + (className ? className : "") + " found in xml\n");
    // The new view's constructor may read its own "subviews" element and come back here, so the
    // tree grows depth first and a child usually has its descendants before it is added.
    boost::shared_ptr<ZView> view =
        boost::dynamic_pointer_cast<ZView>(app->GetClassRegistry()->Create(className ? className : "", child));
    // Null both when the registry made nothing and when the object it made is not a ZView.
    if (!view) {
      // A class that made nothing shows as a label of its name, with the element's geometry.
      boost::shared_ptr<ZStringView> placeholder(new ZStringView(child, GetLooper()));
      placeholder->SetText(ZString(className ? className : ""));
      view = placeholder;
    }
    AddSubview(view, false);
  }
}

void ZView::BroadcastMessage(boost::shared_ptr<ZMessage> message) {
  // Taken once: a view added during the walk is not visited. Each subview is held while it runs,
  // so one that leaves the list during its own handling stays valid until it returns.
  const size_t count = subviews.size();
  // The second test is for a list that shrinks during the walk: the count taken at the start could
  // then lie beyond its end.
  for (size_t i = 0; i < count && i < subviews.size(); ++i) {
    boost::shared_ptr<ZView> view = subviews[i];
    view->HandleZMessage(message);
  }
}

void ZView::BroadcastNewMessage(int what) { BroadcastMessage(boost::shared_ptr<ZMessage>(new ZMessage(what))); }

// A bad index, negative or past the end, returns false and leaves the output as it was.
bool ZView::GetSubview(boost::shared_ptr<ZView>& view, int index) {
  if (index < 0 || size_t(index) >= subviews.size()) return false;
  view = subviews[size_t(index)];
  return true;
}

int ZView::CountSubviews() { return int(subviews.size()); }

bool ZView::IndexOfSubview(ZView* view, int& index) {
  for (size_t i = 0; i < subviews.size(); ++i) {
    if (subviews[i].get() == view) {
      index = int(i);
      return true;
    }
  }
  return false;
}

// Depth first: a match inside the first subview wins over a later sibling with the same name. The
// view itself is not compared, a null name finds nothing, and the output is written only on a
// match.
bool ZView::FindSubviewByName(boost::shared_ptr<ZView>& view, const char* name) {
  if (!name) return false;
  ZSemaphoreLocker guard(*childLock);
  for (auto& subview : subviews) {
    if (std::string(subview->GetName()) == name) {
      view = subview;
      return true;
    }
    if (subview->FindSubviewByName(view, name)) return true;
  }
  return false;
}

// The flag changes before the subviews and the Shown hook hear of it. ZSHOW makes each subview
// call its own Show, so a child that was hidden separately becomes visible with its parent.
void ZView::Show() {
  visible = true;
  BroadcastNewMessage(ZSHOW);
  Shown();
}

// Invalidate returns at once for a view that is not visible, so the place it leaves has to be
// repainted through another view, such as the parent.
void ZView::Hide() {
  visible = false;
  BroadcastNewMessage(ZHIDE);
  Hidden();
}

// --- Geometry

void ZView::UpdateWindowOffset() {
  // With a parent offset of (100, 50), a frame at (10, 20) and a bounds origin of (5, 0), the
  // offset is (105, 70). It builds on the parent's stored offset, so a parent must be updated
  // before its subviews.
  ZPoint offset = parent ? parent->windowOffset : ZPoint(0, 0);
  offset.x += frame.left - bounds.left;
  offset.y += frame.top - bounds.top;
  windowOffset = offset;
  PositionChanged();
}

// The message recomputes the window offsets of this view and its descendants. That path calls
// PositionChanged too, so an override must be able to run more than once for one move.
void ZView::MoveTo(ZPoint point) {
  frame = ZRect(point.x, point.y, point.x + frame.Width(), point.y + frame.Height());
  if (parent && window) HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZWINDOWOFFSETCHANGED)));
  PositionChanged();
}

// The order matters: both rectangles get the new size, the margins are recorded so that the next
// parent resize starts from them, the subviews follow their anchors, and Layout comes last, when
// it can place subviews over the anchored result.
void ZView::SetSize(int32_t width, int32_t height) {
  frame.right = frame.left + width;
  frame.bottom = frame.top + height;
  bounds.right = bounds.left + width;
  bounds.bottom = bounds.top + height;
  RecordMargins();
  boost::shared_ptr<ZMessage> resize(new ZMessage(ZRESIZE));
  resize->AddItem("ResizeRect", frame);
  BroadcastMessage(resize);
  Layout();
}

// Changes the numbers alone: unlike SetSize it records no margins, tells no subview and calls no
// Layout.
void ZView::SetWidth(int32_t width) {
  frame.right = frame.left + width;
  bounds.right = bounds.left + width;
}

void ZView::SetHeight(int32_t height) {
  frame.bottom = frame.top + height;
  bounds.bottom = bounds.top + height;
}

// Scrolls the content: with the origin at (0, 30) the window offset is 30 smaller in y, so what
// was drawn at y 30 now appears at the view's top edge.
void ZView::SetBoundsOrigin(int32_t x, int32_t y) {
  bounds = ZRect(x, y, x + bounds.Width(), y + bounds.Height());
  if (parent && window) HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZWINDOWOFFSETCHANGED)));
}

ZPoint ZView::GetBoundsOrigin() { return ZPoint(bounds.left, bounds.top); }

ZRect ZView::GetWindowRect() {
  return ZRect(windowOffset.x, windowOffset.y, windowOffset.x + frame.Width(), windowOffset.y + frame.Height());
}

void ZView::RecordMargins() {
  // Without anchors the margins stay as they are, and without a parent there is nothing to measure
  // against. In a parent 200 wide, a frame whose right edge is at 150 gets a right margin of 50.
  if (anchorMask == 0 || !parent) return;
  margins.left = frame.left;
  margins.top = frame.top;
  margins.right = parent->GetWidth() - frame.right;
  margins.bottom = parent->GetHeight() - frame.bottom;
}

// The parent's new frame: a right or bottom anchor keeps that margin, stretching the view when the
// opposite edge is anchored too and sliding it otherwise; SetSize then tells the subviews.
void ZView::FollowParent(const ZRect& parentFrame) {
  // For a frame from 20 to 150, a right margin of 50 and a parent now 300 wide, the right edge
  // goes to 250. Anchored left as well, the view grows to a width of 230; anchored right alone, it
  // keeps its 130 and moves to x 120.
  int32_t x = frame.left, y = frame.top, r = frame.right, b = frame.bottom;
  bool moved = false, sized = false;
  if (anchorMask & kAnchorRight) {
    r = parentFrame.Width() - margins.right;
    sized = true;
    if (!(anchorMask & kAnchorLeft)) {
      x = r - frame.Width();
      moved = true;
    }
  }
  if (anchorMask & kAnchorBottom) {
    b = parentFrame.Height() - margins.bottom;
    sized = true;
    if (!(anchorMask & kAnchorTop)) {
      y = b - frame.Height();
      moved = true;
    }
  }
  // Moved first, because SetSize measures from the frame's left-top corner and records the margins
  // there. Without a right or bottom anchor neither call is made, and the resize goes no further
  // down this branch.
  if (moved) MoveTo(ZPoint(x, y));
  if (sized) SetSize(r - x, b - y);
}

// --- Drawing state

void ZView::SetDrawingContext(boost::shared_ptr<ZDrawingContext> context) {
  // The subviews are served first, with the lock held over the whole recursion. The whole tree
  // shares one context.
  ZSemaphoreLocker guard(*childLock);
  for (auto& view : subviews) view->SetDrawingContext(context);
  drawingContext = context;
}

// Marks the descendants but not this view, and asks the window for nothing; the flags take effect
// at the next paint that reaches them.
void ZView::MarkSubviewsDirty() {
  for (auto& view : subviews) {
    view->needsRedraw = true;
    view->MarkSubviewsDirty();
  }
}

void ZView::Invalidate() {
  if (!window || !visible) return;
  // DrawTree calls Draw only for a dirty view, so invalidating the window area alone would not be
  // enough.
  needsRedraw = true;
  ZRect r = GetWindowRect();
  // Cut to the direct parent's rectangle, since nothing of a view shows outside it.
  if (parent) {
    const ZRect p = parent->GetWindowRect();
    r = ZRect(std::max(r.left, p.left), std::max(r.top, p.top), std::min(r.right, p.right), std::min(r.bottom, p.bottom));
  }
  window->InvalidateRect(r);
}

// The rectangle comes in the view's own coordinates and is shifted to the window's: with an offset
// of (10, 30), (0, 0, 5, 5) becomes (10, 30, 15, 35). The dirty flag stands for the whole view,
// however small the rectangle.
void ZView::InvalidateRect(ZRect r) {
  r.left += windowOffset.x;
  r.right += windowOffset.x;
  r.top += windowOffset.y;
  r.bottom += windowOffset.y;
  if (!window || !visible) return;
  needsRedraw = true;
  if (parent) {
    const ZRect p = parent->GetWindowRect();
    r = ZRect(std::max(r.left, p.left), std::max(r.top, p.top), std::min(r.right, p.right), std::min(r.bottom, p.bottom));
  }
  window->InvalidateRect(r);
}

void ZView::AddDrawHook(boost::shared_ptr<ZViewDrawHook> hook) {
  drawHooks.push_back(hook);
  Invalidate();
}

// Removes each entry that holds this hook, also one added twice. A hook that was not in the list
// causes no repaint.
void ZView::RemoveDrawHook(boost::shared_ptr<ZViewDrawHook> hook) {
  const size_t before = drawHooks.size();
  drawHooks.erase(std::remove(drawHooks.begin(), drawHooks.end(), hook), drawHooks.end());
  if (drawHooks.size() != before) Invalidate();
}

// The base class stores no rate; it only passes the call down, so a view that needs the rate has
// to override this.
void ZView::SetUpdateRate(float framesPerSecond) {
  for (auto& view : subviews) view->SetUpdateRate(framesPerSecond);
}

// --- Plain virtual operations

const char* ZView::GetClassName() { return "ZViewClass"; }
ZString ZView::GetClassNameString() { return ZString("ZViewClass"); }
void ZView::ElementChanged(ZElementId) {}
void ZView::AttachedToWindow() {}
void ZView::DetachedFromWindow() {}
void ZView::DocumentChanged() {}
void ZView::DocumentClosed() {}
void ZView::ElementAttached() {}
void ZView::Shown() {}
void ZView::Hidden() {}
// An override draws in bounds coordinates and gets the part to be painted. It runs only while the
// view is dirty, whereas DrawOverlay runs at each paint that reaches the view, after the subviews.
void ZView::Draw(const ZRect&) {}
void ZView::DrawOverlay(const ZRect&) {}
void ZView::MouseDoubleClick(ZPoint) {}
void ZView::MouseDown(ZPoint, uint32_t) {}
void ZView::MouseUp(ZPoint, uint32_t) {}
void ZView::MouseMoved(ZPoint, uint32_t) {}
void ZView::MouseEntered(ZPoint) {}
void ZView::MouseLeft() {}
void ZView::MouseWheel(ZPoint, uint32_t, uint16_t, int32_t) {}
void ZView::SpareViewHookA() {}
// False means "not mine": HandleTimerMessage then compares the timer with the tooltip's and passes
// the message to the subviews. True stops it here.
bool ZView::HandleTimer(EventLoopTimerRef) { return false; }
void ZView::Layout() {}
void ZView::PositionChanged() {}
void ZView::ChildResized() {}
void ZView::SpareViewHookB() {}
void ZView::Animate() {}
ZString ZView::GetShaderName() { return shaderName; }
// An override that returns true takes the press ahead of the normal search by position, see
// FindMouseDownTarget.
bool ZView::WantsMouseDownAt(ZPoint) { return false; }
ZString ZView::GetTooltipText(ZPoint, bool) { return tooltipText; }
ZRect ZView::GetBounds() { return bounds; }
// An override gives the area it covers completely, measured from its frame's left-top corner. The
// parent leaves that area out of its own painting; the empty shape here takes nothing away.
ZShape ZView::GetOpaqueShape() { return ZShape(); }
int32_t ZView::GetMinWidth() { return minWidth; }
int32_t ZView::GetMaxWidth() { return maxWidth; }
int32_t ZView::GetMinHeight() { return minHeight; }
int32_t ZView::GetMaxHeight() { return maxHeight; }
// The setters of the limits store the number only. No layout runs and no size changes until
// somebody asks for it.
void ZView::SetMinWidth(int32_t width) { minWidth = width; }
void ZView::SetMinHeight(int32_t height) { minHeight = height; }
void ZView::SetMaxWidth(int32_t width) { maxWidth = width; }
void ZView::SetMaxHeight(int32_t height) { maxHeight = height; }
int32_t ZView::GetFrameStyle() { return frameStyle; }
// Unlike ReadFrame, this does not turn drawBackground on, and no frame is painted while that flag
// is off. None of the frame setters invalidates.
void ZView::SetFrameStyle(int32_t style) { frameStyle = style; }
void ZView::SetFrameRadius(int32_t radius) { frameRadius = radius; }
void ZView::SetFrameWidth(int32_t width) { frameWidth = width; }
void ZView::SetFrameStrokeColor(ZColor color) { frameStrokeColor = color; }
void ZView::SetFrameFillColor(ZColor color) { frameFillColor = color; }
int32_t ZView::GetFrameRadius() { return frameRadius; }
int32_t ZView::GetFrameWidth() { return frameWidth; }
ZColor ZView::GetFrameStrokeColor() { return frameStrokeColor; }
ZColor ZView::GetFrameFillColor() { return frameFillColor; }
float ZView::GetHorizontalScale() { return horizontalScale; }
float ZView::GetVerticalScale() { return verticalScale; }
void ZView::SetAlign(int32_t value) { align = value; }
bool ZView::HasTooltip() { return hasTooltip; }

// Changes this view alone; to scale a whole subtree, send ZSCALEHORIZONTAL, whose handler also
// passes the message to the subviews.
void ZView::SetHorizontalScale(float scale) {
  horizontalScale = scale;
  Invalidate();
}

void ZView::SetVerticalScale(float scale) {
  verticalScale = scale;
  Invalidate();
}

// The handler decides for each message how far it travels: some go straight down, some act here
// first, ZCHILDRESIZED climbs to the parent, and a message without a case is dropped here, not
// passed on.
void ZView::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZPREFSCHANGED:
    case ZSAMPLERATECHANGED:
    case ZQTEVENT:
    case ZENABLE:
    case ZDISABLE:
    case ZRELEASEMOVIE:
      BroadcastMessage(message);
      break;
    case ZATTACHED:
      Attach(message);
      break;
    case ZDETACHED:
      Detach(message);
      break;
    case ZDOCUMENTCHANGED:
      // Bound here before the message goes down, so a subview that asks its parent for the
      // document finds the new one.
      BindDocument(message->Require<boost::shared_ptr<ZDocument>>("NewDocument", "Couldn't find NewDocument in msg"));
      BroadcastMessage(message);
      break;
    case ZDOCUMENTNEW:
      BindDocument(message->Require<boost::shared_ptr<ZDocument>>("Document", "Couldn't find Document in Message"));
      BroadcastMessage(message);
      break;
    case ZDOCUMENTCLOSED:
      CloseDocument(message);
      break;
    case ZELEMENTCHANGED:
    case ZATTACHEDTOELEMENT:
      // Not passed on: an element's message concerns the view that observes it.
      ElementChanged(message->Require<ZElementId>("elementid", "Couldn't find elementid in Message"));
      break;
    case ZHIDE:
      Hide();
      break;
    case ZSHOW:
      Show();
      break;
    case ZMOUSEDOWN:
    case ZMOUSEUP:
    case ZMOUSEDOUBLECLICK:
    case ZMOUSEMOVED:
    case ZMOUSEWHEEL:
      RouteMouse(message);
      break;
    case ZMOUSEENTERED:
      MouseEntered(message->Require<ZPoint>("EnteredPoint", "Couldn't find EnteredPoint in Message"));
      if (window) window->SetMouseView(this);
      break;
    case ZMOUSELEFT:
      MouseLeftMessage();
      break;
    case ZRESIZE:
      // Not broadcast as it came, because the subviews need this view's size and not the
      // grandparent's. SetSize sends them a new ZRESIZE with this frame when the view really
      // follows.
      FollowParent(message->Require<ZRect>("ResizeRect", "Couldn't find ResizeRect in Message"));
      break;
    case ZCHILDRESIZED:
      ChildResized();
      if (parent) parent->HandleZMessage(message);
      break;
    case ZWINDOWOFFSETCHANGED:
      // This view first, then the subviews, since each of them adds its position to its parent's
      // stored offset.
      UpdateWindowOffset();
      BroadcastMessage(message);
      break;
    case ZSCALEHORIZONTAL:
      SetHorizontalScale(message->Require<float>("Scale", "Couldn't find Scale in Message"));
      BroadcastMessage(message);
      break;
    case ZSCALEVERTICAL:
      SetVerticalScale(message->Require<float>("Scale", "Couldn't find Scale in Message"));
      BroadcastMessage(message);
      break;
    case ZTIMER:
      HandleTimerMessage(message);
      break;
    default:
      break;
  }
}

// --- Window

void ZView::Attach(boost::shared_ptr<ZMessage> message) {
  window = message->Require<ZWindow*>("AttachedWindow", "Couldn't find Window in Message");
  if (!window) return;
  if (IsNavigable()) window->AddNavigableView(this);
  // A filling view takes the parent's size less its margins: with margins of 0 in a parent of 400
  // by 300 it becomes 400 by 300. The plain setters are enough here, because the subviews are
  // attached afterwards and then find the new size.
  if (fill && parent) {
    const int32_t width = parent->GetWidth() - margins.right - margins.left;
    const int32_t height = parent->GetHeight() - margins.bottom - margins.top;
    SetWidth(width);
    SetHeight(height);
  }
  RecordMargins();
  if (animated) window->AddAnimatedView(this);
  // Before the broadcast, as the subviews build their offsets on this one. AttachedToWindow comes
  // last and can count on the subviews having been attached.
  UpdateWindowOffset();
  BroadcastMessage(message);
  AttachedToWindow();
}

// The subviews leave first, and DetachedFromWindow still has the window pointer. It is cleared at
// the very end, because stopping the timer and leaving the window both need it.
void ZView::Detach(boost::shared_ptr<ZMessage> message) {
  if (animated && window) window->RemoveAnimatedView(this);
  BroadcastMessage(message);
  DetachedFromWindow();
  if (window) {
    StopTooltipTimer();
    LeaveWindow();
  }
  window = nullptr;
}

void ZView::LeaveWindow() { window->ForgetView(this); }

// Can be called with no timer running. The reference is cleared in any case, so the same timer is
// not stopped twice.
void ZView::StopTooltipTimer() {
  if (window && tooltipTimer) window->StopTimer(tooltipTimer);
  tooltipTimer = nullptr;
}

// --- Document and element

// A name the new document lacks keeps the element held before, no longer observed.
void ZView::BindDocument(const boost::shared_ptr<ZDocument>& newDocument) {
  documentBinding = ZElementBinding(newDocument, this);
  // Observing ends before the new element is set, so changes in the old document's element no
  // longer reach a view that has moved on. DocumentChanged runs even when the name was not found.
  DetachFromElement();
  if (boost::shared_ptr<ZElement> found = element.Find(newDocument.get())) SetElement(found);
  DocumentChanged();
}

// DocumentClosed still finds the document; the view lets go of it afterwards.
void ZView::CloseDocument(boost::shared_ptr<ZMessage> message) {
  // The element is let go of first, the hook runs while the document can still be reached, and the
  // subviews hear of the closing after this view has released it.
  DetachFromElement();
  DocumentClosed();
  documentBinding.Release();
  BroadcastMessage(message);
}

// The caller gets no share in the ownership. The pointer is good while something holds the
// document, such as this view's binding; keep GetSharedDocument's result to use it longer.
ZDocument* ZView::GetDocument() const { return GetSharedDocument().get(); }

boost::shared_ptr<ZDocument> ZView::GetSharedDocument() const {
  // The unchecked cast relies on BindDocument being what fills this binding, and it passes
  // documents only.
  return boost::static_pointer_cast<ZDocument>(documentBinding.GetElement());
}

std::string ZView::GetTargetName() const {
  return element.GetName().IsNull() ? std::string() : element.GetName().ToStdString();
}

// The hook runs before observing starts, so it can set the view up from the element first. An
// animated view is not made an observer here, and a later SetAnimated does not change that.
void ZView::SetElement(boost::shared_ptr<ZElement> newElement) {
  element.Set(newElement, nullptr);
  ElementAttached();
  if (!animated) element.Observe(this);
}

boost::shared_ptr<ZElement> ZView::GetElement() { return element.GetShared(); }

void ZView::ObserveElement(const boost::shared_ptr<ZElement>& extra) {
  if (extra) observedElements.emplace_back(extra, this);
}

// Drops the caller's own pointer as well, which is why the reset comes last: the comparisons above
// still need it. If it is the main element, the view stops observing it but goes on holding it.
void ZView::ReleaseElement(boost::shared_ptr<ZElement>& other) {
  if (!other) return;
  if (element.Get() == other.get()) element.StopObserving();
  observedElements.erase(std::remove_if(observedElements.begin(), observedElements.end(),
                                        [&](const ZElementBinding& binding) { return binding.GetElement() == other; }),
                         observedElements.end());  // each binding lets its element go as it is erased
  other.reset();
}

// Ends the notifications but keeps the element, so GetElement still returns it.
void ZView::DetachFromElement() { element.StopObserving(); }

// --- Mouse

void ZView::RouteMouse(boost::shared_ptr<ZMessage> message) {
  // The takers are tried in a fixed order: a tracking view for moves, a view that claims the
  // press, the topmost subview under the point, and last this view itself. Each level repeats this
  // with the point in its own coordinates.
  const int what = message->what;
  if (what == ZMOUSEDOWN || what == ZMOUSEDOUBLECLICK) HMHideTag();
  const PointItem pointItem = PointItemOf(what);
  ZPoint point = message->Require<ZPoint>(pointItem.name, pointItem.missingText);
  const uint32_t modifiers = RequireMouseMods(*message);
  uint16_t axis = 0;
  int32_t delta = 0;
  if (what == ZMOUSEWHEEL) {
    axis = message->Require<uint16_t>("WheelAxis", "Couldn't find WheelAxis in Message");
    delta = message->Require<int32_t>("WheelDelta", "Couldn't find WheelDelta in Message");
  }
  if (what == ZMOUSEMOVED) {
    lastMousePoint = point;
    // Every move starts the delay again, so the tooltip appears once the pointer has rested for
    // tooltipDelay. The stored point is what GetTooltipText receives then.
    RestartTooltipTimer(point);
    // While tracking, moves stay with this view even when the pointer is over one of its subviews.
    if (tracking) {
      MouseMoved(point, modifiers);
      return;
    }
  }
  if (what == ZMOUSEDOWN) {
    if (ZView* target = FindMouseDownTarget(point)) {
      target->MouseDown(Less(point, target->GetWindowOffset()), modifiers);
      return;
    }
  }
  boost::shared_ptr<ZView> child;
  if (FindChildAt(child, point)) {
    // A new message is built because the point differs at each level. Only the items copied here
    // reach the child, so a new kind of mouse item has to be added in this place too.
    boost::shared_ptr<ZMessage> routed(new ZMessage(what));
    routed->AddItem(pointItem.name, Less(point, child->GetPosition()));
    AddMouseMods(*routed, modifiers);
    if (what == ZMOUSEWHEEL) {
      routed->AddItem("WheelAxis", axis);
      routed->AddItem("WheelDelta", delta);
    }
    child->HandleZMessage(routed);
    return;
  }
  switch (what) {
    case ZMOUSEDOWN: MouseDown(point, modifiers); break;
    case ZMOUSEUP: MouseUp(point, modifiers); break;
    case ZMOUSEDOUBLECLICK: MouseDoubleClick(point); break;
    case ZMOUSEWHEEL: MouseWheel(point, modifiers, axis, delta); break;
    default: break;  // an untracked move that no child takes goes nowhere
  }
}

void ZView::MouseLeftMessage() {
  if (HasTooltip()) {
    StopTooltipTimer();
    HMHideTag();
  }
  MouseLeft();
}

// Searched from the end, because later subviews are painted over earlier ones and the topmost
// should get the mouse. On a miss the output may hold the last view tested, so go by the result
// alone.
bool ZView::FindChildAt(boost::shared_ptr<ZView>& child, ZPoint point) {
  ZSemaphoreLocker guard(*childLock);
  for (size_t i = subviews.size(); i-- > 0;) {
    child = subviews[i];
    if (child->visible && child->frame.Contains(point)) return true;
  }
  return false;
}

// Finds the deepest view: it notes itself, then lets the first visible subview under the point
// replace it. If that subview's bounds do not contain the point, this view stays the answer.
bool ZView::FindViewAt(ZView*& found, ZPoint point) {
  if (!bounds.Contains(point)) return false;
  found = this;
  ZSemaphoreLocker guard(*childLock);
  for (auto& view : subviews) {
    if (view->visible && view->frame.Contains(point)) {
      view->FindViewAt(found, Less(point, view->GetPosition()));
      break;
    }
  }
  return true;
}

// Asks this view first, then its subviews depth first, and the first claim wins. Neither
// visibility nor the frame is tested here, so an override of WantsMouseDownAt has to check for
// itself that the point concerns it.
ZView* ZView::FindMouseDownTarget(ZPoint point) {
  if (WantsMouseDownAt(point)) return this;
  for (auto& view : subviews)
    if (ZView* target = view->FindMouseDownTarget(Less(point, view->GetPosition()))) return target;
  return nullptr;
}

// The flag is kept even without a window, and RouteMouse goes by it; the window is told only when
// there is one.
void ZView::SetMouseTracking(bool on, bool capture) {
  tracking = on;
  if (window) window->SetTrackingView(on, this, capture);
}

void ZView::SetCursor(int cursorId) {
  if (window) window->SetCursor(cursorId);
}

void ZView::SetFocus(bool take) {
  // Passing false does nothing. A view loses the focus when another takes it, not through this
  // call.
  if (window && take) window->SetFocusView(this);
}

bool ZView::IsFocused() { return window && window->GetFocusView() == this; }

void ZView::RedrawNow() {
  if (!window) return;
  Invalidate();
  window->SendDrawContentEvent();
}

// --- Timers and tooltips

void ZView::HandleTimerMessage(boost::shared_ptr<ZMessage> message) {
  EventLoopTimerRef timer = message->Require<EventLoopTimerRef>("TimerID", "Couldn't find Timer in Message");
  // A subclass gets the timer first and can end the matter. Otherwise the message goes on to the
  // subviews, also after this view's own tooltip was shown.
  if (HandleTimer(timer)) return;
  if (timer && timer == tooltipTimer) {
    // Cleared before the tag is shown, so one rest of the pointer gives one tooltip; the next
    // mouse move starts a new timer.
    StopTooltipTimer();
    ShowTooltip(GetBounds(), GetTooltipText(lastMousePoint, false), ZString(""));
  }
  BroadcastMessage(message);
}

void ZView::RestartTooltipTimer(ZPoint) {
  StopTooltipTimer();
  if (HasTooltip() && window) tooltipTimer = window->StartTimer(tooltipDelay);
}

void ZView::ShowTooltip(ZRect rect, ZString text, ZString extra) {
  // The Help Manager wants global coordinates, so the window offset and the window's global origin
  // are both added. With an offset of (10, 30) and an origin of (200, 100), the rectangle (0, 0,
  // 80, 20) becomes (210, 130, 290, 150).
  ZPoint shift = windowOffset;
  if (window) shift += window->GetGlobalOrigin();
  HMHelpContentRec content = {};
  content.version = kMacHelpVersion;
  ZRect(rect.left + shift.x, rect.top + shift.y, rect.right + shift.x, rect.bottom + shift.y).ToQDRect(content.absHotRect);
  content.tagSide = kHMOutsideBottomCenterAligned;
  content.content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
  // The record holds bare string references. The text arguments are held by value and so live
  // until HMDisplayTag has returned.
  content.content[kHMMinimumContentIndex].u.tagCFString = text.GetCFString();
  if (extra.Length() > 0) {
    content.content[kHMMaximumContentIndex].contentType = kHMCFStringContent;
    content.content[kHMMaximumContentIndex].u.tagCFString = extra.GetCFString();
  } else {
    content.content[kHMMaximumContentIndex].contentType = kHMNoContent;
  }
  HMDisplayTag(&content);
}

// --- The tree

void ZView::DrawTree(const ZRect& update) {
  // The update rectangle is in the parent's coordinates, like the frame. A hidden view returns
  // here, and its subviews are left out with it.
  if (!visible || IsNull(update) || IsNull(frame) || !Touches(update, frame)) return;
  boost::shared_ptr<ZDrawingContext> context = drawingContext;  // held for the whole pass
  if (!context) return;

  // The common part is shifted from the parent's coordinates to the bounds. For an update of (0,
  // 0, 100, 100), a frame of (20, 30, 80, 90) and bounds of (0, 15, 60, 75) the shift is (-20,
  // -15) and the clip (0, 15, 60, 75).
  const ZRect clip =
      Intersection(Moved(Intersection(update, frame), bounds.left - frame.left, bounds.top - frame.top), bounds);
  ZShape region = clip.Width() > 0 && clip.Height() > 0 ? ZShape(clip) : ZShape();
  // What opaque subviews cover need not be painted underneath. If they cover the whole clip, this
  // view draws nothing itself and stays dirty.
  if (parent) SubtractOpaqueSubviews(region);

  // Both saves are restored when the scope ends, also when a view's drawing raises, so the
  // caller's transform and clip survive the failure.
  ZDrawingContext::SavedState outer(context.get());
  // Done once, at the root; the subviews inherit the flipped origin through the saved states.
  if (!parent) context->FlipOrigin();
  // After this, the view's bounds origin falls on the frame's left-top corner, so everything below
  // draws in bounds coordinates.
  context->Translate(ZPoint(frame.left - bounds.left, frame.top - bounds.top));
  {
    ZDrawingContext::SavedState clipped(context.get());
    context->ClipToRect(clip);
    if (!region.IsEmpty()) {
      // The box around the remaining region, so it can include places an opaque subview covers;
      // that subview paints over them later.
      const ZRect dirty = region.GetBounds();
      if (drawBackground) DrawBackground(dirty);
      if (needsRedraw) {
        Draw(dirty);
        // Cleared after Draw returns, so a view whose drawing raised stays dirty and is drawn
        // again at the next paint.
        needsRedraw = false;
      }
    }
    // Subviews paint even where this view had nothing left to paint. A copy: a view's drawing may
    // change the list.
    const std::vector<boost::shared_ptr<ZView>> children = subviews;
    for (auto& view : children) view->DrawTree(clip);
  }
  // The inner state has been restored, so hooks and the overlay are not held to this view's clip,
  // only to what the caller set. The list is copied because a hook may remove itself while it
  // draws.
  const std::vector<boost::shared_ptr<ZViewDrawHook>> hooks = drawHooks;
  for (auto& hook : hooks) hook->Draw(*this, clip);
  DrawOverlay(clip);
}

void ZView::DrawFromMessage(boost::shared_ptr<ZMessage> message) { DrawTree(message->Require<ZRect>("DrawRect", "Couldn't find DrawRect in Message")); }

void ZView::SubtractOpaqueSubviews(ZShape& region) {
  for (auto& view : subviews) {
    // The shape is measured from the subview's corner, so it is moved by the frame's position into
    // this view's coordinates.
    ZShape opaque = view->GetOpaqueShape();
    opaque.Offset(view->frame.left, view->frame.top);
    region.Subtract(opaque);
  }
}

// --- Background and frame

void ZView::DrawBackground(const ZRect& rect) {
  if (shaderName.Length() > 0 && !backgroundBitmap) {
    const int32_t w = frame.Width(), h = frame.Height();
    // Kept before the function is looked up: an unknown name raises once, and later paints copy
    // the bitmap as it is instead of asking again.
    backgroundBitmap.reset(new ZBitmap(w, h, drawingContext, true, false));
    boost::shared_ptr<ZShadingFunction> function = ZShadingFunction::CreateByName(shaderName);
    // The gradient runs from the left edge to the right at half height: for 200 by 50, from (0,
    // 25) to (200, 25).
    ZShader shader(ZPoint(0, h / 2), ZPoint(w, h / 2), function);
    backgroundBitmap->DrawShading(shader);
  }
  if (backgroundBitmap) {
    DrawBackgroundBitmap();
    // A bitmap is the whole background: only the outline style is drawn over it.
    if (frameStyle != kFrameOutline) return;
  }
  DrawFrame(rect);
}

// A bitmap without pixels (a picture found nowhere) has nothing to draw in any style; the tile
// counts also divide by its size.
void ZView::DrawBackgroundBitmap() {
  ZBitmap* bitmap = backgroundBitmap.get();
  const int32_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
  if (bw <= 0 || bh <= 0) return;
  const ZRect source(0, 0, bw, bh);
  ZDrawingContext& context = *drawingContext;
  switch (backgroundStyle) {
    case kBackgroundOrigin:
      // When the view itself is clean, its picture is still in place. Only the parts under dirty
      // subviews without a background of their own are restored, because those draw straight onto
      // it.
      if (needsRedraw)
        context.DrawBitmap(*bitmap, ZPoint(0, 0), 1.0f);
      else
        DrawBackgroundUnderDirtySubviews(this, this, 0, 0, bitmap);
      break;
    case kBackgroundCenter: {
      // Bounds 200 wide and a bitmap of 50 give x 75. A bitmap of 300 gives -50, so it overhangs
      // both sides equally and the clip cuts it.
      const int32_t x = bounds.Width() / 2 - bw / 2, y = bounds.Height() / 2 - bh / 2;
      context.DrawBitmapPart(*bitmap, source, ZRect(x, y, x + bw, y + bh), 1.0f);
      break;
    }
    case kBackgroundStretch:
      context.DrawBitmapPart(*bitmap, source, bounds, 1.0f);
      break;
    case kBackgroundStretchWidth:
      context.DrawBitmapPart(*bitmap, source, ZRect(0, 0, bounds.Width(), bh), 1.0f);
      break;
    case kBackgroundStretchHeight:
      context.DrawBitmapPart(*bitmap, source, ZRect(0, 0, bw, bounds.Height()), 1.0f);
      break;
    case kBackgroundTile:
      // The count includes the last index to cover a remainder: 250 by tiles of 100 gives indexes
      // 0 to 2. With an exact fit one extra row and column fall outside, where the clip removes
      // them.
      for (int32_t j = 0; j <= frame.Height() / bh; ++j)
        for (int32_t i = 0; i <= frame.Width() / bw; ++i)
          context.DrawBitmapPart(*bitmap, source, ZRect(i * bw, j * bh, i * bw + bw, j * bh + bh), 1.0f);
      break;
    default:
      break;
  }
}

void ZView::OutlineBounds() {
  drawingContext->BeginPath();
  drawingContext->MoveTo(ZPoint(bounds.left, bounds.top));
  drawingContext->LineTo(ZPoint(bounds.left, bounds.top), ZPoint(bounds.right, bounds.top));
  drawingContext->LineTo(ZPoint(bounds.right, bounds.top), ZPoint(bounds.right, bounds.bottom));
  drawingContext->LineTo(ZPoint(bounds.right, bounds.bottom), ZPoint(bounds.left, bounds.bottom));
  drawingContext->LineTo(ZPoint(bounds.left, bounds.bottom), ZPoint(bounds.left, bounds.top));
}

// Four quarter arcs inside the bounds inset by half the frame width; the radius shrinks to half
// the inner height, then to half the inner width, when the corners would overlap.
void ZView::RoundedOutline() {
  // A stroke lies half on each side of its path, so the inset keeps the whole line inside the
  // bounds. The division drops the remainder: a width of 1 gives no inset, a width of 4 gives 2.
  const int32_t hw = frameWidth / 2;
  const ZRect inset(bounds.left + hw, bounds.top + hw, bounds.right - hw, bounds.bottom - hw);
  const int32_t innerWidth = bounds.Width() - 2 * hw, innerHeight = bounds.Height() - 2 * hw;
  int32_t r = frameRadius;
  // Bounds of 100 by 20, a frame width of 2 and a radius of 12 leave 98 by 18 inside; 24 is more
  // than 18, so the radius becomes 9, which the width of 98 allows.
  if (2 * r > innerHeight) r = innerHeight / 2;
  if (innerWidth < 2 * r) r = innerWidth / 2;
  drawingContext->BeginPath();
  // Clockwise from the left-top corner. With y growing downwards, 180 degrees points left and 270
  // up, so each arc starts where the edge before it ends.
  drawingContext->AddArc(ZPoint(inset.left + r, inset.top + r), r, 180, 90);
  drawingContext->AddArc(ZPoint(inset.right - r, inset.top + r), r, 270, 90);
  drawingContext->AddArc(ZPoint(inset.right - r, inset.bottom - r), r, 0, 90);
  drawingContext->AddArc(ZPoint(inset.left + r, inset.bottom - r), r, 90, 90);
  drawingContext->ClosePath();
}

void ZView::DrawFrame(const ZRect& rect) {
  const ZColor pen = penColor, brush = brushColor;
  switch (frameStyle) {
    case kFrameOff:
      // FillRect takes its colour from the brush, so the background colour is lent to it and the
      // brush put back for the Draw that follows.
      brushColor = backgroundColor;
      FillRect(rect);
      brushColor = brush;
      break;
    case kFrameRect:
      OutlineBounds();
      brushColor = frameFillColor;
      FillPath();
      // The outline is built anew for the stroke, so it does not depend on what the fill leaves of
      // the path. Stroking after filling keeps the line on top.
      OutlineBounds();
      penWidth = frameWidth;
      penColor = frameStrokeColor;
      StrokePath();
      // Starts an empty path, so that later drawing does not pick up the outline.
      drawingContext->BeginPath();
      break;
    case kFrameRounded:
      // Smoothing is on just for the curves and is switched off again at the end of this case.
      drawingContext->SetAntialias(true);
      RoundedOutline();
      brushColor = frameFillColor;
      FillPath();
      RoundedOutline();
      penWidth = frameWidth;
      penColor = frameStrokeColor;
      StrokePath();
      drawingContext->BeginPath();
      drawingContext->SetAntialias(false);
      break;
    case kFrameDebug:
      OutlineBounds();
      penWidth = 1;
      penColor = kDebugRed;
      StrokePath();
      drawingContext->BeginPath();
      break;
    case kFrameOutline:
      OutlineBounds();
      penWidth = frameWidth;
      penColor = frameStrokeColor;
      StrokePath();
      drawingContext->BeginPath();
      penColor = pen;
      break;
    default:
      break;
  }
}

void ZView::DrawBackgroundUnderDirtySubviews(ZView* painter, ZView* view, int32_t dx, int32_t dy, ZBitmap* bitmap) {
  for (auto& child : view->subviews) {
    // Such a child relies on the painter's picture behind it. Its whole rectangle is restored, so
    // the walk need not go deeper there; otherwise it goes down with the child's position added to
    // the offsets.
    if (child->needsRedraw && child->visible && !child->drawBackground) {
      ZDrawingContext& context = *painter->drawingContext;
      // Saved for each child, because clips narrow one another: without the restore, the second
      // child would be clipped to the first one's rectangle as well.
      ZDrawingContext::SavedState saved(&context);
      context.ClipToRect(Moved(child->frame, dx, dy));
      // Drawn at the painter's origin and not the child's, so the restored piece lines up with the
      // picture around it.
      context.DrawBitmap(*bitmap, 0, 0, 1.0f);
    } else {
      DrawBackgroundUnderDirtySubviews(painter, child.get(), dx + child->frame.left, dy + child->frame.top, bitmap);
    }
  }
}

void ZView::SetAnimated(bool on) {
  // The window hears only of a real change, so the view is not added twice. Without a window the
  // flag alone is kept, and Attach registers the view later.
  if (window && on != animated) {
    if (on)
      window->AddAnimatedView(this);
    else
      window->RemoveAnimatedView(this);
  }
  animated = on;
}

// --- Drawing operations

void ZView::ApplyPen() {
  // The context is shared by the whole tree and holds whatever the last user set, so the pen is
  // applied again before each operation that uses it.
  drawingContext->SetForeColor(penColor);
  drawingContext->SetLineWidth(penWidth);
}

void ZView::ApplyBrush() { drawingContext->SetFillColor(brushColor); }

// Gives 0 without a drawing context, which is the case before the view joins a tree that has one.
// A caller that measures early has to measure again once attached.
int32_t ZView::MeasureTextWidth(const ZString& text) {
  boost::shared_ptr<ZDrawingContext> context = drawingContext;
  if (!context) return 0;
  context->SetFont(font);
  return context->GetTextWidth(text);
}

int32_t ZView::MeasureTextHeight(const ZString& text) {
  boost::shared_ptr<ZDrawingContext> context = drawingContext;
  if (!context) return 0;
  context->SetFont(font);
  return context->GetTextHeight(text);
}

void ZView::DrawText(const ZString& text, const ZRect& rect, bool unused, int32_t alignment, bool wrap) {
  // Unlike the measuring methods, this and the drawing operations below need a context and do not
  // test for one; call them from Draw or a similar place.
  drawingContext->SetFont(font);
  ApplyPen();
  drawingContext->DrawText(text, rect, unused, alignment, wrap);
}

void ZView::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ApplyPen();
  drawingContext->DrawLine(x1, y1, x2, y2);
}

void ZView::DrawLine(ZPoint a, ZPoint b) {
  ApplyPen();
  drawingContext->DrawLine(a, b);
}

void ZView::FrameRect(const ZRect& rect) {
  ApplyPen();
  drawingContext->FrameRect(rect);
}

void ZView::FillRect(const ZRect& rect) {
  ApplyBrush();
  drawingContext->FillRect(rect);
}

void ZView::InvertRect(const ZRect& rect) { drawingContext->InvertRect(rect); }

// The bitmap is dereferenced, so it must not be null. The shared pointer form below ends up in the
// same place and has the same rule.
void ZView::DrawBitmap(ZBitmap* bitmap, int32_t x, int32_t y) { drawingContext->DrawBitmap(*bitmap, x, y, 1.0f); }

void ZView::DrawBitmapAtPoint(ZBitmap* bitmap, ZPoint point) { drawingContext->DrawBitmap(*bitmap, point, 1.0f); }

void ZView::DrawBitmapAtPoint(const boost::shared_ptr<ZBitmap>& bitmap, ZPoint point) {
  DrawBitmapAtPoint(bitmap.get(), point);
}

// The source is in the bitmap's pixels and the destination in the view's coordinates; different
// sizes scale the picture.
void ZView::DrawBitmapRect(ZBitmap* bitmap, const ZRect& source, const ZRect& destination) {
  drawingContext->DrawBitmapPart(*bitmap, source, destination, 1.0f);
}

void ZView::BeginPath() { drawingContext->BeginPath(); }
void ZView::PathMoveTo(ZPoint point) { drawingContext->MoveTo(point); }
// Takes both ends of the segment, so the caller repeats the point where the last one ended.
void ZView::PathLineTo(ZPoint from, ZPoint to) { drawingContext->LineTo(from, to); }
void ZView::AddPath(const ZPath& path) { drawingContext->AddPath(path); }

void ZView::AddArc(ZPoint centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees) {
  drawingContext->AddArc(centre, radius, startDegrees, sweepDegrees);
}

void ZView::ClosePath() { drawingContext->ClosePath(); }

// The pen counts at this moment, not while the path was being built, so its colour and width may
// still be changed after the last segment.
void ZView::StrokePath() {
  ApplyPen();
  drawingContext->StrokePath();
}

void ZView::FillPath() {
  ApplyBrush();
  drawingContext->FillPath();
}

// A shift or rotation made in Draw stays in force for the subviews painted after it, until
// DrawTree restores the saved state. To keep it to this view's own drawing, save and restore
// around it.
void ZView::Translate(ZPoint by) { drawingContext->Translate(by); }
void ZView::RotateAbout(ZPoint centre, float degrees) { drawingContext->RotateAbout(centre, degrees); }
void ZView::SetAntialias(bool on) { drawingContext->SetAntialias(on); }
void ZView::SetLineCap(bool round, bool roundToo) { drawingContext->SetLineCap(round, roundToo); }
void ZView::SetTextTruncation(bool truncate) { drawingContext->SetTruncateText(truncate); }
void ZView::SetContextFlag(bool flag) { drawingContext->SetContextFlag(flag); }

}  // namespace tarvo
