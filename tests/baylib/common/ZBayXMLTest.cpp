/*
 * Tests how signal graphs are built from XML, written back, and given saved values through Load.
 * The fixture parses text and constructs a ZSignalBay with the test application as looper, so
 * child classes are found by their registered names. Checks compare either the exact text a graph
 * writes or the ports and element values it ends up with. Building and loading treat names
 * differently, which matters when two children share one: routes resolve to the last child of a
 * name and Load to the first.
 */
#include <boost/shared_ptr.hpp>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZSignalBay.h"
#include "ZSignalPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZBay> BayPtr;

// Binary mode keeps line endings as stored. A file that cannot be opened yields an empty string,
// so the failure shows up later, in the parser or in a comparison.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Changes the first occurrence only. If the text is missing, the assertion records a failure and
// leaves this helper with the string untouched, but the calling test carries on.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Graphs built from XML text through the application's class registry, as documents build them.
class ZBayXMLTest : public ::testing::Test {
 protected:
  // The parsed document lives only for this call, so the finished graph must not depend on it. If
  // the constructor throws, no bay is returned and the exception reaches the test.
  std::unique_ptr<ZSignalBay> Build(const std::string& text) {
    ParsedXML parsed(text);
    return std::unique_ptr<ZSignalBay>(new ZSignalBay(parsed.Root(), &app));
  }

  // Looks the element up by name through the network's whole group, nested networks included. The
  // answer -1 means not found; the values used in these tests lie between 0 and 1, so it cannot be
  // mistaken for one.
  float Value(ZBay& network, const char* name) {
    boost::shared_ptr<ZElement> element;
    if (!network.GetElement() || !network.GetElement()->FindElement(ZString(name), element)) return -1.0f;
    return element->GetZFloat();
  }

  // The looper of every graph built here. As a fixture member it outlives the graphs, which are
  // locals of the test bodies.
  TestApp app;
};

// The routes come before the bays in the text, so they can only work if the children are made
// first. The second "routes" list would feed a into itself, which Route refuses, so reading it
// would raise. Unknown names are passed over: neither the route from "outside" nor the publish of
// "nobody" is an error.
TEST_F(ZBayXMLTest, ChildrenAreMadeBeforeRoutesAndOnlyTheFirstListsAreRead) {
  std::unique_ptr<ZSignalBay> network = Build(
      "<bay name=\"net\" class=\"ZSignalBayClass\">\n"
      "<routes>\n"
      "<route outbay=\"a\" export=\"0\" inbay=\"twin\" import=\"0\">\n</route>\n"
      "<route outbay=\"outside\" export=\"0\" inbay=\"a\" import=\"0\">\n</route>\n"
      "</routes>\n"
      "<bays>\n"
      "<bay name=\"twin\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
      "<bay name=\"a\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
      "<bay name=\"twin\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
      "</bays>\n"
      "<bays>\n<bay name=\"ignored\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n</bays>\n"
      "<routes>\n<route outbay=\"a\" export=\"0\" inbay=\"a\" import=\"0\">\n</route>\n</routes>\n"
      "<publish bay=\"a\" import=\"0\" export=\"0\">\n</publish>\n"
      "<publish bay=\"nobody\" import=\"0\">\n</publish>\n"
      "<publish bay=\"a\">\n</publish>\n"
      "</bay>\n");
  ASSERT_EQ(network->CountBays(), 3);
  EXPECT_STREQ(network->GetName(), "net");
  EXPECT_EQ(network->GetLooper(), &app);
  BayPtr first = network->GetBay(0), a = network->GetBay(1), last = network->GetBay(2);
  // Of the two children named "twin", the route goes to the one at position 2 and the one at
  // position 0 stays unconnected.
  EXPECT_EQ(first->GetImport(0)->GetConnectionCount(), 0);
  EXPECT_TRUE(last->IsRouted(0, a.get(), 0));
  EXPECT_EQ(a->GetImport(0)->GetConnectionCount(), 0);
  // Of three publish entries one takes effect. Where an entry gives both an import and an export,
  // the import is used and the export ignored, hence no exports; an entry with neither publishes
  // nothing.
  ASSERT_EQ(network->CountImports(), 1);
  EXPECT_EQ(network->CountExports(), 0);
  EXPECT_EQ(network->GetAudioImport(0), a->GetImport(0));
  EXPECT_EQ(network->GetImport(0)->GetOwner(), a.get());
}

