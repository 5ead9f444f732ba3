// The graph XML of ZBay: the constructor from a "bay" element, the writer (ExtractHeader,
// ExtractBody) and Load, which applies saved element values to a graph that exists.
#include <string>

#include "ZAppServices.h"
#include "ZBay.h"
#include "ZClassRegistry.h"
#include "ZDebug.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPort.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<ZXMLElement> XMLPtr;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The position under which `port` is routed through `bay`: its place in the bay's list, or, for a
// port that list does not hold, the index the port records.
int PositionIn(ZBay* bay, ZPort* port, bool import) {
  const int position = bay ? (import ? bay->FindImport(port) : bay->FindExport(port)) : -1;
  return position >= 0 ? position : int(port->GetIndex());
}

}  // namespace

// The name under which a route or publish element names `bay`. The reader takes the last child of
// a name, so a child that an earlier sibling's name hides cannot be named: writing it would read
// back as a different graph.
const char* ZBay::NameOfChildForXML(ZBay* bay) const {
  if (!bay) return "";
  const boost::shared_ptr<ZBay> named = LastChildNamed(bay->GetName());
  if (named && named.get() != bay)
    ZTHROW(-1, std::string("Bay '") + GetName() + "' cannot be saved: two of its children are named '" +
                   bay->GetName() + "', and a route or published port belongs to the first.");
  return bay->GetName();
}

ZBay::ZBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper) : ZHandler(element, looper) {
  if (!element) ZTHROW(-1, "Bay XML is missing.");
  try {
    BuildFromXML(element);
  } catch (...) {
    // The destructor does not run for a bay whose constructor fails: the children made so far
    // are unhooked and released here, so that none keeps a route or a parent pointer to it.
    ReleaseChildren();
    throw;
  }
}

// Every child is made before the first route, so a route may name a child listed after it.
void ZBay::BuildFromXML(boost::shared_ptr<ZXMLElement> element) {
  if (XMLPtr bays = element->GetNamedChild("bays", 0)) MakeChildren(bays);
  if (XMLPtr routes = element->GetNamedChild("routes", 0)) MakeRoutes(routes);
}

void ZBay::MakeChildren(boost::shared_ptr<ZXMLElement> bays) {
  const int count = bays->CountNamedChildren("bay");
  for (int i = 0; i < count; ++i) {
    XMLPtr child = bays->GetNamedChild("bay", i);
    if (!child) continue;
    const std::string className = OrEmpty(child->GetAttribute("class"));
    const std::string childName = OrEmpty(child->GetAttribute("name"));
    ZTrace("Bay '%s' is adding an instance of class '%s' named '%s'\n", GetName(), className.c_str(),
           childName.c_str());
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, std::string("Bay '") + GetName() + "' has no application to make its bays.");
    boost::shared_ptr<ZBay> bay =
        boost::dynamic_pointer_cast<ZBay>(app->GetClassRegistry()->Create(className.c_str(), child));
    // A registered class that makes something other than a bay cannot join the graph.
    if (!bay)
      ZTHROW(-1, "ERROR (ZBay::ZBay(xml)) '" + className + "' class (name='" + childName +
                     "') found in XML, unable to make instance!\n");
    AddBay(bay);
  }
}

// A route naming a bay that is not a child is passed over: a network writes the routes that
// enter its children from outside, and only the enclosing network can make them. Positions that
// are absent or outside the lists are refused by Route.
void ZBay::MakeRoutes(boost::shared_ptr<ZXMLElement> routes) {
  const int count = routes->CountNamedChildren("route");
  for (int i = 0; i < count; ++i) {
    XMLPtr route = routes->GetNamedChild("route", i);
    if (!route) continue;
    boost::shared_ptr<ZBay> receiver = LastChildNamed(route->GetAttribute("inbay"));
    boost::shared_ptr<ZBay> sender = LastChildNamed(route->GetAttribute("outbay"));
    if (!receiver || !sender) continue;
    receiver->Route(route->GetIntAttribute("import"), sender.get(), route->GetIntAttribute("export"));
  }
}

