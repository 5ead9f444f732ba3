/*
 * Checks the life of a view: its defaults, how it joins and leaves a parent, window and document,
 * how it is read from XML, how its subviews are searched and locked, and how it lets go of
 * elements. A view has at most one parent, and joining an attached parent brings the window first
 * and then the document. Recording views write these steps to the log of the shared application
 * object, which tests clear before the step they examine. Several tests drop their shared pointers
 * in a chosen order, because the order of destruction is what they check. One test runs walks on a
 * second thread to show that they wait for a lock.
 */
#include <boost/shared_ptr.hpp>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "TestSupport.h"
#include "ViewSupport.h"
#include "ZDocument.h"
#include "ZDrawingContext.h"
#include "ZFont.h"
#include "ZShape.h"
#include "ZStringView.h"
#include "ZView.h"
#include "ZWindow.h"
#include "mach/SemaphoreProbe.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZViewTreeTest : public ::testing::Test {
 protected:
  // Holds the event log that the recording views write to, and is handed to the views, windows,
  // documents and elements made in the tests.
  ViewApp app;
};

struct DefaultsRow {
  const char* constructor;
  // The view is made along with the table and kept alive by it until the test ends.
  boost::shared_ptr<ZView> view;
  ZRect frame;
  ZRect bounds;
};

TEST_F(ZViewTreeTest, BothCodeConstructorsGiveTheDocumentedDefaults) {
  // A view made from a name alone is 1 x 1 at the origin. A view made from a frame gets bounds of
  // the same size starting at zero: 110 - 10 = 100 by 70 - 20 = 50.
  const std::vector<DefaultsRow> rows = {
      {"name", boost::shared_ptr<ZView>(new ZView("a", &app, 0)), ZRect(0, 0, 1, 1), ZRect(0, 0, 1, 1)},
      {"frame", boost::shared_ptr<ZView>(new ZView("b", ZRect(10, 20, 110, 70), &app, 0)), ZRect(10, 20, 110, 70),
       ZRect(0, 0, 100, 50)},
  };
  const ZColor black = {0, 0, 0, 255}, white = {255, 255, 255, 255}, green = {0, 255, 0, 255};
  for (const DefaultsRow& row : rows) {
    SCOPED_TRACE(row.constructor);
    ZView& v = *row.view;
    EXPECT_EQ(v.GetFrame(), row.frame);
    EXPECT_EQ(v.GetBoundsRect(), row.bounds);
    EXPECT_EQ(v.GetWindowOffset(), ZPoint(0, 0));
    EXPECT_EQ(v.GetMinWidth(), 1);
    EXPECT_EQ(v.GetMinHeight(), 1);
    EXPECT_EQ(v.GetMaxWidth(), 10000);
    EXPECT_EQ(v.GetMaxHeight(), 10000);
    EXPECT_EQ(v.GetFlex(), 0);
    EXPECT_EQ(v.GetAlign(), ZView::kAlignCenter);
    EXPECT_TRUE(v.IsVisible());
    EXPECT_FALSE(v.GetFill());
    EXPECT_EQ(v.GetAnchorMask(), 0u);
    EXPECT_EQ(v.GetPenColor(), black);
    EXPECT_EQ(v.GetBrushColor(), black);
    EXPECT_EQ(v.GetBackgroundColor(), white);
    EXPECT_FALSE(v.GetDrawBackground());
    EXPECT_EQ(v.GetFrameStyle(), ZView::kFrameOff);
    EXPECT_EQ(v.GetFrameRadius(), 10);
    EXPECT_EQ(v.GetFrameWidth(), 1);
    EXPECT_EQ(v.GetFrameStrokeColor(), green);
    EXPECT_EQ(v.GetFrameFillColor(), green);
    EXPECT_EQ(v.GetHorizontalScale(), 1.0f);
    EXPECT_EQ(v.GetVerticalScale(), 1.0f);
    EXPECT_EQ(v.GetPenWidth(), 1);
    // Stops the test on a missing font, since the lines below read through the pointer.
    ASSERT_NE(v.GetFont(), nullptr);
    EXPECT_EQ(v.GetFont()->GetTypeface().ToStdString(), "Arial");
    EXPECT_EQ(v.GetFont()->GetHeight(), 12);
    EXPECT_FALSE(v.GetFont()->IsBold());
    EXPECT_TRUE(v.GetOpaqueShape().IsEmpty());
    // A new view starts out due for drawing, before anything has invalidated it.
    EXPECT_TRUE(v.NeedsRedraw());
    EXPECT_FALSE(v.HasTooltip());
    EXPECT_FALSE(v.IsAttached());
    EXPECT_EQ(v.GetParent(), nullptr);
    EXPECT_EQ(v.GetBackgroundBitmap(), nullptr);
    EXPECT_EQ(v.GetTooltipTimer(), nullptr);
    EXPECT_STREQ(v.GetClassName(), "ZViewClass");
    EXPECT_EQ(v.GetClassNameString().ToStdString(), "ZViewClass");
  }
}

