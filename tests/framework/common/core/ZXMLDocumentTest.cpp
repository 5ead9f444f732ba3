#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZXMLDocument;
using tarvo::ZXMLElement;
using tarvo::ZXMLTag;
using ElementPtr = boost::shared_ptr<ZXMLElement>;

namespace {

ZXMLDocument Doc(const std::string& text) { return ZXMLDocument(text.data(), int(text.size())); }
std::string Text(const ZXMLDocument& d) { return std::string(d.GetText(), size_t(d.GetLength())); }

TEST(ZXMLWriter, WritesNestedElementsExactly) {
  ElementPtr a(new ZXMLElement("a"));
  a->SetIntAttribute("x", 1);
  a->AddChild(ElementPtr(new ZXMLElement("b")), 0);
  ZXMLElement root;
  root.AddChild(a, 0);
  EXPECT_EQ(Text(root), "<a x=\"1\">\n<b>\n</b>\n</a>\n");
}

TEST(ZXMLWriter, IndentWritesTabsBeforeBothTags) {
  ZXMLElement root;
  root.AddChild(ElementPtr(new ZXMLElement("c")), 2);
  EXPECT_EQ(Text(root), "\t\t<c>\n\t\t</c>\n");
}

TEST(ZXMLWriter, AttributeFormats) {
  ElementPtr e(new ZXMLElement("v"));
  e->SetFloatAttribute("f1", 0.1f);
  e->SetFloatAttribute("f2", 1234567.0f);
  e->SetUIntAttribute("u", 3000000000u);
  e->SetInt64Attribute("big", 123456789012345LL);
  e->SetStringAttribute("s", tarvo::ZString("text"));
  e->SetStringAttribute("n", tarvo::ZString());
  EXPECT_STREQ(e->GetAttribute("f1"), "0.1");
  EXPECT_STREQ(e->GetAttribute("f2"), "1.23457e+06");
  EXPECT_STREQ(e->GetAttribute("u"), "-1294967296");
  EXPECT_EQ(e->GetUIntAttribute("u"), 3000000000u);
  EXPECT_EQ(e->GetInt64Attribute("big"), 123456789012345LL);
  EXPECT_STREQ(e->GetAttribute("s"), "text");
  EXPECT_STREQ(e->GetAttribute("n"), "");
}

TEST(ZXMLWriter, WhatItWritesReadsBack) {
  ElementPtr a(new ZXMLElement("bay"));
  a->SetAttribute("name", "PsolaBay");
  a->SetIntAttribute("numchannels", 2);
  ElementPtr inner(new ZXMLElement("element"));
  inner->SetFloatAttribute("floatvalue", -12.5f);
  a->AddChild(inner, 0);
  ZXMLElement root;
  root.AddChild(a, 0);
  ZXMLDocument back(root.GetText(), root.GetLength());
  ElementPtr bay = back.GetNamedChild("bay", 0);
  ASSERT_TRUE(bay);
  EXPECT_STREQ(bay->GetAttribute("name"), "PsolaBay");
  EXPECT_EQ(bay->GetIntAttribute("numchannels"), 2);
  ElementPtr element = bay->GetNamedChild("element", 0);
  ASSERT_TRUE(element);
  EXPECT_FLOAT_EQ(element->GetFloatAttribute("floatvalue"), -12.5f);
}

// Values used to be written as they stood, so a quote or '>' in a user's text (a custom scale's
// name) ended the value early and the rest of it became attributes or elements of its own. Every
// value now reads back exactly as it was set, with the element's attributes unchanged.
TEST(ZXMLWriter, AnyAttributeTextReadsBackAsItselfAndAddsNothing) {
  const char* values[] = {
      "plain",
      "",
      "Tom & Jerry",
      "a < b > c",
      "it's \"quoted\"",
      "x\" exposed=\"true",
      "\"><element name=\"key\" int32value=\"5\">",
      "&amp; stays &amp;",
      "&#60; &lt",
  };
  for (const char* value : values) {
    SCOPED_TRACE(value);
    ElementPtr scale(new ZXMLElement("element"));
    scale->SetAttribute("name", value);
    scale->SetAttribute("type", "ZDISCRETE");
    ZXMLElement root;
    root.AddChild(scale, 0);
    ZXMLDocument back(root.GetText(), root.GetLength());
    ASSERT_EQ(back.CountChildren(), 1);
    ElementPtr read = back.GetChild(0);
    EXPECT_EQ(read->CountAttributes(), 2);
    EXPECT_STREQ(read->GetAttribute("name"), value);
    EXPECT_STREQ(read->GetAttribute("type"), "ZDISCRETE");
    EXPECT_EQ(read->CountChildren(), 0);
  }
}

TEST(ZXMLWriter, OnlyTheFiveMarkupCharactersAreEscaped) {
  ElementPtr e(new ZXMLElement("e"));
  e->SetAttribute("v", "&<>\"' /=%;");
  ZXMLElement root;
  root.AddChild(e, 0);
  EXPECT_EQ(Text(root), "<e v=\"&amp;&lt;&gt;&quot;&apos; /=%;\">\n</e>\n");
}

TEST(ZXMLReader, EntitiesInAttributeValuesAreDecodedAndOtherAmpersandsKept) {
  struct Case {
    const char* written;
    const char* read;
  };
  const Case cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&File", "&File"},           // a menu title's mnemonic, no entity
      {"a &b; c", "a &b; c"},       // unknown entity
      {"&#0; &#200; &#x;", "&#0; &#200; &#x;"},  // outside ASCII or empty: left alone
      {"&amp", "&amp"},             // no semicolon
      {"&amp;lt;", "&lt;"},         // decoded once only
  };
  for (const Case& c : cases) {
    auto doc = Doc(std::string("<x v=\"") + c.written + "\" />");
    ASSERT_TRUE(doc.GetChild(0)) << c.written;
    EXPECT_STREQ(doc.GetChild(0)->GetAttribute("v"), c.read) << c.written;
  }
}

