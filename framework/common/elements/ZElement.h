// ZElement: the framework's parameter. A named, typed value node that documents, bays, views,
// controls and the host wrappers share. It holds one value of its type (see ZElementType), a unit,
// up to three labels of different lengths, and the flags that say whether it is saved in state XML
// (`archivable`) and published to the host (`exposed`). A group element owns its children.
//
// Change notification. Observers are handlers, told through their loopers with three messages,
// each carrying the item "elementid" (the element's address as a ZElementId):
// - "ZELEMENTCHANGED": the value changed. A non-silent setter only marks the element
//   (HasDeferredChange); FlushDeferredChanges on the element tree later turns each mark into one
//   message per observer. Load and NotifyChanged(sender, false) send at once. An observer never
//   has two of these waiting for the same element.
// - "ZELEMENTUPDATED": the shape changed (list of values or children, float or buffer bounds);
//   sent at once, one per observer and call.
// - "ZATTACHEDTOELEMENT": sent to a handler when it becomes an observer.
// Posting never calls an observer and never wakes a thread. When an element goes, the notices
// still queued for it on its own looper and its observers' loopers are dropped; the observers
// themselves are not told, and each removes itself (RemoveObserver) before it goes.
//
// Threads. The element has no lock on its read path. Every scalar (values, defaults, bounds, the
// deferred mark) is a relaxed atomic: any thread may read it, and a value setter (SetZFloat,
// SetZFloatClamped, SetZPos, SetDiscrete of a value without linked values) stores the value and
// sets the mark, nothing more, so the audio thread may call them and the getters without blocking
// or allocating. Operations that post (bounds, lists, immediate notices) allocate, so the audio
// thread never calls them. Only insertions into and clearing of the discrete list take its lock
// "discretelist". Lists, children, labels, observers and the lookup root are changed by the thread
// that builds and tears down the element tree (the application's looper thread), never while
// another thread reads them.
//
// Failures raise ZException -1: a typed operation on an element of another type (with the
// operation's own message, changing nothing), a definition or state that cannot be read.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "DiscreteItem.h"
#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZMessage.h"
#include "ZRange.h"
#include "ZString.h"

namespace tarvo {

class ZBuffer;
class ZLooper;
class ZXMLElement;

// What an element holds. The names ("ZGROUP" ...) are the values of the XML attribute `type`.
enum ZElementType : int32_t {
  ZGROUP = 0,     // child elements only
  ZMESSAGE = 1,   // a value exchanged as a ZMessage; only subclasses hold one
  ZDISCRETE = 2,  // a selected index into an ordered list of named values
  ZFLOAT = 3,     // a float with a default, a minimum and a maximum
  ZPOS = 4,       // a signed 64-bit position, samples
  ZBUFFER = 5,    // an owned sample buffer with display bounds
  ZRANGE = 6,     // a range of samples and the limit it may take
};

// The unit a value is shown in; descriptive only: no operation converts or checks by unit. The XML
// attribute `units` names them "Generic", "Percent", ... "Milliseconds".
enum ZElementUnits : int32_t {
  kUnitGeneric = 0,
  kUnitPercent = 1,
  kUnitSeconds = 2,
  kUnitSampleFrames = 3,
  kUnitPhase = 4,
  kUnitRate = 5,
  kUnitHertz = 6,
  kUnitCents = 7,
  kUnitDecibels = 8,
  kUnitLinearGain = 9,
  kUnitMilliseconds = 10,
};

class ZElement : public ZHandler {
 public:
  // Label keys: the full name, a medium one and a short one for narrow places.
  enum { kFullLabel = 0, kMediumLabel = 1, kShortLabel = 2 };

  // An archivable element of `type`, attached to `looper` when it is not null. A ZBUFFER element
  // gets a zeroed buffer of `bufferLength` samples named "ElementBuffer" (a length of 0 raises the
  // buffer's ZException); other types ignore the length. The owner then sets the flags, values,
  // labels and bounds and adds the element to its group. Building thread.
  ZElement(const char* name, ZElementType type, ZLooper* looper, unsigned bufferLength);
  // Builds the element from its definition XML: `name`, `type`, `units`, `archivable`,
  // `exposed`, `label` children and the values of its type; a group makes its `subelements`
  // children through the class registry of `looper`'s application. Raises ZException -1
  // "Unrecognized Element Type.", "Unrecognized Units Type.", "Unknown element type!" (ZMESSAGE)
  // and the errors of AddChildElements and of the buffer; nothing is made then. Building thread.
  ZElement(boost::shared_ptr<ZXMLElement> definition, ZLooper* looper);
  // Drops the notices still queued for this element, releases its children (a child that lives on
  // elsewhere forgets this group) and forgets its observers without telling them. Building thread.
  ~ZElement() override;