TEST_F(ZBayXMLTest, ANetworkWritesItsChildrenRoutesAndPublishedPorts) {
  std::unique_ptr<ZSignalBay> network = Build(
      "<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
      "<bay name=\"a\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
      "<bay name=\"b\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
      "</bays>\n<routes>\n<route outbay=\"a\" export=\"0\" inbay=\"b\" import=\"0\">\n</route>\n</routes>\n"
      "<publish bay=\"a\" import=\"0\">\n</publish>\n"
      "</bay>\n");
  // Compared as exact text, so the order of attributes, the line breaks and the sequence of
  // children, routes and published ports are all part of what must stay stable.
  EXPECT_EQ(WrittenXML(network->Extract()),
            "<bay name=\"net\" class=\"ZSignalBayClass\">\n"
            "<bays>\n"
            "<bay name=\"a\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
            "<bay name=\"b\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
            "</bays>\n"
            "<routes>\n"
            "<route outbay=\"a\" export=\"0\" inbay=\"b\" import=\"0\">\n</route>\n"
            "</routes>\n"
            "<publish bay=\"a\" import=\"0\">\n</publish>\n"
            "</bay>\n");

  // A network that has children writes a "routes" element even with no route in it, while one
  // without children, as below, writes neither list.
  std::unique_ptr<ZSignalBay> unrouted = Build(
      "<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
      "<bay name=\"a\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n</bays>\n</bay>\n");
  EXPECT_EQ(WrittenXML(unrouted->Extract()),
            "<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
            "<bay name=\"a\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
            "</bays>\n<routes>\n</routes>\n</bay>\n");
  EXPECT_EQ(WrittenXML(ZSignalBay("input").Extract()), "<bay name=\"input\" class=\"ZSignalBayClass\">\n</bay>\n");
}

// The first graph is written, rebuilt from that text and written again; both texts must match.
TEST_F(ZBayXMLTest, ANetworkWrittenAndReadBackWritesTheSameXML) {
  std::unique_ptr<ZSignalBay> original = Build(ReadFixture("network.xml"));
  const std::string written = WrittenXML(original->Extract());
  std::unique_ptr<ZSignalBay> rebuilt = Build(written);
  EXPECT_EQ(WrittenXML(rebuilt->Extract()), written);

  // Equal texts alone would not reveal something lost in the first reading, since it would be
  // absent from both. So the rebuilt graph itself is checked for its routes, published ports and
  // values. The floats are compared exactly: 0.1f must survive the trip through text.
  ASSERT_EQ(rebuilt->CountBays(), 5);
  BayPtr pass = rebuilt->FindBay("pass"), meter = rebuilt->FindBay("meter"), split = rebuilt->FindBay("split");
  EXPECT_TRUE(pass->IsRouted(1, meter.get(), 1));
  EXPECT_TRUE(meter->IsRouted(0, split.get(), 0));
  ASSERT_EQ(rebuilt->CountAudioImports(), 2);
  ASSERT_EQ(rebuilt->CountAudioExports(), 2);
  EXPECT_EQ(rebuilt->GetAudioImport(1), split->GetImport(1));
  EXPECT_EQ(rebuilt->GetAudioExport(0), pass->GetExport(0));
  EXPECT_EQ(Value(*rebuilt, "Gain"), 0.5f);
  EXPECT_EQ(Value(*rebuilt, "Speed"), 0.1f);
}