TEST(ZXMLReader, TypedGettersAnswerDefaultsWhenAbsent) {
  ZXMLElement e("x");
  EXPECT_EQ(e.GetInt8Attribute("a"), 0);
  EXPECT_EQ(e.GetUInt8Attribute("a"), 255);
  EXPECT_EQ(e.GetInt16Attribute("a"), -1);
  EXPECT_EQ(e.GetUInt16Attribute("a"), 65535);
  EXPECT_EQ(e.GetIntAttribute("a"), -1);
  EXPECT_EQ(e.GetUIntAttribute("a"), 4294967295u);
  EXPECT_EQ(e.GetInt64Attribute("a"), -1);
  EXPECT_EQ(e.GetUInt64Attribute("a"), ~uint64_t(0));
  EXPECT_EQ(e.GetFloatAttribute("a"), 0.0f);
  EXPECT_EQ(e.GetDoubleAttribute("a"), 0.0);
  EXPECT_EQ(e.GetZFloatAttribute("a"), 0.0f);
  EXPECT_FALSE(e.GetBoolAttribute("a"));
  EXPECT_FALSE(e.GetStringAttribute("a"));
  EXPECT_EQ(e.GetAttribute("a"), nullptr);
}

TEST(ZXMLReader, TypedGettersConvertLikeTheCLibrary) {
  auto doc = Doc("<x i=\" 42abc\" n=\"-7\" b1=\"true\" b2=\"TRUE\" big=\"300\" f=\"0.1\" d=\"0.1\" />");
  ElementPtr x = doc.GetChild(0);
  ASSERT_TRUE(x);
  EXPECT_EQ(x->GetIntAttribute("i"), 42);
  EXPECT_EQ(x->GetUIntAttribute("n"), 4294967289u);
  EXPECT_EQ(x->GetUInt8Attribute("big"), 44);  // low 8 bits of 300
  EXPECT_EQ(x->GetInt8Attribute("big"), 44);
  EXPECT_TRUE(x->GetBoolAttribute("b1"));
  EXPECT_FALSE(x->GetBoolAttribute("b2"));
  EXPECT_EQ(x->GetFloatAttribute("f"), 0.1f);
  EXPECT_EQ(x->GetDoubleAttribute("d"), double(0.1f));  // single precision, then widened
}

TEST(ZXMLReader, DuplicateAttributesFirstForGettersLastForStrings) {
  auto doc = Doc("<a b=\"1\" b=\"2\"/>");
  ElementPtr a = doc.GetChild(0);
  ASSERT_TRUE(a);
  EXPECT_STREQ(a->GetAttribute("b"), "1");
  EXPECT_EQ(a->GetIntAttribute("b"), 1);
  EXPECT_EQ(a->GetStringAttribute("b")->ToStdString(), "2");
}

