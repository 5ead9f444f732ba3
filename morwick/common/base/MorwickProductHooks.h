// The product's hooks for the start-up of its applications: its name, its messages, its classes,
// and what differs between the deliverables that carry the product's code (the preset version,
// which the framework asks for, is declared in ZProductHooks.h). The hooks shared by every
// deliverable are defined with the product (MorwickProductHooks.cpp; the view application's
// classes with the editor, in MorwickViewClasses.cpp; the processing application's classes, which
// need the engine, in MorwickDocumentClasses.cpp); each deliverable defines the rest itself, with
// its own values:
//
//   hook                      Pro Tools bundle               Audio Unit view
//   GetBundleIdentifier       "com.tarvo.cantorel-rtas"      "com.tarvo.cantorel-au"
//   GetDocumentResourceName   "morwick_rtas.xml"             (none)
//   GetViewResourceName       "morwick_rtas_view.xml"        "morwick_auview.xml"
//
// Every text is a constant C string with static lifetime; callers copy what they keep. The hooks
// keep no state and take no lock.
//
// Thread rule: RegisterCustomScaleMessages runs from the deliverable's module initialiser, on the
// thread that loads it; the others on the thread that makes the applications (the host's main
// thread).
#pragma once

namespace tarvo {

class ZApp;
class ZSignalBay;

// "Cantorel": the name both applications of an instance carry.
const char* GetProductName();

// Defined by each deliverable (see above).
// The bundle whose resources the applications use, and their preferences domain.
const char* GetBundleIdentifier();
// The XML resource of the processing application.
const char* GetDocumentResourceName();
// The XML resource of the view application.
const char* GetViewResourceName();

// The product's own messages, for XML that names them: "MORWICKCUSTOMSCALECANCEL" 16777217, then
// "MORWICKCUSTOMSCALEDONE" 16777216 (ZUSERMESSAGESTART), defined in the registry, which must exist
// (ZMessageRegistry::Create). Raises ZException -1 when either name is
// there already.
void RegisterCustomScaleMessages();
// The processing application's product classes, in app's class registry: "MorwickDocumentClass",
// the product document, then "ZPsolaBayClass", the pitch-correction bay. A name registered before
// keeps its first creator.
void RegisterDocumentClasses(ZApp* app);
// The view application's product classes, in app's class registry.
void RegisterViewClasses(ZApp* app);
// The processing graph's layout: how many of `network`'s inputs, from the first, carry the host's
// signal, where an instance whose type has fewer inputs feeds the others silence. Its
// pitch-correction bays then read their one signal whatever their reference channel. Graph
// thread, before processing starts.
void SetSignalInputs(ZSignalBay* network, int inputs);

}  // namespace tarvo