TEST_F(ZViewTreeTest, AddingAViewThatHasAParentChangesNoListAndSendsNothing) {
  boost::shared_ptr<ZWindow> window = MakeWindow(app);
  window->AttachViews();
  auto first = MakeView(app, "first", ZRect(0, 0, 10, 10));
  auto second = MakeView(app, "second", ZRect(0, 0, 10, 10));
  auto child = MakeView(app, "child", ZRect(0, 0, 5, 5));
  // The first parent stays outside the window throughout, so if the child became attached later,
  // that could only come from the second.
  first->AddSubview(child, false);  // detached parent: nothing is sent
  window->GetRootView()->AddSubview(second, false);
  app.log.clear();

  // The second parent is attached, so accepting the child would log an attach event and raise its
  // count. The repeated add to the first parent must not list the child twice either.
  second->AddSubview(child, false);
  first->AddSubview(child, false);
  EXPECT_EQ(first->CountSubviews(), 1);
  EXPECT_EQ(second->CountSubviews(), 0);
  EXPECT_EQ(child->GetParent(), first.get());
  EXPECT_FALSE(child->IsAttached());
  EXPECT_TRUE(app.log.empty());
}

// The list ends up as b, a. Both views cover (10, 10) and the search runs from the end of the
// list, so it meets "a" first; with plain appends it would have answered "b".
TEST_F(ZViewTreeTest, InsertFirstPutsTheViewAtIndexZeroWhereTheHitTestFindsItLast) {
  ZView parent("p", ZRect(0, 0, 100, 100), &app, 0);
  auto a = MakeView(app, "a", ZRect(0, 0, 50, 50));
  auto b = MakeView(app, "b", ZRect(0, 0, 50, 50));
  parent.AddSubview(a, false);
  parent.AddSubview(b, true);
  int index = -1;
  ASSERT_TRUE(parent.IndexOfSubview(b.get(), index));
  EXPECT_EQ(index, 0);
  boost::shared_ptr<ZView> hit;
  ASSERT_TRUE(parent.FindChildAt(hit, ZPoint(10, 10)));
  EXPECT_EQ(hit, a);
  boost::shared_ptr<ZView> out;
  // Two subviews have the indexes 0 and 1, so 2 is past the end: the call returns false and the
  // pointer stays empty.
  EXPECT_FALSE(parent.GetSubview(out, 2));
  EXPECT_EQ(out, nullptr);
}

TEST_F(ZViewTreeTest, AViewAddedToAnAttachedParentWithADocumentIsAttachedThenGivenTheDocument) {
  boost::shared_ptr<ZDocument> doc(new ZDocument(ParseXML("<document name=\"doc\" />\n"), &app));
  boost::shared_ptr<ZWindow> window = MakeWindow(app);
  window->AttachViews();
  // The root learns of the document through this message, and it passes it on to views added
  // later.
  boost::shared_ptr<ZMessage> docNew(new ZMessage(ZDOCUMENTNEW));
  docNew->AddItem("Document", doc);
  window->GetRootView()->HandleZMessage(docNew);
  app.log.clear();

  auto view = MakeView(app, "v", ZRect(0, 0, 10, 10));
  window->GetRootView()->AddSubview(view, false);
  // The window must come first, so that a view handling the document change can already reach its
  // window.
  EXPECT_EQ(app.log, (EventLog{"v AttachedToWindow", "v DocumentChanged"}));
  EXPECT_EQ(view->GetWindow(), window.get());
  EXPECT_EQ(view->GetDocument(), doc.get());

  EXPECT_EQ(view->GetDrawingContext(), window->GetDrawingContext());
  // Without this check the comparison above would also hold for two empty pointers.
  ASSERT_NE(window->GetDrawingContext(), nullptr);

  // Removal undoes the window, the drawing context and the parent link.
  window->GetRootView()->RemoveSubview(view);
  EXPECT_EQ(app.log.back(), "v DetachedFromWindow");
  EXPECT_EQ(view->GetDrawingContext(), nullptr);
  EXPECT_FALSE(view->IsAttached());
  EXPECT_EQ(view->GetParent(), nullptr);
  EXPECT_EQ(view->GetDocument(), doc.get());  // a removed view keeps its document
  EXPECT_EQ(window->GetRootView()->CountSubviews(), 0);
}

