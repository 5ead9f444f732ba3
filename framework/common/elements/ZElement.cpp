/*
 * Keeps one typed value per element and tells observers about changes through their loopers.
 * Scalar value setters check the type, store into a relaxed atomic and, unless silent, set the
 * deferred mark; a later FlushDeferredChanges walks the tree, clears the mark of each marked leaf
 * and posts "ZELEMENTCHANGED". Changes of lists and announced bounds post "ZELEMENTUPDATED" at
 * once. Groups own their children through shared pointers, while `parent` and `lookupRoot` are
 * plain pointers that the destructor clears in children that outlive it. Selecting a discrete
 * value may also write float elements found below the lookup root.
 */
#include "ZElement.h"

#include <algorithm>
#include <cmath>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZLooper.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Indexed by the enumerator's value, so the order must match ZElementType: kTypeNames[3] is
// "ZFLOAT". A type added at the end needs an entry here and a new upper bound in TypeName.
const char* const kTypeNames[] = {"ZGROUP", "ZMESSAGE", "ZDISCRETE", "ZFLOAT", "ZPOS", "ZBUFFER", "ZRANGE"};

// Indexed by ZElementUnits in the same way: kUnitsNames[8] is "Decibels".
const char* const kUnitsNames[] = {"Generic", "Percent", "Seconds", "SampleFrames", "Phase",       "Rate",
                                   "Hertz",   "Cents",   "Decibels", "LinearGain",  "Milliseconds"};

// Relaxed order keeps each single load and store whole but orders nothing between fields, so a
// reader on another thread may briefly see a new minimum beside the old maximum.
const std::memory_order kRelaxed = std::memory_order_relaxed;

}  // namespace

ZElement::ZElement(const char* name, ZElementType type, ZLooper* looper, unsigned bufferLength)
    : ZHandler(name, looper), type(type) {
  // Every scalar gets a value whatever the type, because NotifyListChanged reads the discrete
  // index and default of any element, a group included.
  InitialiseDefaults();
  // For other types the buffer stays null; the buffer methods check the type before they touch it.
  if (type == ZBUFFER) buffer.reset(new ZBuffer(bufferLength, "ElementBuffer"));
}

void ZElement::InitialiseDefaults() {
  archivable = true;
  archiveList = false;
  exposed = false;
  lookupRoot = nullptr;
  parent = nullptr;
  int32value.store(0, kRelaxed);
  int32default.store(0, kRelaxed);
  floatvalue.store(0.0f, kRelaxed);
  floatdefault.store(0.0f, kRelaxed);
  min.store(-1.0f, kRelaxed);
  max.store(1.0f, kRelaxed);
  int64value.store(0, kRelaxed);
  buffermin.store(-1.0f, kRelaxed);
  buffermax.store(1.0f, kRelaxed);
  units = kUnitGeneric;
  deferredChange.store(false, kRelaxed);
}

ZElement::~ZElement() {
  // Queued notices carry this element's address; a receiver would turn it back into a pointer to
  // an element that no longer exists. Observers usually share one looper, so each is asked once.
  std::vector<ZLooper*> loopers;
  if (ZLooper* own = GetLooper()) loopers.push_back(own);
  for (ZHandler* observer : observers) {
    ZLooper* looper = observer ? observer->GetLooper() : nullptr;
    if (looper && std::find(loopers.begin(), loopers.end(), looper) == loopers.end()) loopers.push_back(looper);
  }
  for (ZLooper* looper : loopers) looper->DropElementMessages(ToElementId(this));

  // A child held elsewhere outlives this group and leaves its tree: it must keep no pointer to
  // the group or to the tree's root.
  for (const boost::shared_ptr<ZElement>& child : children) {
    if (!child || child->parent != this) continue;
    child->parent = nullptr;
    // SetLookupRoot recurses, so the whole subtree below the surviving child loses the root, not
    // just the child.
    child->SetLookupRoot(nullptr);
  }
}