  const char* GetClassName() override;  // "ZElementClass", for every element class
  // State XML: an `element` with `name` and `class` "ZElementClass", then (ExtractBody) `type`,
  // the value attributes of the type and, for a group, its archivable children in `subelements`.
  // Writing changes nothing. Looper thread.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> xml) override;
  // Restores the values of state XML whose `name` is this element's (anything else is ignored)
  // and then sends "ZELEMENTCHANGED" to the observers at once. A group hands each stored child to
  // the element FindStoredElement answers for it, so children that share a name each get their
  // own state. Values are stored as read, except that a discrete index that
  // is missing or negative keeps the current one (an index past the list becomes its last) and a
  // float that is not finite is ignored. Raises the buffer's ZException when a stored buffer
  // cannot be restored, before anything of the tree changes. Looper thread.
  void Load(boost::shared_ptr<ZXMLElement> xml) override;
  // Raises the ZException that Load would raise for `xml`, changing nothing. Looper thread.
  virtual void CheckLoad(boost::shared_ptr<ZXMLElement> xml);
  // An element is written to, it does not react to messages: every message is ignored.
  // Dispatching thread.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Labels by key (kFullLabel, kMediumLabel, kShortLabel; any int is kept). GetLabel answers the
  // element's name when the key has no label. Building thread writes; readers by arrangement.
  virtual ZString GetLabel(int key) const;
  // The first label, in ascending key order, no longer than `maxLength` characters; when none
  // fits, the label of the highest key; without labels, the name. Host wrappers fit parameter
  // names to the host's length with it.
  virtual ZString GetLabelForLength(int maxLength) const;
  virtual void SetLabel(const ZString& text, int key);
  virtual void ClearLabels();
  virtual ZElementUnits GetUnits() const;  // any thread

  // The deferred mark: a "ZELEMENTCHANGED" is owed. Any thread sets it; the flush clears it.
  virtual bool HasDeferredChange() const;
  virtual void ClearDeferredChange();

  // A message value, for subclasses that hold one (ZAudioFormatElement); ZElement raises
  // ZException -1 for both. Looper thread.
  virtual boost::shared_ptr<ZMessage> GetValue() const;
  virtual void SetValue(boost::shared_ptr<ZMessage> value, bool silent);

  // ZDISCRETE. Counting and the index are any thread; list changes are the building thread's.
  virtual int CountDiscreteValues() const;
  // A new copy of the name of the value at `index`; an empty text for an index outside the list.
  virtual boost::shared_ptr<ZString> GetDiscreteString(int index) const;
  // Empties the list (a non-negative index and default become 0), announces the list change and,
  // unless silent, marks the element.
  virtual void RemoveDiscreteValues(bool silent);
  // Selects `index`, stored as given. When the index lies inside the list and the value has
  // linked values, each named float element in the lookup root's tree takes its stored value
  // (unlimited, marked); without a lookup root linked values are skipped. Unless silent, marks
  // this element. Any thread for a list without linked values; linked values search the tree and
  // allocate, so selecting them is the looper thread's.
  virtual void SetDiscrete(int index, bool silent);
  virtual int GetDiscrete() const;
  virtual void SetDiscreteDefault(int index);  // stored as given; no notice
  virtual int GetDiscreteDefault() const;

  // ZFLOAT; any thread. SetZFloat stores the value as given, without limits, and unless silent
  // marks the element; a value that is not finite (NaN, infinity) is ignored.
  virtual void SetZFloat(float value, bool silent);
  // Limits the value to Min()..Max() (above Max gives Max, else at least Min) and sets it with
  // SetZFloat, unless it equals the current value; NaN is ignored. Controls and hosts use this.
  virtual void SetZFloatClamped(float value, bool silent);
  virtual float GetZFloat() const;
  virtual void SetZFloatDefault(float value);  // no notice
  virtual float GetZFloatDefault() const;
  // Stores the bounds as given (no ordering check; the value is not limited again) and, unless
  // silent, announces them ("ZELEMENTUPDATED" now, the mark for "ZELEMENTCHANGED"); announcing
  // posts, so that form is the looper thread's.
  virtual void SetRange(float min, float max, bool silent);
  virtual float Range() const;  // Max() - Min()
  virtual float Min() const;
  virtual float Max() const;

  // ZRANGE; looper thread. The setters copy the caller's record (a null one raises ZException -1)
  // and always mark. The getters answer a new copy; before a range is set, an empty range
  // (start 0, length 0).
  virtual void SetZRange(boost::shared_ptr<ZRange> range);
  virtual boost::shared_ptr<ZRange> GetZRange() const;
  virtual void SetZRangeLimit(boost::shared_ptr<ZRange> limit);
  virtual boost::shared_ptr<ZRange> GetZRangeLimit() const;