// A document that goes without "ZDOCUMENTCLOSED" reaching the views (destroyed before its
// window) leaves them without a document, and destroying the window then touches nothing of it.
// The views used to keep a plain pointer and remove themselves from the freed document in their
// destructors, a use after free that the checked build's address sanitizer reports.
TEST_F(ZViewTreeTest, ADocumentDestroyedBeforeItsWindowLeavesTheViewsWithoutOne) {
  boost::shared_ptr<ZWindow> window = MakeWindow(app, ViewXML("v", 0, 0, 10, 10, "<element target=\"gain\" />\n"));
  window->AttachViews();
  boost::shared_ptr<ZDocument> doc(new ZDocument(ParseXML("<document name=\"doc\" />\n"), &app));
  // The test keeps its own pointer to the element, so the element outlives the document and its
  // observers can still be counted at the end.
  boost::shared_ptr<ZElement> gain = Float(&app, 0.0f, 1.0f, 0.5f, "gain");
  doc->AddChildElement(gain);
  boost::shared_ptr<ZMessage> docNew(new ZMessage(ZDOCUMENTNEW));
  docNew->AddItem("Document", doc);
  window->GetRootView()->HandleZMessage(docNew);
  // The message holds a shared pointer to the document. Left alive, it would keep the document
  // from being destroyed by the reset below.
  docNew.reset();
  boost::shared_ptr<ZView> view;
  ASSERT_TRUE(window->FindView(view, "v"));
  ASSERT_EQ(view->GetDocument(), doc.get());
  // The view found its element by the target name in its XML once the document arrived.
  EXPECT_EQ(view->GetElement(), gain);
  EXPECT_EQ(doc->CountObservers(), 2) << "the root view and v";
  EXPECT_EQ(gain->CountObservers(), 1);

  doc.reset();
  EXPECT_EQ(view->GetDocument(), nullptr);
  EXPECT_EQ(window->GetRootView()->GetDocument(), nullptr);
  // Gives up the test's hold on the view, so that destroying the window destroys the view too.
  view.reset();
  window.reset();
  EXPECT_EQ(gain->CountObservers(), 0) << "the view's element binding went with the view";
}

// Views are added one by one as they are read. The error at "three" therefore leaves "one" and
// "two" in the parent, and "four" is never reached.
TEST_F(ZViewTreeTest, ASubviewsElementStopsAtItsThirdViewWhoseClassIsUnregisteredAfterAddingTwo) {
  ZView parent("p", ZRect(0, 0, 100, 100), &app, 0);
  boost::shared_ptr<ZXMLElement> subviews =
      ParseXML("<subviews>\n" + ViewXML("one", 0, 0, 10, 10) + ViewXML("two", 0, 0, 10, 10) +
               "<view class=\"ZNoSuchClass\" name=\"three\" />\n" + ViewXML("four", 0, 0, 10, 10) + "</subviews>\n");
  EXPECT_EQ(Raised([&] { parent.AddSubviewsFromXML(subviews); }), "-1 Unregistered Class ZNoSuchClass found in xml\n");
  ASSERT_EQ(parent.CountSubviews(), 2);
  boost::shared_ptr<ZView> second;
  parent.GetSubview(second, 1);
  EXPECT_STREQ(second->GetName(), "two");
}

TEST_F(ZViewTreeTest, AViewWithoutClassRaisesTheRegistrysErrorAndTheViewUnderConstructionIsNotMade) {
  // Asked for a class the element does not name, the registry refuses the empty name; the view
  // being read fails with it instead of reading past a missing class.
  const std::string xml = "<view name=\"outer\">\n<subviews>\n<view name=\"nameless\" />\n</subviews>\n</view>\n";
  // The outer view is constructed directly and needs no class; only the nested one goes through
  // the registry. The two spaces in the text enclose the empty class name.
  EXPECT_EQ(Raised([&] { ZView view(ParseXML(xml), &app); }), "-1 Unregistered Class  found in xml\n");
}