const char* ZElement::TypeName(ZElementType type) {
  // The bounds test comes before the array access, so a number cast to the enum from outside its
  // range gives null instead of reading past the table.
  return type >= ZGROUP && type <= ZRANGE ? kTypeNames[type] : nullptr;
}

const char* ZElement::UnitsName(ZElementUnits units) {
  return units >= kUnitGeneric && units <= kUnitMilliseconds ? kUnitsNames[units] : nullptr;
}

const char* ZElement::GetClassName() { return "ZElementClass"; }

void ZElement::HandleZMessage(boost::shared_ptr<ZMessage>) {}

void ZElement::RequireType(ZElementType needed, const char* message) const {
  // The typed public methods call this first, so a mismatch throws before anything is stored or
  // posted.
  if (type != needed) ZTHROW(-1, message);
}

// --- labels and units ---

ZString ZElement::GetLabel(int key) const {
  auto it = labels.find(key);
  return it != labels.end() ? it->second : ZString(GetName());
}

ZString ZElement::GetLabelForLength(int maxLength) const {
  ZString result(GetName());
  // The map iterates in ascending key order. With labels "Frequency", "Freq" and "Frq", a limit of
  // 4 gives "Freq"; a limit of 2 fits none and gives "Frq", so the result can be longer than
  // `maxLength`.
  for (const auto& label : labels) {
    result = label.second;
    if (result.Length() <= maxLength) return result;
  }
  return result;
}

void ZElement::SetLabel(const ZString& text, int key) { labels[key] = text; }

void ZElement::ClearLabels() { labels.clear(); }

ZElementUnits ZElement::GetUnits() const { return units; }

bool ZElement::HasDeferredChange() const { return deferredChange.load(kRelaxed); }

void ZElement::ClearDeferredChange() { deferredChange.store(false, kRelaxed); }

// --- message value ---

boost::shared_ptr<ZMessage> ZElement::GetValue() const { ZTHROW(-1, "This element doesn't have GetValue()"); }

void ZElement::SetValue(boost::shared_ptr<ZMessage>, bool) { ZTHROW(-1, "This element doesn't have GetValue()"); }

// --- discrete ---

int ZElement::CountDiscreteValues() const {
  RequireType(ZDISCRETE, "CountDiscreteValues() called on a non discrete element.");
  return discreteValues.Count();
}

boost::shared_ptr<ZString> ZElement::GetDiscreteString(int index) const {
  RequireType(ZDISCRETE, "GetDiscreteString() called on a non discrete element.");
  // An index read from the element itself may lie outside the list (a negative or not yet
  // clamped selection); it names no value, so its text is empty.
  if (index < 0 || index >= discreteValues.Count()) return boost::shared_ptr<ZString>(new ZString(""));
  boost::shared_ptr<DiscreteItem> item = discreteValues.GetAt(index);
  return boost::shared_ptr<ZString>(new ZString(item ? *item->name : ZString("")));
}

void ZElement::RemoveDiscreteValues(bool silent) {
  RequireType(ZDISCRETE, "RemoveDiscreteValues() called on a non discrete element.");
  discreteValues.Clear();
  // This must follow the clearing: the count is then 0 and a selection of 3 falls back to 0.
  // `silent` holds back only the mark below, not this notice.
  NotifyListChanged(nullptr);
  if (!silent) NotifyChanged(nullptr, true);
}

void ZElement::SetDiscrete(int index, bool silent) {
  RequireType(ZDISCRETE, "SetDiscrete() called on a non discrete element.");
  int32value.store(index, kRelaxed);
  // The index is already stored at this point, and it stays stored even when it lies outside the
  // list and no linked values apply.
  ApplyLinkedValues(index);
  if (!silent) NotifyChanged(nullptr, true);
}

