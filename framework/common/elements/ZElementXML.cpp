// The XML side of ZElement: the definition read by the XML constructor, the state written by
// ExtractHeader and ExtractBody and restored by Load, and the application of a preset's states.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ZAppServices.h"
#include "ZBuffer.h"
#include "ZClassRegistry.h"
#include "ZDebug.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<ZXMLElement> XMLPtr;

// The range from `first` to `last` inclusive; empty when last comes before first. Stored values
// may be any 64-bit numbers, so the length is computed without signed overflow.
ZRange RangeFromEnds(int64_t first, int64_t last) {
  if (last < first) return ZRange(first, 0);
  return ZRange(first, int64_t(uint64_t(last) - uint64_t(first) + 1));
}

// The last sample of a range, start + length - 1, without signed overflow.
int64_t LastOf(const ZRange& range) { return int64_t(uint64_t(range.start) + uint64_t(range.length) - 1); }

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A copy of an element made of its tag and copies of its children. Appending a parsed element
// as it stands would write the line feed after its open tag a second time (the reader keeps it in
// the inner text), so a value's linked elements would grow by a line on every save and load.
XMLPtr StructuralCopy(const XMLPtr& source) {
  XMLPtr copy(new ZXMLElement(source->GetTag()));
  for (int i = 0; i < source->CountChildren(); ++i)
    if (XMLPtr child = source->GetChild(i)) copy->AddChild(StructuralCopy(child), 0);
  return copy;
}

}  // namespace

// --- definition ---

ZElement::ZElement(boost::shared_ptr<ZXMLElement> definition, ZLooper* looper)
    : ZHandler(definition, looper), type(ZGROUP) {
  InitialiseDefaults();
  if (!definition) ZTHROW(-1, "Element definition XML is missing.");
  ReadDefinitionLabels(definition);

  const char* typeText = definition->GetAttribute("type");
  archivable = definition->GetBoolAttribute("archivable");
  exposed = definition->GetBoolAttribute("exposed");
  if (typeText) {
    bool known = false;
    for (int t = ZGROUP; t <= ZRANGE && !known; ++t) {
      if (std::strcmp(typeText, TypeName(ZElementType(t))) == 0) {
        type = ZElementType(t);
        known = true;
      }
    }
    if (!known) ZTHROW(-1, "Unrecognized Element Type.");
  }
  if (const char* unitsText = definition->GetAttribute("units")) {
    bool known = false;
    for (int u = kUnitGeneric; u <= kUnitMilliseconds && !known; ++u) {
      if (std::strcmp(unitsText, UnitsName(ZElementUnits(u))) == 0) {
        units = ZElementUnits(u);
        known = true;
      }
    }
    if (!known) ZTHROW(-1, "Unrecognized Units Type.");
  }
  ReadDefinitionValues(definition);
}

// A label of an unknown type counts as the full label; of two labels with one key the later wins.
// A label with a `key` shows the application's translation when it has one.
void ZElement::ReadDefinitionLabels(boost::shared_ptr<ZXMLElement> definition) {
  for (int i = 0; i < definition->CountNamedChildren("label"); ++i) {
    XMLPtr label = definition->GetNamedChild("label", i);
    if (!label) continue;
    boost::shared_ptr<ZString> stored = label->GetStringAttribute("text");
    ZString text = stored ? *stored : ZString("");
    if (label->HasAttribute("key")) {
      ZAppServices* app = GetAppServices();
      ZString localized;
      if (app && app->GetLocalizedString(label->GetIntAttribute("key"), localized)) text = localized;
    }
    int key = kFullLabel;
    if (label->AttributeEquals("type", "medium"))
      key = kMediumLabel;
    else if (label->AttributeEquals("type", "short"))
      key = kShortLabel;
    labels[key] = text;
  }
}