// The class is known to the registry but what it makes is not a view. A string view takes its
// place, with the element's name and the class name as its text, and reading goes on with the next
// sibling.
TEST_F(ZViewTreeTest, ARegisteredClassThatMakesNoViewGivesALabelOfTheClassName) {
  ZView parent("p", ZRect(0, 0, 100, 100), &app, 0);
  parent.AddSubviewsFromXML(ParseXML("<subviews>\n<view class=\"ZElementClass\" name=\"e\" type=\"ZPOS\" />\n" +
                                     ViewXML("v", 0, 0, 10, 10) + "</subviews>\n"));
  ASSERT_EQ(parent.CountSubviews(), 2);
  boost::shared_ptr<ZView> first, second;
  parent.GetSubview(first, 0);
  parent.GetSubview(second, 1);
  boost::shared_ptr<ZStringView> placeholder = boost::dynamic_pointer_cast<ZStringView>(first);
  ASSERT_TRUE(placeholder);
  EXPECT_STREQ(placeholder->GetName(), "e");
  EXPECT_EQ(placeholder->GetText(), ZString("ZElementClass"));
  EXPECT_STREQ(second->GetName(), "v");
}

TEST_F(ZViewTreeTest, FindSubviewByNameSearchesDepthFirstAndNeverAnswersTheViewItself) {
  boost::shared_ptr<ZView> root(new ZView(ParseXML(
      "<view name=\"root\">\n<subviews>\n" + ViewXML("a", 0, 0, 10, 10, "<subviews>\n" + ViewXML("x", 0, 0, 1, 1) + "</subviews>\n") +
      ViewXML("x", 0, 0, 5, 5) + "</subviews>\n</view>\n"), &app));
  boost::shared_ptr<ZView> found;
  ASSERT_TRUE(root->FindSubviewByName(found, "x"));
  // The two views called "x" differ in width, 1 against 5, which tells which of them was found.
  EXPECT_EQ(found->GetWidth(), 1);  // the grandchild under "a" comes before the later child
  EXPECT_FALSE(root->FindSubviewByName(found, "root"));
}

// Both limits contradict the 20 x 20 frame, with a minimum width of 30 and a maximum height of 5,
// and still the frame is left alone.
TEST_F(ZViewTreeTest, ConstraintSettersStoreWithoutTouchingTheFrame) {
  ZView view("v", ZRect(0, 0, 20, 20), &app, 0);
  view.SetMinWidth(30);
  view.SetMaxHeight(5);
  EXPECT_EQ(view.GetFrame(), ZRect(0, 0, 20, 20));
  EXPECT_EQ(view.GetMinWidth(), 30);
  EXPECT_EQ(view.GetMaxHeight(), 5);
}

TEST_F(ZViewTreeTest, HideAndShowTravelDownTheWholeSubtree) {
  auto parent = MakeView(app, "p", ZRect(0, 0, 100, 100));
  auto child = MakeView(app, "c", ZRect(0, 0, 10, 10));
  parent->AddSubview(child, false);
  // Hidden on its own before the parent is. The later show message makes it visible all the same,
  // so a view's own earlier hide is not remembered.
  child->Hide();
  parent->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZHIDE)));
  parent->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZSHOW)));
  EXPECT_TRUE(child->IsVisible());
  // The second "Hidden" shows that the message is passed on even to a view that is hidden already.
  EXPECT_EQ(Filter(app.log, "c "), (EventLog{"c Hidden", "c Hidden", "c Shown"}));
}

// --- The child lock