// Only a value of the list can carry linked values: an index outside it looks nothing up.
// Targets that are missing or not float elements are skipped, so a definition that names the
// wrong element cannot leave a selection half applied.
void ZElement::ApplyLinkedValues(int index) {
  if (!lookupRoot || index < 0 || index >= discreteValues.Count()) return;
  boost::shared_ptr<DiscreteItem> item = discreteValues.GetAt(index);
  if (!item || !item->definition) return;
  boost::shared_ptr<ZXMLElement> definition = item->definition;
  for (int i = 0; i < definition->CountNamedChildren("element"); ++i) {
    boost::shared_ptr<ZXMLElement> link = definition->GetNamedChild("element", i);
    if (!link) continue;
    boost::shared_ptr<ZString> name = link->GetStringAttribute("name");
    boost::shared_ptr<ZElement> target;
    // The search starts with the children of the lookup root, so the root itself is no target.
    // When several elements share the name, the first one found depth first takes the value, and
    // if that one is not a float element the link is skipped.
    if (!name || !lookupRoot->FindElement(*name, target) || !target) continue;
    if (target->GetType() != ZFLOAT) continue;
    // The target is marked even when the selection itself was silent. Its own bounds are not
    // applied, since SetZFloat stores any finite value.
    target->SetZFloat(link->GetZFloatAttribute("floatvalue"), false);
  }
}

int ZElement::GetDiscrete() const {
  RequireType(ZDISCRETE, "GetDiscrete() called on a non discrete element.");
  return int32value.load(kRelaxed);
}

void ZElement::SetDiscreteDefault(int index) {
  RequireType(ZDISCRETE, "SetDiscreteDefault() called on a non discrete element.");
  int32default.store(index, kRelaxed);
}

int ZElement::GetDiscreteDefault() const {
  RequireType(ZDISCRETE, "GetDiscrete() called on a non discrete element.");
  return int32default.load(kRelaxed);
}

int ZElement::AddDiscreteValue(const char* name) { return AddDiscreteValue(ZString(name ? name : "")); }

int ZElement::AddDiscreteValue(const ZString& name) {
  RequireType(ZDISCRETE, "AddDiscreteValue() called on a non discrete element.");
  // The empty definition means that selecting this value changes no other element.
  return AppendDiscreteItem(name, boost::shared_ptr<ZXMLElement>());
}

int ZElement::AddDiscreteValue(boost::shared_ptr<ZString> name) {
  RequireType(ZDISCRETE, "AddDiscreteValue() called on a non discrete element.");
  return AppendDiscreteItem(name ? *name : ZString(""), boost::shared_ptr<ZXMLElement>());
}

int ZElement::AppendDiscreteItem(const ZString& name, boost::shared_ptr<ZXMLElement> definition) {
  const ZString text = name.IsNull() ? ZString("") : name;
  discreteValues.PushBack(boost::shared_ptr<DiscreteItem>(new DiscreteItem(text, definition)));
  // Adding a value also corrects an index that was set too early: after SetDiscrete(5) on an empty
  // list, the first value makes the count 1 and the index becomes 0. Fill the list before
  // selecting from it.
  NotifyListChanged(nullptr);
  return discreteValues.Count() - 1;
}

// --- float ---

void ZElement::SetZFloat(float value, bool silent) {
  RequireType(ZFLOAT, "SetZFloat() called on a non float element.");
  // A host may hand over NaN or an infinity; no parameter holds one, so it changes nothing.
  if (!std::isfinite(value)) return;
  floatvalue.store(value, kRelaxed);
  if (!silent) NotifyChanged(nullptr, true);
}

