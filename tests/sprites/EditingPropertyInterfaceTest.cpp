/*
 * Checks what a display object answers when it overrides nothing, that a sprite gives both
 * interface views of itself, and how the sprite registry stores entries. The object tests use
 * locals, while the registry test adds to one shared instance and leaves its entries there, so it
 * counts from the size it finds.
 */
#include "sprites/EditingPropertyInterface.h"

#include <gtest/gtest.h>

#include "sprites/Sprites.h"

namespace {

class PlainDisplayObject : public AbstractDisplayPropertyObject {};

TEST(DisplayPropertyObject, DefaultsOfAPlainObject) {
  PlainDisplayObject o;
  IDisplayPropertyObject& view = o;
  view.SetLeft(-5);
  view.SetTop(7);
  // A negative Left reads back as 0 and the width still reads 32 after setting 100, while 7 is
  // kept for Top.
  EXPECT_EQ(view.GetLeft(), 0);
  EXPECT_EQ(view.GetTop(), 7);
  EXPECT_EQ(view.GetDisplayWidth(), 32);
  EXPECT_EQ(view.GetDisplayHeight(), 32);
  view.SetDisplayWidth(100);
  EXPECT_EQ(view.GetDisplayWidth(), 32);
  EXPECT_FALSE(view.CanHaveChildren());
  EXPECT_EQ(view.GetChildCount(), 0);
  EXPECT_EQ(view.GetChildObject(0), nullptr);
  EXPECT_EQ(view.GetParentObject(), nullptr);
  EXPECT_FALSE(view.GetDesignFlag1());
  view.SetDesignFlag1(true);
  EXPECT_TRUE(view.GetDesignFlag1());
  EXPECT_FALSE(view.GetDesignFlag2());
  // The text starts out filled, so an empty result proves that the call overwrote it.
  std::string text = "x";
  view.GetDesignText(text);
  EXPECT_EQ(text, "");
}

TEST(DisplayPropertyObject, AddingAChildToAPlainObjectLeavesItWithTheCaller) {
  PlainDisplayObject o;
  std::unique_ptr<AbstractDisplayPropertyObject> child = std::make_unique<PlainDisplayObject>();
  o.AddChildObject(child);
  EXPECT_NE(child, nullptr);
  EXPECT_EQ(o.GetChildCount(), 0);
}

TEST(DisplayPropertyObject, ASpriteAnswersBothViewsWithTheSameObject) {
  AbstractSprite s;
  IPropertyObject* plain = s.QueryInterface<IPropertyObject>();
  IDisplayPropertyObject* display = s.QueryInterface<IDisplayPropertyObject>();
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(display, nullptr);
  // The two interface pointers may hold different addresses, so both are cast back to the sprite
  // before comparing.
  EXPECT_EQ(dynamic_cast<AbstractSprite*>(plain), &s);
  EXPECT_EQ(dynamic_cast<AbstractSprite*>(display), &s);
}

TEST(SpriteReg, TheBaseSpriteIsRegisteredAtStartAndTwiceMeansTwoEntries) {
  TSpriteReg& reg = TSpriteReg::Instance();
  ASSERT_FALSE(reg.Entries().empty());
  const TClassRefData& base = reg.Entries().front();
  EXPECT_EQ(base.ClassName, "AbstractSprite");
  EXPECT_EQ(base.Caption, "BaseSprite");
  EXPECT_EQ(base.IconFile, "Sprite.ico");
  EXPECT_TRUE(base.Editable);

  const size_t before = reg.Entries().size();
  TSpriteReg::RegisterSpriteClass({"TestSprite", false}, "Test", "Test.ico");
  TSpriteReg::RegisterSpriteClass({"TestSprite", false}, "Test", "Test.ico");
  ASSERT_EQ(reg.Entries().size(), before + 2);
  EXPECT_EQ(reg.Classes().size(), before + 2);
  EXPECT_EQ(reg.Entries()[before].ClassName, reg.Entries()[before + 1].ClassName);
}

}  // namespace