// Values are stored as the definition gives them: floats are not limited to the bounds and
// indexes are not checked against the list.
void ZElement::ReadDefinitionValues(boost::shared_ptr<ZXMLElement> definition) {
  switch (type) {
    case ZGROUP:
      if (XMLPtr subelements = definition->GetNamedChild("subelements", 0)) AddChildElements(subelements);
      break;
    case ZMESSAGE:
      ZTHROW(-1, "Unknown element type!");
    case ZDISCRETE:
      for (int i = 0; i < definition->CountNamedChildren("discrete"); ++i)
        if (XMLPtr discrete = definition->GetNamedChild("discrete", i)) AddDiscreteValue(discrete);
      if (definition->HasAttribute("int32value")) int32value.store(definition->GetIntAttribute("int32value"));
      if (definition->HasAttribute("int32default")) int32default.store(definition->GetIntAttribute("int32default"));
      break;
    case ZFLOAT:
      if (definition->HasAttribute("floatvalue")) floatvalue.store(definition->GetZFloatAttribute("floatvalue"));
      if (definition->HasAttribute("floatdefault")) floatdefault.store(definition->GetZFloatAttribute("floatdefault"));
      if (definition->HasAttribute("min")) min.store(definition->GetZFloatAttribute("min"));
      if (definition->HasAttribute("max")) max.store(definition->GetZFloatAttribute("max"));
      break;
    case ZPOS:
      if (definition->HasAttribute("int64value")) int64value.store(definition->GetInt64Attribute("int64value"));
      break;
    case ZBUFFER: {
      if (definition->HasAttribute("buffermin")) buffermin.store(definition->GetZFloatAttribute("buffermin"));
      if (definition->HasAttribute("buffermax")) buffermax.store(definition->GetZFloatAttribute("buffermax"));
      // Without its buffer the element would answer a null GetZBuffer to every reader.
      XMLPtr stored = definition->GetNamedChild("buffer", 0);
      if (!stored) ZTHROW(-1, std::string("Buffer element '") + GetName() + "' has no buffer in XML.");
      buffer.reset(new ZBuffer(stored->GetUIntAttribute("length"), "ElementBuffer"));
      buffer->FromXML(stored, false);
      break;
    }
    case ZRANGE:
      range.reset(new ZRange(
          RangeFromEnds(definition->GetInt64Attribute("rangeStart"), definition->GetInt64Attribute("rangeEnd"))));
      rangeLimit.reset(new ZRange(
          RangeFromEnds(definition->GetInt64Attribute("rangeMin"), definition->GetInt64Attribute("rangeMax"))));
      break;
  }
}

void ZElement::AddChildElements(boost::shared_ptr<ZXMLElement> subelements) {
  if (!subelements) return;
  const int count = subelements->CountNamedChildren("element");
  for (int i = 0; i < count; ++i) {
    XMLPtr child = subelements->GetNamedChild("element", i);
    if (!child) continue;
    const std::string className = OrEmpty(child->GetAttribute("class"));
    const std::string childName = OrEmpty(child->GetAttribute("name"));
    ZTrace("Element (%s): Adding %s instance named '%s' \n", GetName(), className.c_str(), childName.c_str());
    ZAppServices* app = GetAppServices();
    if (!app)
      ZTHROW(-1, std::string("Element '") + GetName() + "' has no application to make its subelements.");
    boost::shared_ptr<ZElement> element =
        boost::dynamic_pointer_cast<ZElement>(app->GetClassRegistry()->Create(className.c_str(), child));
    // A registered class that makes something other than an element cannot join the tree.
    if (!element)
      ZTHROW(-1, "ERROR (ZElement::AddChildElements) '" + className + "' class (name='" + childName +
                     "') found in XML, unable to make instance!\n");
    AddChildElement(element);
  }
}

int ZElement::AddDiscreteValue(boost::shared_ptr<ZXMLElement> definition) {
  RequireType(ZDISCRETE, "AddDiscreteValue() called on a non discrete element.");
  boost::shared_ptr<ZString> name = definition ? definition->GetStringAttribute("name") : boost::shared_ptr<ZString>();
  return AppendDiscreteItem(name ? *name : ZString(""), definition);
}

void ZElement::SetDiscreteValues(boost::shared_ptr<ZXMLElement> parent) {
  RemoveDiscreteValues(true);
  if (!parent) return;
  const int count = parent->CountNamedChildren("discrete");
  for (int i = 0; i < count; ++i)
    if (XMLPtr discrete = parent->GetNamedChild("discrete", i)) AddDiscreteValue(discrete);
}

// --- state ---