TEST(ZXMLReader, TagForms) {
  struct Case {
    const char* text;
    const char* name;
    int kind;
    int attributes;
  };
  const Case cases[] = {
      {"<a/>", "a/", 1, 0},       // no space before the slash: an open tag named "a/"
      {"<a />", "a", 0, 0},       // self-closing
      {"<a b=\"1\"/>", "a", 0, 1},
      {"</a>", "a", -1, 0},
      {"<a b=5>", "a", 1, 0},     // a bare value running up to '>' is not stored
      {"<a b=5 >", "a", 1, 1},
      {"<a b = \"1\" >", "a", 1, 1},
      {"<!-- c >", "!--", 0, 0},  // not blanked: it does not end in "--"
  };
  for (const Case& c : cases) {
    auto doc = Doc(c.text);
    ZXMLTag tag;
    int end = doc.ParseTag(tag, 0);
    EXPECT_EQ(end, int(std::strlen(c.text)) - 1) << c.text;
    EXPECT_STREQ(tag.name, c.name) << c.text;
    EXPECT_EQ(tag.kind, c.kind) << c.text;
    EXPECT_EQ(tag.attributeCount, c.attributes) << c.text;
  }
}

TEST(ZXMLReader, BareValuesSkipWhatPrecedesTheFirstDigit) {
  auto bare = Doc("<x v=-3 />");
  EXPECT_STREQ(bare.GetChild(0)->GetAttribute("v"), "3");
  auto quoted = Doc("<x v=\"-3\"/>");
  EXPECT_STREQ(quoted.GetChild(0)->GetAttribute("v"), "-3");
}

TEST(ZXMLReader, EmptyElementWithAttribute) {
  auto doc = Doc("<app title=\"x\"></app>");
  ASSERT_EQ(doc.CountChildren(), 1);
  ElementPtr app = doc.GetChild(0);
  EXPECT_STREQ(app->GetName(), "app");
  EXPECT_EQ(app->GetLength(), 0);
  EXPECT_STREQ(app->GetAttribute("title"), "x");
}

TEST(ZXMLReader, NestedElementsOfTheSameName) {
  auto doc = Doc(std::string(ZXMLDocument::kDeclaration) + "\n<!-- note -->\n<a><a></a></a>\n");
  ASSERT_EQ(doc.CountChildren(), 1);
  ElementPtr a = doc.GetChild(0);
  EXPECT_EQ(std::string(a->GetText(), size_t(a->GetLength())), "<a></a>");
  EXPECT_EQ(a->CountNamedChildren("a"), 1);
}