boost::shared_ptr<ZXMLElement> ZBay::ExtractHeader() {
  XMLPtr element(new ZXMLElement("bay"));
  element->SetAttribute("name", GetName());
  element->SetAttribute("class", "ZBayClass");
  return element;
}

// Route numbers are written as positions in the lists of the bays a route names, the numbers the
// constructor reads; for every port a bay owns they equal the index the port records.
void ZBay::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  if (!element) return;
  if (CountBays() == 0) {
    boost::shared_ptr<ZElement> elements = GetElement();
    if (elements && elements->archivable) element->AddChild(elements->Extract(), 0);
    return;
  }
  XMLPtr bays(new ZXMLElement("bays"));
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZBay> child = GetBay(i)) bays->AddChild(child->Extract(), 0);
  element->AddChild(bays, 0);

  XMLPtr routes(new ZXMLElement("routes"));
  for (int i = 0; i < CountBays(); ++i) {
    boost::shared_ptr<ZBay> child = GetBay(i);
    if (!child) continue;
    for (int k = 0; k < child->CountImports(); ++k) {
      ZPort* port = child->GetImport(k);
      for (int c = 0; c < port->GetConnectionCount(); ++c) {
        ZBay* sender = port->GetConnectedBay(c);
        XMLPtr route(new ZXMLElement("route"));
        route->SetAttribute("outbay", NameOfChildForXML(sender));
        route->SetIntAttribute("export", PositionIn(sender, port->GetConnectedPort(c), false));
        route->SetAttribute("inbay", NameOfChildForXML(child.get()));
        route->SetIntAttribute("import", k);
        routes->AddChild(route, 0);
      }
    }
  }
  element->AddChild(routes, 0);

  for (int direction = 0; direction < 2; ++direction) {
    const bool import = direction == 0;
    const int count = import ? CountImports() : CountExports();
    for (int i = 0; i < count; ++i) {
      ZPort* port = import ? GetImport(i) : GetExport(i);
      ZBay* owner = port->GetOwner();
      XMLPtr publish(new ZXMLElement("publish"));
      publish->SetAttribute("bay", NameOfChildForXML(owner));
      publish->SetIntAttribute(import ? "import" : "export", PositionIn(owner, port, import));
      element->AddChild(publish, 0);
    }
  }
}

// Each child applies its part through its own Load, so a class that reacts to loaded values does
// so also inside a network.
void ZBay::Load(boost::shared_ptr<ZXMLElement> element) {
  CheckLoad(element);
  LoadValues(element);
}

void ZBay::CheckLoad(boost::shared_ptr<ZXMLElement> element) {
  if (!element) return;
  if (XMLPtr bays = element->GetNamedChild("bays", 0)) {
    for (int i = 0; i < bays->CountNamedChildren("bay"); ++i) {
      XMLPtr saved = bays->GetNamedChild("bay", i);
      boost::shared_ptr<ZBay> child = saved ? FindBay(saved->GetAttribute("name")) : boost::shared_ptr<ZBay>();
      if (child) child->CheckLoad(saved);
    }
  }
  XMLPtr state = element->GetNamedChild("element", 0);
  boost::shared_ptr<ZElement> elements = GetElement();
  if (state && elements) elements->CheckLoad(state);
}

void ZBay::LoadValues(boost::shared_ptr<ZXMLElement> element) {
  if (!element) return;
  if (XMLPtr bays = element->GetNamedChild("bays", 0)) {
    for (int i = 0; i < bays->CountNamedChildren("bay"); ++i) {
      XMLPtr saved = bays->GetNamedChild("bay", i);
      boost::shared_ptr<ZBay> child = saved ? FindBay(saved->GetAttribute("name")) : boost::shared_ptr<ZBay>();
      if (child) child->Load(saved);
    }
  }
  XMLPtr state = element->GetNamedChild("element", 0);
  boost::shared_ptr<ZElement> elements = GetElement();
  if (state && elements) elements->Load(state);
}

}  // namespace tarvo