  // Children, in the order they were added. GetChildElement answers false, leaving `out` alone,
  // for an index outside the list. Readers by arrangement with the building thread.
  virtual int CountChildElements() const;
  virtual bool GetChildElement(boost::shared_ptr<ZElement>& out, int index) const;
  // Depth first: each child in order, then that child's own subtree (through its FindElement).
  // The first element whose name equals `name` exactly is put in `out`; false, with `out` left
  // alone, when there is none. The element itself is never matched.
  virtual bool FindElement(const ZString& name, boost::shared_ptr<ZElement>& out);

  // Deferred: only sets the mark (any thread). Otherwise sends "ZELEMENTCHANGED" at once to every
  // observer but `sender` that has none waiting for this element, leaving the mark as it is; that
  // posts, from any thread but the audio thread.
  virtual void NotifyChanged(ZHandler* sender, bool deferred);
  // Marks the element and sends "ZELEMENTUPDATED" to every observer but `sender`. Any thread but
  // the audio thread.
  virtual void NotifyUpdated(ZHandler* sender);
  // Brings a discrete index and default at or past the list's end down to its last value (0 for
  // an empty list or an element that is not discrete; negative ones stay) and sends
  // "ZELEMENTUPDATED" to every observer but `sender`. Does not mark. Building thread.
  virtual void NotifyListChanged(ZHandler* sender);

  ZElementType GetType() const { return type; }      // any thread
  bool IsExposed() const { return exposed; }         // any thread
  ZElement* GetParent() const { return parent; }     // the group holding this one, or null

  // ZPOS; any thread. SetZPos always marks (there is no silent form).
  int64_t GetZPos() const;
  void SetZPos(int64_t position);

  // ZBUFFER. The buffer stays the element's; its samples are read and written in place, by one
  // thread at a time. SetZBuffer copies min(own, source) samples unless `source` is the element's
  // own buffer or null, and unless silent marks the element (also when nothing was copied).
  // SetZBufferRange always announces.
  ZBuffer* GetZBuffer();
  void SetZBuffer(ZBuffer* source, bool silent);
  float ZBufferMin();
  float ZBufferMax();
  void SetZBufferRange(float min, float max);

  // ZDISCRETE list, building thread: each appends a value (a null or nameless name gives an empty
  // one), announces the list change and answers the new value's index. A definition is a
  // `discrete` XML element: its `name` and its linked values.
  int AddDiscreteValue(const char* name);
  int AddDiscreteValue(const ZString& name);
  int AddDiscreteValue(boost::shared_ptr<ZString> name);
  int AddDiscreteValue(boost::shared_ptr<ZXMLElement> definition);
  // Empties the list silently, then adds one value per `discrete` child of `parent`, in order.
  void SetDiscreteValues(boost::shared_ptr<ZXMLElement> parent);

  // Appends `child` and makes this element its group, unless it already has one or is this
  // element or one above it (then nothing happens at all); the child takes this element's lookup
  // root; announces the list change. Building thread.
  void AddChildElement(boost::shared_ptr<ZElement> child);
  // Makes one child per `element` child of `subelements`, in order, through the class registry of
  // this element's application by its `class` attribute. Raises the registry's ZException for an
  // unregistered class, ZException -1 for a class that makes no element,
  // and ZException -1 when this element has no application. Building thread.
  void AddChildElements(boost::shared_ptr<ZXMLElement> subelements);

  // The lookup root is the element in whose tree linked discrete values find their targets. A
  // document or a bay calls SetLookupRoot(top) on the top of its element tree (the document
  // itself, the bay's group) once it holds it: the root reaches this element and every
  // descendant, and every child added later takes its group's root. `root` is this element or an
  // ancestor; null clears it. Building thread.
  void SetLookupRoot(ZElement* root);
  ZElement* GetLookupRoot() const { return lookupRoot; }

  // Observers, in the order they were added; a handler added twice is kept twice. AddObserver
  // sends the new observer "ZATTACHEDTOELEMENT"; the others send nothing. GetObserver answers null
  // outside the list. Building thread; never while another thread notifies this element.
  void AddObserver(ZHandler* observer);
  void RemoveObserver(ZHandler* observer);  // the first entry equal to it
  void RemoveAllObservers();
  int CountObservers() const;
  ZHandler* GetObserver(int index) const;
  // Posts `message` to every observer that is neither null nor `sender`, through the observer's
  // looper, skipping an observer that already has this element's "ZELEMENTCHANGED" waiting; an
  // observer without a looper is skipped. All observers get the same message. Any thread but the
  // audio thread.
  void PostToObservers(boost::shared_ptr<ZMessage> message, ZHandler* sender);
  // The same for the one observer.
  void PostToObserver(boost::shared_ptr<ZMessage> message, ZHandler* observer);