// Load sets values in bays that already exist and never builds or joins anything. The saved text
// names a bay "gone" that the network lacks; its Gain of 0.9 must be dropped, not applied to the
// element of the same name in bay "gain". "Speed" sits one network deeper, so the matching by name
// has to descend through "inner".
TEST_F(ZBayXMLTest, LoadReachesElementsByBayNameAndChangesNothingElse) {
  std::unique_ptr<ZSignalBay> network = Build(ReadFixture("network.xml"));
  const std::string before = WrittenXML(network->Extract());
  network->Load(ParsedXML(
                    "<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
                    "<bay name=\"gone\" class=\"ZElementBayClass\">\n"
                    "<element name=\"Gain\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.9\">\n</element>\n"
                    "</bay>\n"
                    "<bay name=\"gain\" class=\"ZElementBayClass\">\n"
                    "<element name=\"Gain\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.25\">\n</element>\n"
                    "</bay>\n"
                    "<bay name=\"inner\" class=\"ZSignalBayClass\">\n<bays>\n"
                    "<bay name=\"speed\" class=\"ZElementBayClass\">\n"
                    "<element name=\"Speed\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.75\">\n</element>\n"
                    "</bay>\n</bays>\n</bay>\n"
                    "</bays>\n<routes>\n</routes>\n</bay>\n")
                    .Root());
  EXPECT_EQ(Value(*network, "Gain"), 0.25f);
  EXPECT_EQ(Value(*network, "Speed"), 0.75f);
  EXPECT_EQ(network->CountBays(), 5);
  // The expected text is the earlier one with just the two values exchanged, 0.5 for 0.25 and 0.1
  // for 0.75, so any other change to bays, routes or attributes fails the comparison.
  std::string expected = before;
  Replace(expected, "floatvalue=\"0.5\"", "floatvalue=\"0.25\"");
  Replace(expected, "floatvalue=\"0.1\"", "floatvalue=\"0.75\"");
  EXPECT_EQ(WrittenXML(network->Extract()), expected);
}

// The twin that a route names is the last of that name; the one Load reaches is the first.
TEST_F(ZBayXMLTest, RoutesJoinTheLastChildOfANameAndLoadTheFirst) {
  // Both twins start at 0, so whichever one Load reaches stands out.
  const char* element = "<element name=\"Level\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0\">\n</element>\n";
  std::unique_ptr<ZSignalBay> network = Build(std::string("<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n") +
                                              "<bay name=\"twin\" class=\"ZElementBayClass\">\n" + element + "</bay>\n" +
                                              "<bay name=\"twin\" class=\"ZElementBayClass\">\n" + element + "</bay>\n" +
                                              "</bays>\n</bay>\n");
  // The saved text leaves out classes and types; the names are enough to find the bay and its
  // element.
  network->Load(ParsedXML(std::string("<bay name=\"net\">\n<bays>\n<bay name=\"twin\">\n") +
                          "<element name=\"Level\" floatvalue=\"0.5\">\n</element>\n</bay>\n</bays>\n</bay>\n")
                    .Root());
  EXPECT_EQ(network->GetBay(0)->GetElement()->GetZFloat(), 0.5f);
  EXPECT_EQ(network->GetBay(1)->GetElement()->GetZFloat(), 0.0f);
}

// Mended: a network whose published port or route belonged to the first of two children of one
// name used to be written naming that name, and read back joined to the last child instead. Such a
// graph is now refused with a clear error when written; with distinct names it writes as before.
TEST_F(ZBayXMLTest, AGraphThatWouldReadBackJoinedToAnotherTwinIsRefusedWhenWritten) {
  // Each row ties the first child to the graph in a different way, since a published port, an
  // outgoing route and an incoming route are each written by bay name.
  const struct {
    const char* what;
    const char* routes;
    const char* publish;
  } rows[] = {
      {"published import", "", "<publish bay=\"first\" import=\"0\">\n</publish>\n"},
      {"route from it", "<route outbay=\"first\" export=\"0\" inbay=\"other\" import=\"0\">\n</route>\n", ""},
      {"route into it", "<route outbay=\"other\" export=\"0\" inbay=\"first\" import=\"0\">\n</route>\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<ZSignalBay> network = Build(
        std::string("<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
                    "<bay name=\"first\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
                    "<bay name=\"twin\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
                    "<bay name=\"other\" class=\"ZThruBayClass\" numchannels=\"1\">\n</bay>\n"
                    "</bays>\n<routes>\n") +
        row.routes + "</routes>\n" + row.publish + "</bay>\n");
    // Shows that the graph can be written while the names differ, so the refusal below comes from
    // the renaming alone.
    EXPECT_NO_THROW(WrittenXML(network->Extract()));
    // The duplicate name has to be given after building. Had the text itself used "twin" twice,
    // the routes would have joined the last twin, and the case of a joined first twin could not
    // arise.
    network->GetBay(0)->SetName("twin");
    try {
      WrittenXML(network->Extract());
      ADD_FAILURE() << "written";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetMessage().ToStdString(),
                "Bay 'net' cannot be saved: two of its children are named 'twin', and a route or published port "
                "belongs to the first.");
    }
  }
}