// Each walk of a subview list holds that view's "childviewlock", a parent's before its children's,
// so a walk finds the lock held elsewhere and waits for it. Tree: root > child (10, 10, 60, 60) >
// "g" (5, 5, 15, 15).
TEST_F(ZViewTreeTest, WalksOfTheSubviewsWaitForTheChildLockOfEachViewTheyWalk) {
  // The point (20, 20) used below is (10, 10) inside "child" and so falls within "g". FindViewAt
  // thus has to walk both lists to reach it.
  boost::shared_ptr<ZView> root = MakeView(app, "root", ZRect(0, 0, 100, 100));
  boost::shared_ptr<ZView> child = MakeView(app, "child", ZRect(10, 10, 60, 60));
  child->AddSubview(MakeView(app, "g", ZRect(5, 5, 15, 15)), false);
  root->AddSubview(child, false);
  boost::shared_ptr<ZDrawingContext> context(new ZDrawingContext);
  struct Row {
    const char* walk;
    ZView* held;  // whose lock is held while the walk starts
    // Reports whether the walk succeeded. SetDrawingContext has no result to check, so its rows
    // return true.
    std::function<bool(ZView&)> run;
  } rows[] = {
      {"SetDrawingContext", root.get(), [&](ZView& v) { v.SetDrawingContext(context); return true; }},
      {"SetDrawingContext", child.get(), [&](ZView& v) { v.SetDrawingContext(context); return true; }},
      {"FindChildAt", root.get(), [](ZView& v) { boost::shared_ptr<ZView> f; return v.FindChildAt(f, ZPoint(20, 20)); }},
      {"FindViewAt", root.get(), [](ZView& v) { ZView* f = nullptr; return v.FindViewAt(f, ZPoint(20, 20)); }},
      {"FindViewAt", child.get(), [](ZView& v) { ZView* f = nullptr; return v.FindViewAt(f, ZPoint(20, 20)); }},
      {"FindSubviewByName", root.get(), [](ZView& v) { boost::shared_ptr<ZView> f; return v.FindSubviewByName(f, "g"); }},
      {"FindSubviewByName", child.get(), [](ZView& v) { boost::shared_ptr<ZView> f; return v.FindSubviewByName(f, "g"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.walk) + " with " + row.held->GetName() + "'s lock held");
    ZSemaphore& lock = row.held->GetChildLock();
    EXPECT_EQ(lock.GetName(), "childviewlock");
    // Taken on the test's own thread, so the walker thread has to wait when it reaches this view.
    ASSERT_TRUE(lock.TryWait());
    // Atomic because the loop below reads it while the walker runs. That loop ends when the
    // semaphore reports a waiter or when the walk has finished without waiting, so a walk that
    // skips the lock fails the expectation instead of hanging the test.
    std::atomic<bool> done{false};
    // A plain bool is enough, as it is read only after the join.
    bool found = false;
    std::thread walker([&] {
      found = row.run(*root);
      done = true;
    });
    while (__semaphore_waiters(lock.GetHandle()) == 0 && !done) std::this_thread::yield();
    EXPECT_FALSE(done) << "the walk did not wait for the lock";
    // Lets the walk go on; joining before this would wait forever.
    lock.Signal();
    walker.join();
    EXPECT_TRUE(found);
    // Taking the lock again proves that the walk gave it back, and the signal after it frees the
    // lock for the next row.
    ASSERT_TRUE(lock.TryWait()) << "the walk left the lock free";
    lock.Signal();
  }
  // The context arrived below the root, so SetDrawingContext passes it on to the subviews.
  EXPECT_EQ(context, child->GetDrawingContext());
}

// The spare hooks are empty and no step of a view's life calls them.
TEST_F(ZViewTreeTest, NoStepOfAViewsLifeCallsTheSpareHooks) {
  // Takes a view through attaching, a document, mouse events, resizing, hiding, drawing, closing
  // and removal, and then looks for hook lines in the log.
  boost::shared_ptr<ZWindow> window = MakeWindow(app, ViewXML("v", 0, 0, 40, 40, "<element target=\"gain\" />\n"));
  window->AttachViews();
  boost::shared_ptr<ZDocument> doc(new ZDocument(ParseXML("<document name=\"doc\" />\n"), &app));
  doc->AddChildElement(Float(&app, 0.0f, 1.0f, 0.5f, "gain"));
  boost::shared_ptr<ZMessage> docNew(new ZMessage(ZDOCUMENTNEW));
  docNew->AddItem("Document", doc);
  window->GetRootView()->HandleZMessage(docNew);
  for (int what : {ZMOUSEDOWN, ZMOUSEMOVED, ZMOUSEUP, ZMOUSEDOUBLECLICK})
    window->HandleZMessage(MouseMessage(what, ZPoint(10, 10)));
  boost::shared_ptr<ZView> view;
  ASSERT_TRUE(window->FindView(view, "v"));
  view->SetSize(30, 30);
  view->Hide();
  view->Show();
  window->GetRootView()->SetDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext));
  window->DrawRect(ZRect(0, 0, 40, 40));
  window->GetRootView()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDOCUMENTCLOSED)));
  window->GetRootView()->RemoveSubview(view);
  // Called by hand to show that the recorder does log this hook, so the absence of other lines
  // means that no step called it.
  view->SpareViewHookA();
  // The qualified name calls the base version and bypasses any override, so it adds no line to the
  // log.
  view->ZView::SpareViewHookB();
  EXPECT_EQ(Filter(app.log, "v Spare"), (EventLog{"v SpareViewHookA"}));
}