boost::shared_ptr<ZXMLElement> ZElement::ExtractHeader() {
  XMLPtr xml(new ZXMLElement("element"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZElementClass");
  return xml;
}

// Values are read through the virtual getters, so a subclass's answers are what is written.
void ZElement::ExtractBody(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml) return;
  xml->SetAttribute("type", TypeName(type));
  switch (type) {
    case ZGROUP: {
      XMLPtr subelements(new ZXMLElement("subelements"));
      for (const boost::shared_ptr<ZElement>& child : children)
        if (child && child->archivable) subelements->AddChild(child->Extract(), 0);
      xml->AddChild(subelements, 0);
      break;
    }
    case ZMESSAGE:
      break;
    case ZDISCRETE:
      xml->SetIntAttribute("int32value", GetDiscrete());
      if (archiveList) {
        const int count = CountDiscreteValues();
        for (int i = 0; i < count; ++i) {
          boost::shared_ptr<DiscreteItem> item = discreteValues.GetAt(i);
          if (!item) continue;
          XMLPtr discrete(new ZXMLElement("discrete"));
          discrete->SetStringAttribute("name", *item->name);
          discrete->SetIntAttribute("value", i);
          if (item->definition)
            for (int j = 0; j < item->definition->CountChildren(); ++j)
              if (XMLPtr link = item->definition->GetChild(j)) discrete->AddChild(StructuralCopy(link), 0);
          xml->AddChild(discrete, 0);
        }
      }
      break;
    case ZFLOAT:
      xml->SetFloatAttribute("floatvalue", GetZFloat());
      xml->SetFloatAttribute("min", Min());
      xml->SetFloatAttribute("max", Max());
      break;
    case ZPOS:
      xml->SetInt64Attribute("int64value", GetZPos());
      break;
    case ZBUFFER:
      xml->SetFloatAttribute("buffermin", ZBufferMin());
      xml->SetFloatAttribute("buffermax", ZBufferMax());
      if (ZBuffer* own = GetZBuffer()) xml->AddChild(own->ToXML(), 0);
      break;
    case ZRANGE: {
      boost::shared_ptr<ZRange> current = GetZRange();
      boost::shared_ptr<ZRange> limit = GetZRangeLimit();
      xml->SetInt64Attribute("rangeStart", current->start);
      xml->SetInt64Attribute("rangeEnd", LastOf(*current));
      xml->SetInt64Attribute("rangeMin", limit->start);
      xml->SetInt64Attribute("rangeMax", LastOf(*limit));
      break;
    }
  }
}

bool ZElement::NamedBy(boost::shared_ptr<ZXMLElement> xml) {
  const char* name = xml ? xml->GetAttribute("name") : nullptr;
  return name && std::strcmp(name, GetName()) == 0;
}

void ZElement::Load(boost::shared_ptr<ZXMLElement> xml) {
  if (!NamedBy(xml)) return;
  // A stored buffer that cannot be restored would otherwise stop the load half way, with the
  // elements before it changed and those after it not.
  CheckLoad(xml);
  LoadValues(xml);
  NotifyChanged(this, false);
}

void ZElement::CheckLoad(boost::shared_ptr<ZXMLElement> xml) {
  if (!NamedBy(xml)) return;
  if (type == ZGROUP) {
    XMLPtr subelements = xml->GetNamedChild("subelements", 0);
    if (!subelements) return;
    std::map<std::string, int> seen;
    for (int i = 0; i < subelements->CountNamedChildren("element"); ++i) {
      XMLPtr child = subelements->GetNamedChild("element", i);
      const char* name = child ? child->GetAttribute("name") : nullptr;
      if (!name) continue;
      if (boost::shared_ptr<ZElement> descendant = FindStoredElement(name, seen[name]++)) descendant->CheckLoad(child);
    }
  } else if (type == ZBUFFER) {
    XMLPtr stored = xml->GetNamedChild("buffer", 0);
    if (!stored || !buffer) return;
    ZBuffer scratch(buffer->GetLength(), nullptr);
    scratch.FromXML(stored, archiveList);
  }
}

// Values go into the fields directly: loading neither limits nor marks.
void ZElement::LoadValues(boost::shared_ptr<ZXMLElement> xml) {
  switch (type) {
    case ZGROUP: {
      XMLPtr subelements = xml->GetNamedChild("subelements", 0);
      if (!subelements) break;
      std::map<std::string, int> seen;
      for (int i = 0; i < subelements->CountNamedChildren("element"); ++i) {
        XMLPtr child = subelements->GetNamedChild("element", i);
        const char* name = child ? child->GetAttribute("name") : nullptr;
        if (!name) continue;
        if (boost::shared_ptr<ZElement> descendant = FindStoredElement(name, seen[name]++)) descendant->Load(child);
      }
      break;
    }
    case ZMESSAGE:
      break;
    case ZDISCRETE: {
      // A stored index that is missing (read as -1) or negative selects nothing: the current
      // selection stays. NotifyListChanged then brings any index past the list to its last value.
      const int32_t current = int32value.load();
      if (archiveList) SetDiscreteValues(xml);
      const int32_t stored = xml->GetIntAttribute("int32value");
      int32value.store(xml->HasAttribute("int32value") && stored >= 0 ? stored : current);
      NotifyListChanged(nullptr);
      break;
    }
    case ZFLOAT: {
      // Floats are not limited to the bounds (some elements hold values outside them on purpose),
      // but NaN and infinities are no value at all.
      const float stored = xml->GetZFloatAttribute("floatvalue");
      if (std::isfinite(stored)) floatvalue.store(stored);
      break;
    }
    case ZPOS:
      int64value.store(xml->GetInt64Attribute("int64value"));
      break;
    case ZBUFFER:
      if (XMLPtr stored = xml->GetNamedChild("buffer", 0)) buffer->FromXML(stored, archiveList);
      break;
    case ZRANGE:
      range.reset(new ZRange(RangeFromEnds(xml->GetInt64Attribute("rangeStart"), xml->GetInt64Attribute("rangeEnd"))));
      rangeLimit.reset(new ZRange(RangeFromEnds(xml->GetInt64Attribute("rangeMin"), xml->GetInt64Attribute("rangeMax"))));
      break;
  }
}

void ZElement::ApplyPresetElements(boost::shared_ptr<ZXMLElement> part) {
  std::vector<std::pair<boost::shared_ptr<ZElement>, XMLPtr>> matches;
  CollectPresetElements(part, matches);
  for (const auto& match : matches) match.first->CheckLoad(match.second);
  for (const auto& match : matches) match.first->Load(match.second);
}

// An `element` entry is applied whole by its element's Load, which places the entries of its
// `subelements` inside that element; they are never looked up again from here, where a name that
// two groups share would find the first group's element for both.
void ZElement::CollectPresetElements(boost::shared_ptr<ZXMLElement> part,
                                     std::vector<std::pair<boost::shared_ptr<ZElement>, XMLPtr>>& out) {
  if (!part) return;
  std::map<std::string, int> seen;
  for (int i = 0; i < part->CountChildren(); ++i) {
    XMLPtr child = part->GetChild(i);
    if (!child) continue;
    if (!child->NameEquals("element")) {
      CollectPresetElements(child, out);
      continue;
    }
    const char* name = child->GetAttribute("name");
    if (!name) continue;
    if (boost::shared_ptr<ZElement> target = FindStoredElement(name, seen[name]++))
      out.push_back(std::make_pair(target, child));
  }
}

// The writer lists a group's archivable children in order, so the n-th stored state of a name
// belongs to the n-th such child of that name: groups that share a name (every leaf bay's group is
// "ZBay") each get their own state, and any state beyond them goes to the last such child. A state naming an element that is no child of this one (a
// hand-written preset may list descendants flat) is given to the first descendant of that name.
boost::shared_ptr<ZElement> ZElement::FindStoredElement(const char* name, int ordinal) {
  std::vector<boost::shared_ptr<ZElement>> archived, named;
  for (const boost::shared_ptr<ZElement>& child : children) {
    if (!child || std::strcmp(child->GetName(), name) != 0) continue;
    named.push_back(child);
    if (child->archivable) archived.push_back(child);
  }
  const std::vector<boost::shared_ptr<ZElement>>& candidates = archived.empty() ? named : archived;
  // States beyond the number of children go to the last of them, so an element named more often
  // than it occurs keeps the last value given.
  if (!candidates.empty())
    return ordinal >= 0 && size_t(ordinal) < candidates.size() ? candidates[size_t(ordinal)] : candidates.back();
  boost::shared_ptr<ZElement> descendant;
  if (FindElement(ZString(name), descendant)) return descendant;
  return boost::shared_ptr<ZElement>();
}

}  // namespace tarvo