// Loading applied each bay's values as it went, so a state that could not be restored left the
// bays before it changed; every state is checked before any is applied now.
TEST_F(ZBayXMLTest, ASavedStateThatCannotBeRestoredChangesNoBay) {
  std::unique_ptr<ZSignalBay> network = Build(
      "<bay name=\"net\" class=\"ZSignalBayClass\">\n<bays>\n"
      "<bay name=\"gain\" class=\"ZElementBayClass\">\n"
      "<element name=\"Gain\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.5\">\n</element>\n</bay>\n"
      "<bay name=\"shape\" class=\"ZElementBayClass\">\n"
      "<element name=\"Shape\" class=\"ZElementClass\" type=\"ZBUFFER\">\n"
      "<buffer name=\"s\" length=\"2\" samplerate=\"0\">\n<data values=\"0000000000000000\">\n</data>\n</buffer>\n"
      "</element>\n</bay>\n</bays>\n</bay>\n");
  // The bay "gain" comes first with a valid new value, and "shape" follows with data that Load
  // refuses. Applying values bay by bay would therefore have changed Gain before the error was
  // met.
  boost::shared_ptr<ZXMLElement> saved =
      ParsedXML(
          "<bay name=\"net\">\n<bays>\n"
          "<bay name=\"gain\">\n<element name=\"Gain\" type=\"ZFLOAT\" floatvalue=\"0.25\">\n</element>\n</bay>\n"
          "<bay name=\"shape\">\n<element name=\"Shape\" type=\"ZBUFFER\">\n"
          "<buffer name=\"s\" length=\"2\" samplerate=\"0\">\n<data values=\"zzzzzzzz00000000\">\n</data>\n</buffer>\n"
          "</element>\n</bay>\n</bays>\n</bay>\n")
          .Root();
  EXPECT_THROW(network->Load(saved), ZException);
  // Still 0.5 rather than the saved 0.25, although nothing was wrong with that part of the state.
  EXPECT_EQ(Value(*network, "Gain"), 0.5f);
}

// Each fixture fails at a different stage: making a child, joining a route or publishing a port. A
// route without an import attribute counts as import -1 and is refused by the same position check
// as any other number out of range. The messages are compared whole, including the line break that
// ends the first two.
TEST_F(ZBayXMLTest, GraphXMLThatCannotBeBuiltRaisesAClearError) {
  struct Case {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"bay_class_makes_no_bay.xml",
       "ERROR (ZBay::ZBay(xml)) 'ZElementClass' class (name='x') found in XML, unable to make instance!\n"},
      {"bay_unknown_class.xml", "Unregistered Class ZNoSuchBayClass found in xml\n"},
      {"route_without_import.xml", "Cannot route into import -1 of bay 'b', which has 1 imports."},
      {"route_export_out_of_range.xml", "Cannot route from export 5 of bay 'a', which has 2 exports."},
      {"publish_out_of_range.xml", "Bay 'net' cannot publish import 4 of bay 'a', which has 2 imports."},
  };
  // Taken once before the loop, so a handler left behind by one fixture also shows in the rows
  // after it.
  const int handlers = app.CountHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    try {
      // The constructor throws partway, after some children may already be attached to the
      // application; they have to detach as they are destroyed, or its handler list would keep
      // pointers to dead bays.
      Build(ReadFixture(c.fixture));
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
    // Only the application itself stays attached: the bays made before the failure are gone.
    EXPECT_EQ(app.CountHandlers(), handlers);
  }
}

}  // namespace
