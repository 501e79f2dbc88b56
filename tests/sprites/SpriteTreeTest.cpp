/*
 * Checks the rules of the sprite tree without painting: when a sprite gets a new paint id, who
 * owns a child and what a refused insertion leaves behind, how positions and notices add up, how
 * subtrees are freed, and how a sprite looks through its named properties and display interface.
 * Each test builds its own tree, where parents own their children and the test keeps raw pointers
 * that stay valid only while the parent holds them. Paint ids are compared with each other rather
 * than with constants, because one counter serves all sprites.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/TextCodec.h"
#include "sprites/Sprites.h"
#include "tests/sprites/SpriteTestKit.h"

namespace {

// ---- Paint ids ------------------------------------------------------------------------

struct SetterCase {
  const char* what;
  std::function<void(AbstractSprite&)> change;
  // True if the change must give the sprite a new paint id, false if the id must stay the same.
  bool renews;
};

// Setting a value the sprite already has must not renew the id. The comparison is made on the
// stored value: alpha 1.7 is clamped to 1, which equals the starting alpha, so that case counts as
// no change.
TEST(SpritePaintId, RenewedExactlyWhenSomethingVisibleChanges) {
  // Start: (10, 20) 30 x 40, visible, enabled, alpha 1.
  const SetterCase cases[] = {
      {"same x", [](AbstractSprite& s) { s.SetX(10); }, false},
      {"new x", [](AbstractSprite& s) { s.SetX(11); }, true},
      {"same y", [](AbstractSprite& s) { s.SetY(20); }, false},
      {"new y", [](AbstractSprite& s) { s.SetY(21); }, true},
      {"same pos", [](AbstractSprite& s) { s.SetPos(10, 20); }, false},
      {"same width", [](AbstractSprite& s) { s.SetWidth(30); }, false},
      {"new width", [](AbstractSprite& s) { s.SetWidth(31); }, true},
      {"same height", [](AbstractSprite& s) { s.SetHeight(40); }, false},
      {"new height", [](AbstractSprite& s) { s.SetHeight(41); }, true},
      {"same visible", [](AbstractSprite& s) { s.SetVisible(true); }, false},
      {"hidden", [](AbstractSprite& s) { s.SetVisible(false); }, true},
      {"same enabled", [](AbstractSprite& s) { s.SetEnabled(true); }, false},
      {"disabled", [](AbstractSprite& s) { s.SetEnabled(false); }, true},
      {"same alpha", [](AbstractSprite& s) { s.SetAlpha(1.0f); }, false},
      {"alpha above 1 is 1", [](AbstractSprite& s) { s.SetAlpha(1.7f); }, false},
      {"new alpha", [](AbstractSprite& s) { s.SetAlpha(0.5f); }, true},
      {"cursor is not visual", [](AbstractSprite& s) { s.SetCursor(5); }, false},
      {"kill is not visual", [](AbstractSprite& s) { s.Kill(); }, false},
  };
  for (const SetterCase& c : cases) {
    // A fresh sprite for each case, so no case starts from values an earlier one left behind.
    AbstractSprite s;
    s.SetPos(10, 20);
    s.SetWidth(30);
    s.SetHeight(40);
    // Read after the setup, because those setters renew the id themselves.
    const TPaintId before = s.GetPaintId();
    c.change(s);
    EXPECT_EQ(s.GetPaintId() != before, c.renews) << c.what;
  }
}

TEST(SpritePaintId, IdsComeFromOneCounterAndAlphaRenewsTheWholeSubtree) {
  AbstractSprite parent;
  auto* child = parent.AddChild(std::make_unique<AbstractSprite>());
  auto* grandchild = child->AddChild(std::make_unique<AbstractSprite>());
  EXPECT_NE(parent.GetPaintId(), child->GetPaintId());
  EXPECT_NE(child->GetPaintId(), grandchild->GetPaintId());

  // Alpha applies to the subtree as a whole, so one SetAlpha on the parent has to replace all
  // three of these ids.
  const TPaintId p = parent.GetPaintId(), c = child->GetPaintId(), g = grandchild->GetPaintId();
  parent.SetAlpha(0.25f);
  EXPECT_NE(parent.GetPaintId(), p);
  EXPECT_NE(child->GetPaintId(), c);
  EXPECT_NE(grandchild->GetPaintId(), g);
  // Renewed in tree order, each from the one counter.
  EXPECT_EQ(child->GetPaintId(), parent.GetPaintId() + 1);
  EXPECT_EQ(grandchild->GetPaintId(), parent.GetPaintId() + 2);

  // Moving the parent renews only the parent's id.
  const TPaintId c2 = child->GetPaintId();
  // The child's absolute position shifts as well, yet its own id stays, so a changed ancestor
  // position cannot be detected from a child's id alone.
  parent.SetX(5);
  EXPECT_EQ(child->GetPaintId(), c2);
}

TEST(SpritePaintId, AlphaIsClamped) {
  AbstractSprite s;
  s.SetAlpha(1.7f);
  EXPECT_EQ(s.GetAlpha(), 1.0f);
  s.SetAlpha(-0.2f);
  EXPECT_EQ(s.GetAlpha(), 0.0f);
  const TPaintId id = s.GetPaintId();
  // -3 clamps to the 0 already stored, so nothing changes and the id is kept.
  s.SetAlpha(-3.0f);
  EXPECT_EQ(s.GetPaintId(), id);
}

// Traced by index, the children start as a, b, c. Bringing a to the front gives b, c, a; sending c
// to the back gives c, b, a; moving b to index 2 gives c, a, b. With three children the highest
// valid index is 2, so 3 raises.
TEST(SpritePaintId, ZOrderMovesRenewTheMovedSubtreeOnly) {
  AbstractSprite parent;
  auto* a = parent.AddChild(std::make_unique<AbstractSprite>());
  auto* b = parent.AddChild(std::make_unique<AbstractSprite>());
  auto* c = parent.AddChild(std::make_unique<AbstractSprite>());
  const TPaintId ida = a->GetPaintId(), idb = b->GetPaintId(), idc = c->GetPaintId();
  c->BringToFront();  // already on top: From = To
  EXPECT_EQ(c->GetPaintId(), idc);
  a->BringToFront();
  EXPECT_NE(a->GetPaintId(), ida);
  EXPECT_EQ(b->GetPaintId(), idb);
  EXPECT_EQ(parent.GetChildren().IndexOf(a), 2);
  c->SendToBack();
  EXPECT_EQ(parent.GetChildren().IndexOf(c), 0);
  b->SetZIndex(2);
  EXPECT_EQ(parent.GetChildren().GetItem(2), b);
  EXPECT_THROW(b->SetZIndex(3), std::out_of_range);

  // A sprite without a parent has no order to change, so the call does nothing and keeps the id.
  AbstractSprite detached;
  const TPaintId idd = detached.GetPaintId();
  detached.BringToFront();
  EXPECT_EQ(detached.GetPaintId(), idd);
}

// X values 1, 2, 4, 3 sort to 1, 2, 3, 4. The first index whose sprite differs is 2, so the first
// two children keep their ids, and the last two, which swap places, get new ones.
TEST(SpritePaintId, SortRenewsFromTheFirstChangedIndex) {
  AbstractSprite parent;
  std::vector<AbstractSprite*> kids;
  for (int x : {1, 2, 4, 3}) {
    auto* k = parent.AddChild(std::make_unique<AbstractSprite>());
    k->SetX(x);
    kids.push_back(k);
  }
  // Collected only after every SetX, since each of those renewed an id too.
  std::vector<TPaintId> ids;
  for (auto* k : kids) ids.push_back(k->GetPaintId());
  parent.GetChildren().Sort(
      [](const AbstractSprite* a, const AbstractSprite* b) { return a->GetX() - b->GetX(); });
  EXPECT_EQ(parent.GetChildren().GetItem(2), kids[3]);
  EXPECT_EQ(kids[0]->GetPaintId(), ids[0]);
  EXPECT_EQ(kids[1]->GetPaintId(), ids[1]);
  EXPECT_NE(kids[2]->GetPaintId(), ids[2]);
  EXPECT_NE(kids[3]->GetPaintId(), ids[3]);
}

// ---- Tree structure -------------------------------------------------------------------

TEST(SpriteTree, AChildCannotSitInTwoLists) {
  AbstractSprite a, b;
  auto* child = a.AddChild(std::make_unique<AbstractSprite>());
  // A second owner of the same sprite: the insertion is refused and the sprite stays put.
  std::unique_ptr<AbstractSprite> alias(child);
  try {
    b.AddChild(std::move(alias));
    ADD_FAILURE() << "no exception";
  } catch (const ESpriteError& e) {
    EXPECT_EQ(std::string(e.what()), Gbk("不能把一个精灵加入两个列表"));
  }
  // The refused call left alias holding the pointer. Releasing it keeps alias from deleting a
  // child that its parent still owns, which would free it twice.
  EXPECT_EQ(alias.release(), child);
  EXPECT_EQ(child->GetParent(), &a);
  EXPECT_EQ(b.GetChildren().Count(), 0);
}

// Accepting this would make the two sprites own each other, with nothing outside left to free
// them. The refusal must also leave top non-null, so the caller still owns the tree.
TEST(SpriteTree, ASpriteCannotGoIntoItsOwnSubtree) {
  auto top = std::make_unique<AbstractSprite>();
  auto* child = top->AddChild(std::make_unique<AbstractSprite>());
  EXPECT_THROW(child->AddChild(std::move(top)), ESpriteError);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(child->GetChildren().Count(), 0);
}

TEST(SpriteTree, RemoveGivesTheChildBackAndANonChildRaises) {
  AbstractSprite parent, stranger;
  auto* child = parent.AddChild(std::make_unique<AbstractSprite>());
  EXPECT_THROW(parent.RemoveChild(&stranger), std::out_of_range);
  // Removal hands ownership to the caller; dropping the returned pointer would destroy the child.
  std::unique_ptr<AbstractSprite> back = child->RemoveFromParent();
  ASSERT_EQ(back.get(), child);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(child->GetOwnerList(), nullptr);
  EXPECT_EQ(parent.GetChildren().Count(), 0);
  // With no parent left there is nothing to give back, so a second removal returns null instead of
  // raising.
  EXPECT_EQ(child->RemoveFromParent(), nullptr);
  // Free again to be inserted elsewhere.
  stranger.AddChild(std::move(back));
  EXPECT_EQ(child->GetParent(), &stranger);
}

// The walk visits a, a1 and then deep before it reaches b, so the deeper of the two equal names
// wins over the top-level one. Matching is case sensitive.
TEST(SpriteTree, FindByNameIsDepthFirstPreOrder) {
  AbstractSprite root;
  auto* a = root.AddChild(MakeSprite(nullptr, "a", 0, 0, 1, 1));
  auto* b = root.AddChild(MakeSprite(nullptr, "target", 0, 0, 1, 1));
  auto* a1 = a->AddChild(MakeSprite(nullptr, "a1", 0, 0, 1, 1));
  auto* deep = a1->AddChild(MakeSprite(nullptr, "target", 0, 0, 1, 1));
  EXPECT_EQ(root.GetChildren().FindByName("target"), deep);
  EXPECT_NE(deep, b);
  EXPECT_EQ(root.GetChildren().FindByName("a1"), a1);
  EXPECT_EQ(root.GetChildren().FindByName("TARGET"), nullptr);
  EXPECT_EQ(root.GetChildren().FindByName(""), nullptr);
}

// For b, x is 100 + 10 + 1 = 111 and y is 200 + 20 + 2 = 222. The right and bottom edges are
// position plus size, 111 + 3 = 114 and 222 + 4 = 226. The bounds rectangle leaves the ancestors
// out and stays relative to the parent.
TEST(SpriteTree, AbsolutePositionsAddUpTheAncestors) {
  AbstractSprite root;
  root.SetPos(100, 200);
  auto* a = root.AddChild(MakeSprite(nullptr, "a", 10, 20, 50, 60));
  auto* b = a->AddChild(MakeSprite(nullptr, "b", 1, 2, 3, 4));
  EXPECT_EQ(b->GetAbsolutePos(), (TPoint{111, 222}));
  EXPECT_EQ(b->GetAbsoluteRect(), (TRect{111, 222, 114, 226}));
  EXPECT_EQ(b->GetBoundsRect(), (TRect{1, 2, 4, 6}));
}

// AdjustSize may rewrite both dimensions before they are stored, so SetWidth(8) also makes the
// height 8. That still counts as a single resize, with one SizeChanged call and one event;
// repeating the same width reports nothing.
TEST(SpriteTree, ResizeGoesThroughAdjustSizeAndReportsOnce) {
  struct SquareSprite : AbstractSprite {
    int resized = 0;
    void AdjustSize(int& w, int& h) override { h = w; }
    void SizeChanged() override { ++resized; }
  } s;
  int events = 0;
  s.SetOnResize([&](AbstractSprite*) { ++events; });
  s.SetWidth(8);
  EXPECT_EQ(s.GetWidth(), 8);
  EXPECT_EQ(s.GetHeight(), 8);
  EXPECT_EQ(s.resized, 1);
  EXPECT_EQ(events, 1);
  s.SetWidth(8);
  EXPECT_EQ(events, 1);
}

// From (0, 0), moving to (3, 4) changes x and y and reports twice. Going on to (3, 5) changes only
// y and adds one more, so a handler can run while just one coordinate has been updated.
TEST(SpriteTree, SetPosReportsEachCoordinate) {
  AbstractSprite s;
  int moves = 0;
  s.SetOnMove([&](AbstractSprite*) { ++moves; });
  s.SetPos(3, 4);
  EXPECT_EQ(moves, 2);
  s.SetPos(3, 5);
  EXPECT_EQ(moves, 3);
}

TEST(SpriteTree, FreeingASpriteFreesItsSubtreeAndTellsEveryNotice) {
  // Declared before root, so it is destroyed after it and any destructor still running can write
  // to it.
  EventLog log;
  struct Tracked : AbstractSprite {
    EventLog* log;
    std::string tag;
    Tracked(EventLog* l, std::string t) : log(l), tag(std::move(t)) {}
    ~Tracked() override { log->push_back("free " + tag); }
  };
  AbstractSprite root;
  auto* a = root.AddChild(std::make_unique<Tracked>(&log, "a"));
  a->AddChild(std::make_unique<Tracked>(&log, "a1"));
  root.AddChild(std::make_unique<Tracked>(&log, "b"));
  root.DeleteChild(a);
  // The parent comes first because its own destructor body runs before the base class lets go of
  // the children.
  EXPECT_EQ(log, (EventLog{"free a", "free a1"}));
  root.ClearChildren();
  EXPECT_EQ(log.back(), "free b");
  EXPECT_EQ(root.GetChildren().Count(), 0);
}

// A chain far deeper than any stack would take one destructor frame per level for: freed
// straight away, retired inside a dispatch and freed when it ends, and freed with its engine.
TEST(SpriteTree, DeepChainsAreFreedWithoutRecursion) {
  struct Counted : AbstractSprite {
    int* freed;
    explicit Counted(int* f) : freed(f) {}
    ~Counted() override { ++*freed; }
  };
  constexpr int kDepth = 200000;
  // Builds downwards from the top: each new sprite is handed to the previous one, so the returned
  // pointer owns all kDepth sprites and last is only a cursor.
  auto chain = [](int* freed) {
    auto top = std::make_unique<Counted>(freed);
    AbstractSprite* last = top.get();
    for (int i = 1; i < kDepth; ++i) last = last->AddChild(std::make_unique<Counted>(freed));
    return top;
  };
  int freed = 0;
  chain(&freed).reset();
  EXPECT_EQ(freed, kDepth);

  freed = 0;
  {
    AbstractSprite root;
    root.AddChild(chain(&freed));
    // While a guard is alive, removed sprites are set aside rather than freed, so code further up
    // the call stack can still use them. Locals are destroyed in reverse order, so the guard ends
    // before root does, and the count is checked after the block.
    TSpriteDispatchGuard guard;
    root.ClearChildren();
    EXPECT_EQ(freed, 0);  // retired whole, the memory kept until the dispatch is over
  }
  EXPECT_EQ(freed, kDepth);

  freed = 0;
  {
    // The chain is never removed by hand here; the engine's destructor has to free it.
    VSpriteEngine engine(0);
    engine.AddSprite(chain(&freed));
  }
  EXPECT_EQ(freed, kDepth);
}

// ---- Property face --------------------------------------------------------------------

TEST(SpriteProperties, ReadWriteAndCheckByName) {
  AbstractSprite parent;
  parent.SetName("panel");
  auto* s = parent.AddChild(std::make_unique<AbstractSprite>());
  ASSERT_EQ(s->GetPropCount(), 8);
  const char* names[] = {"名称", "X坐标", "Y坐标", "宽度", "高度", "父精灵", "是否可见", "是否响应输入"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s->GetPropName(i), Gbk(names[i])) << i;
  // An index out of range falls back to the first name instead of raising.
  EXPECT_EQ(s->GetPropName(99), Gbk("名称"));

  s->SetPropValue(Gbk("X坐标"), "12");
  s->SetPropValue(Gbk("宽度"), "30");
  s->SetPropValue(Gbk("是否可见"), "False");
  EXPECT_EQ(s->GetX(), 12);
  EXPECT_EQ(s->GetWidth(), 30);
  EXPECT_FALSE(s->GetVisible());
  EXPECT_EQ(s->GetPropValue(Gbk("X坐标")), "12");
  EXPECT_EQ(s->GetPropValue(Gbk("是否可见")), "False");
  EXPECT_EQ(s->GetPropValue(Gbk("是否响应输入")), "True");
  EXPECT_EQ(s->GetPropValue(Gbk("父精灵")), "panel");
  EXPECT_EQ(s->GetPropValue("nothing"), "");
  // Bad text raises a different type for numbers than for booleans. The failed write must leave
  // the old value, so Y is still 0 afterwards.
  EXPECT_THROW(s->SetPropValue(Gbk("Y坐标"), "abc"), std::invalid_argument);
  EXPECT_THROW(s->SetPropValue(Gbk("是否可见"), "maybe"), EConvertError);
  EXPECT_EQ(s->GetY(), 0);

  EXPECT_EQ(s->GetPropKind(Gbk("父精灵")), TPropKind::ObjectRef);
  EXPECT_EQ(s->GetPropClass(Gbk("父精灵")), "AbstractSprite");
  EXPECT_EQ(s->GetPropKind(Gbk("X坐标")), TPropKind::Text);

  struct CheckCase {
    const char* prop;
    std::string value;
    bool ok;
    // The check takes its value by reference and may correct it: width "-5" is accepted and
    // becomes "0", while height "x" is refused and left as it was.
    std::string after;
  };
  const CheckCase checks[] = {
      {"宽度", "-5", true, "0"},     {"宽度", "7", true, "7"},     {"高度", "x", false, "x"},
      {"X坐标", "x", true, "x"},     {"名称", "", false, ""},      {"名称", "a b", true, "a b"},
      {"是否可见", "?", true, "?"}, {"unknown", "1", false, "1"},
  };
  for (const CheckCase& c : checks) {
    // A copy, because the check can edit its argument and the table is const.
    std::string v = c.value;
    EXPECT_EQ(s->CheckPropValue(Gbk(c.prop), v), c.ok) << c.prop << " " << c.value;
    EXPECT_EQ(v, c.after) << c.prop;
  }
}

// Works through the interfaces alone, as an editor of the tree would, and confirms that the
// changes land in the same sprite and child list.
TEST(SpriteProperties, DisplayFaceActsOnTheTree) {
  AbstractSprite parent;
  IDisplayPropertyObject& view = parent;
  EXPECT_TRUE(view.CanHaveChildren());
  view.SetLeft(-5);  // a sprite takes negative positions
  EXPECT_EQ(parent.GetX(), -5);
  view.SetDisplayWidth(40);
  EXPECT_EQ(view.GetDisplayWidth(), 40);

  std::unique_ptr<AbstractDisplayPropertyObject> c = std::make_unique<AbstractSprite>();
  AbstractDisplayPropertyObject* raw = c.get();
  // Takes the pointer by reference and empties it once the child is accepted, which is why raw was
  // saved beforehand.
  view.AddChildObject(c);
  EXPECT_EQ(c, nullptr);
  ASSERT_EQ(view.GetChildCount(), 1);
  IDisplayPropertyObject* child = view.GetChildObject(0);
  // The interface pointer is cast back to the type of raw, so that both sides name the same base
  // of the object.
  EXPECT_EQ(dynamic_cast<AbstractDisplayPropertyObject*>(child), raw);
  EXPECT_EQ(child->GetParentObject(), &view);
  EXPECT_EQ(view.GetChildObject(1), nullptr);

  // Detaching returns ownership and keeps the object alive, so it can be added again below;
  // DeleteChildObject removes it for good.
  std::unique_ptr<AbstractDisplayPropertyObject> back = view.DetachChildObject(child);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(view.GetChildCount(), 0);
  view.AddChildObject(back);
  view.DeleteChildObject(view.GetChildObject(0));
  EXPECT_EQ(view.GetChildCount(), 0);
}

}  // namespace