  // The deferred-change flush of an element tree: every descendant leaf (an element without
  // children) that is marked has its mark cleared and then gets NotifyChanged(null, false);
  // groups are walked, never notified. The application calls it on its current document on every
  // tick, before the queue is drained; a document class may walk its tree its own way. Looper
  // thread.
  virtual void FlushDeferredChanges();
  // One step of that flush over `group`'s children: each marked leaf is cleared, then notified (a
  // value set after the clear marks it again for the next flush, so no change goes untold); each
  // child group is handed to `flushGroup`. Looper thread.
  static void FlushChildren(ZElement& group, const std::function<void(const boost::shared_ptr<ZElement>&)>& flushGroup);
  // Applies the element states of a preset: every `element` child of `part`, at any depth under
  // children of other tags, is loaded into the element FindStoredElement answers for it (its
  // ordinal counted among the `element` entries of the same name beside it); unknown names are
  // skipped, and the entries inside an `element` are its own Load's business. Every state is checked first, so a preset that
  // cannot be restored raises its ZException with nothing changed. Looper thread.
  void ApplyPresetElements(boost::shared_ptr<ZXMLElement> part);
  // The element that a stored state named `name` stands for, when it is the `ordinal`-th (from 0)
  // state of that name listed directly inside this element's state: the `ordinal`-th archivable
  // child of that name (any child of that name when none is archivable), the last of them when
  // there are fewer; when no child has the name, the first descendant that has it (FindElement), or empty.
  // Looper thread.
  boost::shared_ptr<ZElement> FindStoredElement(const char* name, int ordinal);

  // What a plug-in publishes to its host: the leaves under `group`, depth first in child order,
  // each handed to `visit`, and the test of a leaf the host sees as a parameter (an exposed
  // "ZFLOAT" or "ZDISCRETE" element). The processing side and the view side both publish this
  // way, so their parameter numbers agree. Looper thread.
  static void ForEachLeaf(boost::shared_ptr<ZElement> group,
                          const std::function<void(boost::shared_ptr<ZElement>)>& visit);
  bool IsPublishable() const;

  // The owner sets these directly after construction. `archivable`: a group, bay or document
  // writes the element into state XML. `archiveList`: a discrete element saves and restores its
  // list of values, a buffer element may change its length on restore. `exposed`: published to
  // the host as an automatable parameter (float and discrete elements).
  bool archivable;
  bool archiveList;
  bool exposed;

  // The XML names of types and units; null for a value outside the enumeration.
  static const char* TypeName(ZElementType type);
  static const char* UnitsName(ZElementUnits units);

 protected:
  // The ZELEMENTCHANGED / ZELEMENTUPDATED / ZATTACHEDTOELEMENT message naming this element.
  boost::shared_ptr<ZMessage> MakeNotice(int32_t what);

 private:
  void InitialiseDefaults();
  void RequireType(ZElementType needed, const char* message) const;
  int AppendDiscreteItem(const ZString& name, boost::shared_ptr<ZXMLElement> definition);
  void ApplyLinkedValues(int index);
  void ReadDefinitionLabels(boost::shared_ptr<ZXMLElement> definition);
  void ReadDefinitionValues(boost::shared_ptr<ZXMLElement> definition);
  void LoadValues(boost::shared_ptr<ZXMLElement> xml);
  void CollectPresetElements(boost::shared_ptr<ZXMLElement> part,
                             std::vector<std::pair<boost::shared_ptr<ZElement>, boost::shared_ptr<ZXMLElement>>>& out);
  bool NamedBy(boost::shared_ptr<ZXMLElement> xml);

  ZElementType type;      // fixed at construction
  ZElement* lookupRoot;   // not owned; null until SetLookupRoot
  ZElement* parent;       // not owned; the group holding this element
  std::vector<boost::shared_ptr<ZElement>> children;  // owned, in order of addition
  std::vector<ZHandler*> observers;                   // not owned, in order of addition
  ZLockedList<boost::shared_ptr<DiscreteItem>> discreteValues{"discretelist"};
  std::atomic<int32_t> int32value;    // selected discrete index
  std::atomic<int32_t> int32default;  // default discrete index
  std::atomic<float> floatvalue;
  std::atomic<float> floatdefault;
  std::atomic<float> min;             // float bounds
  std::atomic<float> max;
  std::atomic<int64_t> int64value;    // position, samples
  std::unique_ptr<ZBuffer> buffer;    // ZBUFFER only
  std::atomic<float> buffermin;       // buffer display bounds
  std::atomic<float> buffermax;
  boost::shared_ptr<ZRange> range;       // null until set
  boost::shared_ptr<ZRange> rangeLimit;  // null until set
  std::map<int32_t, ZString> labels;     // by key, ascending
  ZElementUnits units;
  std::atomic<bool> deferredChange;
};

}  // namespace tarvo