void ZElement::SetZFloatClamped(float value, bool silent) {
  RequireType(ZFLOAT, "SetZFloat() called on a non float element.");
  // NaN has to be caught before the comparisons. Each comparison with it is false, so it would
  // pass the upper test and std::max would turn it into the minimum.
  if (std::isnan(value)) return;
  const float high = Max();
  const float low = Min();
  // With bounds 0 to 1, 1.5 and positive infinity become 1 and -0.2 becomes 0. The upper bound is
  // tested first, which decides the result if the bounds are reversed.
  if (value > high)
    value = high;
  else
    value = std::max(low, value);
  // The comparison uses the limited value: at 1 with a maximum of 1, a request for 1.5 changes
  // nothing and sets no mark.
  if (value == GetZFloat()) return;
  SetZFloat(value, silent);
}

float ZElement::GetZFloat() const {
  RequireType(ZFLOAT, "GetZFloat() called on a non float element.");
  return floatvalue.load(kRelaxed);
}

void ZElement::SetZFloatDefault(float value) {
  RequireType(ZFLOAT, "SetZFloatDefault() called on a non float element.");
  floatdefault.store(value, kRelaxed);
}

float ZElement::GetZFloatDefault() const {
  RequireType(ZFLOAT, "GetZFloatDefault() called on a non float element.");
  return floatdefault.load(kRelaxed);
}

void ZElement::SetRange(float newMin, float newMax, bool silent) {
  RequireType(ZFLOAT, "SetRange() called on a non float element.");
  min.store(newMin, kRelaxed);
  max.store(newMax, kRelaxed);
  if (!silent) NotifyUpdated(nullptr);
}

float ZElement::Range() const {
  RequireType(ZFLOAT, "Range() called on a non float element.");
  return max.load(kRelaxed) - min.load(kRelaxed);
}

float ZElement::Min() const {
  RequireType(ZFLOAT, "Min() called on a non float element.");
  return min.load(kRelaxed);
}

float ZElement::Max() const {
  RequireType(ZFLOAT, "Max() called on a non float element.");
  return max.load(kRelaxed);
}

// --- position ---

int64_t ZElement::GetZPos() const {
  RequireType(ZPOS, "GetZPos() called on a non zpos element.");
  return int64value.load(kRelaxed);
}

void ZElement::SetZPos(int64_t position) {
  RequireType(ZPOS, "SetZPos() called on a non zpos element.");
  int64value.store(position, kRelaxed);
  // Only the mark is set, so many position changes between two flushes lead to a single round of
  // notices.
  NotifyChanged(nullptr, true);
}

// --- buffer ---

ZBuffer* ZElement::GetZBuffer() {
  RequireType(ZBUFFER, "GetZBuffer() called on a non buffer element.");
  return buffer.get();
}

void ZElement::SetZBuffer(ZBuffer* source, bool silent) {
  RequireType(ZBUFFER, "SetZBuffer() called on a non buffer element.");
  // A null source or the element's own buffer skips the copy but still reaches the mark, so a
  // caller that wrote samples in place can announce them this way.
  if (source && source != buffer.get()) buffer->Copy(source);
  if (!silent) NotifyChanged(nullptr, true);
}

float ZElement::ZBufferMin() {
  RequireType(ZBUFFER, "ZBufferMin() called on a non buffer element.");
  return buffermin.load(kRelaxed);
}

float ZElement::ZBufferMax() {
  RequireType(ZBUFFER, "ZBufferMax() called on a non buffer element.");
  return buffermax.load(kRelaxed);
}

void ZElement::SetZBufferRange(float newMin, float newMax) {
  RequireType(ZBUFFER, "SetZBufferRange() called on a non buffer element.");
  buffermin.store(newMin, kRelaxed);
  buffermax.store(newMax, kRelaxed);
  NotifyUpdated(nullptr);
}

// --- range ---

void ZElement::SetZRange(boost::shared_ptr<ZRange> newRange) {
  RequireType(ZRANGE, "SetZRange() called on a non ZRange element.");
  if (!newRange) ZTHROW(-1, "SetZRange() called without a range.");
  range.reset(new ZRange(*newRange));
  NotifyChanged(nullptr, true);
}