// --- Letting go of elements

// A recording view that observes extra elements, as product views do.
class ExtraObserver : public RecordingView {
 public:
  // The using declaration below makes ObserveElement callable from the tests through this class.
  ExtraObserver(ViewApp* app) : RecordingView("x", ZRect(0, 0, 10, 10), app) {}
  using ZView::ObserveElement;
};

// Counts entries and not just presence, because an element may list the same view more than once.
// Each comparison adds 1 or 0.
int TimesObserving(ZElement& element, ZView* view) {
  int n = 0;
  for (int i = 0; i < element.CountObservers(); ++i) n += element.GetObserver(i) == view;
  return n;
}

// A single call must remove every entry of the view for that element, so the count drops to 0 from
// one, from two and from bound plus extra alike. The binding itself survives: GetElement still
// answers the bound element.
TEST_F(ZViewTreeTest, ReleaseElementStopsTheViewObservingThatElementAndEmptiesThePointer) {
  struct Row {
    const char* what;
    int extra;   // times the element is observed as an extra element
    bool bound;  // it is also the view's bound element
  } rows[] = {
      {"an extra element", 1, false},
      {"an extra element observed twice", 2, false},
      {"the bound element, which stays bound", 0, true},
      {"bound and extra", 1, true},
      {"an element the view does not observe", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boost::shared_ptr<ExtraObserver> view(new ExtraObserver(&app));
    boost::shared_ptr<ZElement> element = Float(&app, 0.0f, 1.0f, 0.5f);
    boost::shared_ptr<ZElement> other = Float(&app, 0.0f, 1.0f, 0.5f, "other");
    // A second element that is observed all along, to catch a release that lets go of too much.
    view->ObserveElement(other);
    for (int i = 0; i < row.extra; ++i) view->ObserveElement(element);
    if (row.bound) view->SetElement(element);
    // ReleaseElement empties the pointer it is given. The test passes a copy and keeps "element"
    // for the checks that follow.
    boost::shared_ptr<ZElement> held = element;
    view->ReleaseElement(held);
    EXPECT_EQ(held, nullptr);
    // The raw view pointer serves only for comparison with the listed observers.
    EXPECT_EQ(TimesObserving(*element, view.get()), 0);
    EXPECT_EQ(view->GetElement(), row.bound ? element : nullptr);
    EXPECT_EQ(TimesObserving(*other, view.get()), 1) << "another element stays observed";
  }
  // A fresh view that observes nothing, to try the call with an empty pointer.
  boost::shared_ptr<ExtraObserver> view(new ExtraObserver(&app));
  boost::shared_ptr<ZElement> none;
  view->ReleaseElement(none);  // an empty pointer: nothing to do
  EXPECT_EQ(none, nullptr);
}

// Covers both orders of destruction: first the view goes before its element, then the element
// before the view.
TEST_F(ZViewTreeTest, AnExtraElementIsLetGoWhenTheViewGoesAndOutlivesNothing) {
  boost::shared_ptr<ZElement> element = Float(&app, 0.0f, 1.0f, 0.5f);
  {
    ExtraObserver view(&app);
    view.ObserveElement(element);
    EXPECT_EQ(TimesObserving(*element, &view), 1);
  }
  // The view's destructor ran at the end of the block and took its entry off the element's list.
  EXPECT_EQ(element->CountObservers(), 0);
  // No expectation follows this part. What it exercises is the view's destructor at the end of the
  // test, which has to cope with an element that no longer exists.
  ExtraObserver view(&app);
  view.ObserveElement(element);
  boost::shared_ptr<ZElement> held = element;
  // The element lives on through the second pointer, so it is destroyed by the next reset and not
  // by this one.
  element.reset();
  held.reset();  // the element goes first; the view's binding holds it weakly
}

}  // namespace