// Mended: a comment holding a '>' used to end at that '>' and become an element named "!--", which
// the writer then wrote as "<!-->" ... "</!-->", a text that never read back. A comment now runs to
// the next "-->" whatever it holds, and one left open makes the text incomplete.
TEST(ZXMLReader, ACommentRunsToTheNextEndMarkWhateverItHolds) {
  const struct {
    const char* text;
    const char* children;  // the names of the top-level children, in order
    bool complete;
  } rows[] = {
      {"<!-- a plain comment --><x />", "x", true},
      {"<!-- a > b --><x />", "x", true},
      {"<!-- <y> </y> <z /> --><x />", "x", true},
      {"<!----><x />", "x", true},
      {"<!-- - -- -><x /> --><w />", "w", true},
      {"<x /><!-- never closed <y />", "x", false},
      {"<x /><!-- never closed -- >", "x", false},
      {"<!--x><y />", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    for (bool fromFile : {false, true}) {
      std::string names;
      bool complete;
      if (!fromFile) {
        auto doc = Doc(row.text);
        for (int i = 0; i < doc.CountChildren(); ++i) names += doc.GetChild(i)->GetName();
        complete = doc.IsComplete();
      } else {
        // Inside an element a comment is kept in its text, as a file read whole keeps it; the
        // element's own parse skips it.
        auto doc = Doc(std::string("<holder>") + row.text + "</holder>");
        ElementPtr holder = doc.GetChild(0);
        ASSERT_TRUE(holder);
        if (!row.complete) {
          EXPECT_FALSE(doc.IsComplete() && holder->IsComplete());
          continue;
        }
        EXPECT_TRUE(doc.IsComplete());
        for (int i = 0; i < holder->CountChildren(); ++i) names += holder->GetChild(i)->GetName();
        complete = holder->IsComplete();
      }
      EXPECT_EQ(names, row.children) << (fromFile ? "inside an element" : "at the top");
      EXPECT_EQ(complete, row.complete);
    }
  }
}

// Declarations, processing instructions, stray '<' and names the writer could not write back make
// no element; what follows them is read as usual.
TEST(ZXMLReader, OnlyTagsWithElementNamesMakeElements) {
  const struct {
    const char* text;
    const char* children;
  } rows[] = {
      {"<?xml version=\"1.0\" ?><x />", "x"},
      {"<!DOCTYPE x><x />", "x"},
      {"<?pi stuff ?><x />", "x"},
      {"<a<b />", "b"},
      {"< <x />", "x"},
      {"<><x />", "x"},
      {"<x /><>", "x"},
      {"<//a><x />", "x"},
      {"<a=b /><x />", "x"},
      {"<a\"b /><x />", "x"},
      {"<a\tb /><x />", "x"},
      {"<x>1 < 2</x>", "x"},
  };
  for (const auto& row : rows) {
    auto doc = Doc(row.text);
    std::string names;
    for (int i = 0; i < doc.CountChildren(); ++i) names += doc.GetChild(i)->GetName();
    EXPECT_EQ(names, row.children) << row.text;
  }
  auto text = Doc("<x>1 < 2</x>");
  EXPECT_EQ(std::string(text.GetChild(0)->GetText()), "1 < 2");
}

// Mended: names holding '<', '=' or a space, or beginning with '/', used to be written into a text
// that read back as other elements and attributes. The writer now refuses them and names the element.
TEST(ZXMLWriter, RefusesNamesThatWouldReadBackOtherwise) {
  const struct {
    const char* element;
    const char* attribute;
  } rows[] = {
      {"", "a"},     {"a<b", "a"}, {"/a", "a"},  {"!--", "a"}, {"?x", "a"},  {"a b", "a"},
      {"a=b", "a"},  {"a\"b", "a"}, {"a>b", "a"}, {"a\nb", "a"}, {"ok", ""},   {"ok", "/b"},
      {"ok", "b=c"}, {"ok", "b c"}, {"ok", "b>"}, {"ok", "<b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.element) + " " + row.attribute);
    ElementPtr child(new ZXMLElement(row.element));
    child->SetAttribute(row.attribute, "1");
    ZXMLElement parent("parent");
    try {
      parent.AddChild(child, 0);
      ADD_FAILURE() << "written: " << parent.GetText();
    } catch (const tarvo::ZException& e) {
      EXPECT_NE(e.GetMessage().ToStdString().find(std::string("\"") + row.element + "\""),
                std::string::npos);
    }
    EXPECT_EQ(parent.GetLength(), 0) << "nothing is written";
  }
}

// Attribute names the writer would refuse are dropped by the reader; a value of the longest length
// kept reads back whole even when every character of it is written as an entity.
TEST(ZXMLReader, WhatItKeepsTheWriterWritesBackUnchanged) {
  ElementPtr x = Doc("<x =\"0\" b\"c=\"1\" !d=\"2\" e=\"3\" />").GetChild(0);
  ASSERT_TRUE(x);
  ASSERT_EQ(x->CountAttributes(), 1);
  EXPECT_STREQ(x->GetAttributeName(0), "e");

  const std::string quotes(39999, '"');
  ElementPtr v(new ZXMLElement("v"));
  v->SetAttribute("q", quotes.c_str());
  ZXMLElement root;
  root.AddChild(v, 0);
  ZXMLDocument back(root.GetText(), root.GetLength());
  ASSERT_TRUE(back.GetChild(0));
  EXPECT_EQ(std::string(back.GetChild(0)->GetAttribute("q")), quotes);
}

// Texts an attacker would choose to make a reader rescan: each is read in one pass, so these
// finish at once where they used to take minutes.
TEST(ZXMLReader, HostileTextsAreReadInOnePass) {
  const size_t n = 1000000;
  const std::string lessThans = "<preset>" + std::string(n, '<');
  auto doc = Doc(lessThans);
  EXPECT_FALSE(doc.IsComplete());
  EXPECT_EQ(doc.CountChildren(), 1) << "the unfinished element, as far as it goes";

  auto open = Doc("<preset>" + std::string(n, '<') + "</preset>");
  EXPECT_TRUE(open.IsComplete());
  ASSERT_EQ(open.CountChildren(), 1);
  EXPECT_EQ(size_t(open.GetChild(0)->GetLength()), n);

  std::string quoted = "<preset><a v=\"";
  quoted += std::string(n, '<') + "\" /></preset>";
  EXPECT_TRUE(Doc(quoted).IsComplete());

  std::string many;
  for (size_t i = 0; i < 100000; ++i) many += "<bay />";
  auto wide = Doc(many);
  const int count = wide.CountNamedChildren("bay");
  ASSERT_EQ(count, 100000);
  for (int i = 0; i < count; ++i) ASSERT_TRUE(wide.GetNamedChild("bay", i));

  std::string attributes = "<x";
  for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  attributes += " />";
  ElementPtr x = Doc(attributes).GetChild(0);
  ASSERT_TRUE(x);
  for (int i : {0, 50000, 99999}) EXPECT_STREQ(x->GetAttribute(("a" + std::to_string(i)).c_str()), "1");
  EXPECT_FALSE(x->GetAttribute("a100000"));
}

TEST(ZXMLReader, ElementsNestedDeeperThanTheLimitMakeTheTextIncomplete) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  EXPECT_TRUE(Doc(nested(ZXMLDocument::kMaxDepth)).IsComplete());
  EXPECT_FALSE(Doc(nested(ZXMLDocument::kMaxDepth + 1)).IsComplete());
  EXPECT_FALSE(Doc(nested(1000000)).IsComplete());
}

TEST(ZXMLReader, ChildLookupByIndexAndName) {
  auto doc = Doc("<view /><other /><view />");
  EXPECT_EQ(doc.CountChildren(), 3);
  EXPECT_EQ(doc.CountNamedChildren("view"), 2);
  EXPECT_TRUE(doc.GetNamedChild("view", 1));
  EXPECT_FALSE(doc.GetNamedChild("view", 2));
  EXPECT_FALSE(doc.GetChild(-1));
  EXPECT_FALSE(doc.GetChild(3));
}

TEST(ZXMLReader, AddChildMakesTheNextLookupParseAgain) {
  ZXMLElement root("root");
  EXPECT_EQ(root.CountChildren(), 0);
  root.AddChild(ElementPtr(new ZXMLElement("one")), 0);
  EXPECT_EQ(root.CountChildren(), 1);
  root.AddChild(ElementPtr(new ZXMLElement("two")), 0);
  EXPECT_EQ(root.CountChildren(), 2);
  EXPECT_STREQ(root.GetChild(1)->GetName(), "two");
}

TEST(ZXMLReader, UnfinishedInputEndsTheParse) {
  const char* cases[] = {"<a b=\"1", "<a>never closed", "<", "<a", "<a><b></a"};
  for (const char* text : cases) {
    auto doc = Doc(text);
    EXPECT_LE(doc.CountChildren(), 1) << text;
  }
  auto open = Doc("<a>never closed");
  ASSERT_EQ(open.CountChildren(), 1);
  EXPECT_EQ(std::string(open.GetChild(0)->GetText()), "never closed");
}

TEST(ZXMLReader, ATextIsCompleteOnlyWhenNoElementIsLeftOpen) {
  struct Case {
    const char* text;
    bool complete;
  };
  const Case cases[] = {
      {"", true},
      {"no elements at all", true},
      {"<a />", true},
      {"<a>\n<b>\n</b>\n</a>\n", true},
      {"<a>\n<b>\n</b>\n</a>\n<c>\n</c>\n", true},
      {"<a>\n<b>\n</b>\n", false},       // cut before the closing tag
      {"<a>\n<b>\n</b>\n</a", false},    // cut inside it
      {"<a>\n<b>\n</b>\n</a>\n<c", false},  // cut inside the next tag
      {"<a>\n<b>\n</a>\n", false},       // a closing tag missing inside
      {"<a>\n</b>\n</b>\n</a>\n", false},  // closing tags too many inside
  };
  for (const Case& c : cases) {
    auto doc = Doc(c.text);
    EXPECT_EQ(doc.IsComplete(), c.complete) << c.text;
  }
  ZXMLElement root;
  root.AddChild(ElementPtr(new ZXMLElement("a")), 0);
  EXPECT_TRUE(root.IsComplete());
}

TEST(ZXMLReader, OverlongNamesAndValuesAreCutNotOverrun) {
  const std::string name(100, 'n');
  const std::string value(50000, 'v');
  auto doc = Doc("<" + name + " a=\"" + value + "\" />");
  ElementPtr e = doc.GetChild(0);
  ASSERT_TRUE(e);
  EXPECT_EQ(std::strlen(e->GetName()), 63u);
  EXPECT_EQ(std::strlen(e->GetAttribute("a")), 39999u);
}

}  // namespace