boost::shared_ptr<ZRange> ZElement::GetZRange() const {
  RequireType(ZRANGE, "GetZRange() called on a non zpos element.");
  // The caller gets a separate copy; editing it has no effect on the element until it is passed to
  // SetZRange.
  return boost::shared_ptr<ZRange>(range ? new ZRange(*range) : new ZRange());
}

void ZElement::SetZRangeLimit(boost::shared_ptr<ZRange> limit) {
  RequireType(ZRANGE, "SetZRangeLimit() called on a non ZRange element.");
  if (!limit) ZTHROW(-1, "SetZRangeLimit() called without a range.");
  rangeLimit.reset(new ZRange(*limit));
  NotifyChanged(nullptr, true);
}

boost::shared_ptr<ZRange> ZElement::GetZRangeLimit() const {
  RequireType(ZRANGE, "GetZRange() called on a non zpos element.");
  return boost::shared_ptr<ZRange>(rangeLimit ? new ZRange(*rangeLimit) : new ZRange());
}

// --- children and lookup ---

void ZElement::AddChildElement(boost::shared_ptr<ZElement> child) {
  // An element has at most one group, which lets the destructor of that group clear `parent`
  // without asking whether another group still needs it.
  if (!child || child->parent) return;
  // The top of a tree has no group, so only this test keeps it from being added below itself,
  // which would make every walk of the tree endless.
  for (ZElement* above = this; above; above = above->parent)
    if (above == child.get()) return;
  children.push_back(child);
  child->parent = this;
  // A group without a root passes nothing on; a later SetLookupRoot on the top of the tree reaches
  // this child through the recursion.
  if (lookupRoot) child->SetLookupRoot(lookupRoot);
  NotifyListChanged(nullptr);
}

int ZElement::CountChildElements() const { return static_cast<int>(children.size()); }

bool ZElement::GetChildElement(boost::shared_ptr<ZElement>& out, int index) const {
  if (index < 0 || size_t(index) >= children.size()) return false;
  out = children[size_t(index)];
  return true;
}

bool ZElement::FindElement(const ZString& name, boost::shared_ptr<ZElement>& out) {
  for (const boost::shared_ptr<ZElement>& child : children) {
    if (!child) continue;
    if (ZString(child->GetName()) == name) {
      out = child;
      return true;
    }
    // A child's subtree is searched before its next sibling. With children A, holding X, and then
    // another X, the X inside A is found.
    if (child->FindElement(name, out)) return true;
  }
  return false;
}

void ZElement::SetLookupRoot(ZElement* root) {
  lookupRoot = root;
  for (const boost::shared_ptr<ZElement>& child : children)
    if (child) child->SetLookupRoot(root);
}

// --- observers and notices ---

boost::shared_ptr<ZMessage> ZElement::MakeNotice(int32_t what) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  // The notice carries an address, not a shared pointer, so a queued message does not keep the
  // element alive. That is why the destructor drops such messages.
  message->AddItem("elementid", ToElementId(this));
  return message;
}

void ZElement::AddObserver(ZHandler* observer) {
  observers.push_back(observer);
  PostToObserver(MakeNotice(ZATTACHEDTOELEMENT), observer);
}

void ZElement::RemoveObserver(ZHandler* observer) {
  auto it = std::find(observers.begin(), observers.end(), observer);
  // Only one entry is erased, so a handler that was added twice needs two removals before it is
  // forgotten.
  if (it != observers.end()) observers.erase(it);
}

void ZElement::RemoveAllObservers() { observers.clear(); }

int ZElement::CountObservers() const { return static_cast<int>(observers.size()); }

ZHandler* ZElement::GetObserver(int index) const {
  if (index < 0 || size_t(index) >= observers.size()) return nullptr;
  return observers[size_t(index)];
}

void ZElement::PostToObservers(boost::shared_ptr<ZMessage> message, ZHandler* sender) {
  for (size_t i = 0; i < observers.size(); ++i) {
    ZHandler* observer = observers[i];
    if (!observer || observer == sender) continue;
    // The observers share one message object, so a receiver that altered it would alter it for the
    // others.
    PostToObserver(message, observer);
  }
}

// The looper answers the waiting test for "ZELEMENTCHANGED" only; that is the coalescing.
void ZElement::PostToObserver(boost::shared_ptr<ZMessage> message, ZHandler* observer) {
  ZLooper* looper = observer ? observer->GetLooper() : nullptr;
  if (!looper) return;
  if (looper->IsElementChangePending(message, observer)) return;
  observer->PostMessage(message);
}

void ZElement::NotifyChanged(ZHandler* sender, bool deferred) {
  // `sender` is not remembered on this path: the flush later notifies with a null sender, so the
  // handler that made the change hears of it too.
  if (deferred) {
    deferredChange.store(true, kRelaxed);
    return;
  }
  if (observers.empty()) return;
  // The notice holds no value. The receiver reads the element when it handles the message and so
  // sees the latest value, even if several changes were merged into one notice.
  PostToObservers(MakeNotice(ZELEMENTCHANGED), sender);
}

void ZElement::NotifyUpdated(ZHandler* sender) {
  // The mark adds a "ZELEMENTCHANGED" at the next flush, after the "ZELEMENTUPDATED" posted here,
  // provided the element is a leaf of the flushed tree.
  NotifyChanged(sender, true);
  if (!observers.empty()) PostToObservers(MakeNotice(ZELEMENTUPDATED), sender);
}

void ZElement::NotifyListChanged(ZHandler* sender) {
  const int32_t count = type == ZDISCRETE ? discreteValues.Count() : 0;
  const int32_t last = count > 0 ? count - 1 : 0;
  // With 3 values an index of 5 becomes 2, while -1 stays. The default is corrected separately
  // below.
  if (int32value.load(kRelaxed) >= count) int32value.store(last, kRelaxed);
  if (int32default.load(kRelaxed) >= count) int32default.store(last, kRelaxed);
  if (!observers.empty()) PostToObservers(MakeNotice(ZELEMENTUPDATED), sender);
}

void ZElement::FlushDeferredChanges() {
  // The callback goes through the virtual method, so a nested group of a class with its own walk
  // uses that walk. This element's own mark is not looked at, only those of its descendants.
  FlushChildren(*this, [](const boost::shared_ptr<ZElement>& group) { group->FlushDeferredChanges(); });
}

void ZElement::FlushChildren(ZElement& group,
                             const std::function<void(const boost::shared_ptr<ZElement>&)>& flushGroup) {
  for (int i = 0; i < group.CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> child;
    if (!group.GetChildElement(child, i) || !child) continue;
    // Having children decides the case, not the type: a group that is still empty is treated as a
    // leaf, and the mark of an element with children is left standing.
    if (child->CountChildElements() > 0) {
      flushGroup(child);
    } else if (child->HasDeferredChange()) {
      child->ClearDeferredChange();
      child->NotifyChanged(nullptr, false);
    }
  }
}

void ZElement::ForEachLeaf(boost::shared_ptr<ZElement> group,
                           const std::function<void(boost::shared_ptr<ZElement>)>& visit) {
  if (!group) return;
  // Children A, G (holding B and C) and D are visited as A, B, C, D. Changing the order in which
  // children are added therefore changes the numbering built on this walk.
  for (int i = 0; i < group->CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> child;
    if (!group->GetChildElement(child, i) || !child) continue;
    if (child->CountChildElements() > 0)
      ForEachLeaf(child, visit);
    else
      visit(child);
  }
}

// ForEachLeaf also visits empty groups and leaves of other types, so its callers need this test to
// pick out parameters.
bool ZElement::IsPublishable() const { return exposed && (GetType() == ZFLOAT || GetType() == ZDISCRETE); }

}  // namespace tarvo
