/*
 * Checks the lists that keep pictures and clips by name: when a picture is read, how names are
 * looked up and changed, and how a listed picture becomes text and is found again from it. A clip
 * points at a picture held by a picture list, so the picture is listed first. A lazy picture is
 * sized by the first grid that loads it.
 */
#include "sprites/SurfaceList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TextCodec.h"
#include "tests/sprites/ResourceTestKit.h"

namespace {

// Members are destroyed in reverse order, so the clips go before the pictures they point at.
class SurfaceListTest : public ProgramFolderTest {
 protected:
  VSurfaceList lazy{GraphicFactory(), true};
  VBitmapClipList clips{GraphicFactory()};
};

TEST_F(SurfaceListTest, ALazyPictureIsLoadedOnceForTheGridFirstAskedFor) {
  const auto file = folder.Write("pic/strip.png", GradientPng(100, 30));
  SetScreenScale(0.5L);
  lazy.AddSurface("strip", "pic\\strip.png", true, true);
  // With false as the last argument the entry is returned unread, so its name and flags can be
  // checked before any load.
  AbstractSurface* s = lazy.GetSurface("strip", 1, 4, false);
  EXPECT_TRUE(s->IsEmpty());
  EXPECT_EQ(s->GetFileName(), "pic\\strip.png");
  EXPECT_TRUE(s->GetTransparent());

  // Loading fills the same object: 100 pixels at scale 0.5 are 50, which hold four cells of 12
  // with 2 left over, so the width becomes 48.
  EXPECT_EQ(lazy.GetSurface("strip", 1, 4, true), s);
  EXPECT_EQ(s->GetWidth(), 48);  // four whole scaled cells of 12
  // With the file gone, a second read would fail, so the 1 by 1 request must be served by the
  // picture already cut for four columns.
  std::filesystem::remove(file);
  EXPECT_NO_THROW(lazy.GetSurface("strip", 1, 1, true));  // not read again
  EXPECT_EQ(s->GetWidth(), 48);
}

TEST_F(SurfaceListTest, AnEagerListLoadsEachPictureAsItIsAdded) {
  folder.Write("a.png", GradientPng(10, 4));
  SetScreenScale(0.5L);
  VSurfaceList eager(GraphicFactory(), false);
  eager.AddSurface("a", "a.png", false, true);
  eager.AddSurface("b", "a.png", false, false);  // AutoScale off keeps the pixel size
  EXPECT_EQ(eager.Get("a")->GetWidth(), 5);
  EXPECT_EQ(eager.Get("b")->GetWidth(), 10);
  EXPECT_FALSE(eager.Get("b")->AutoScale);
  // A missing file raises at once and lists nothing.
  EXPECT_ANY_THROW(eager.AddSurface("c", "missing.png", false, true));
  EXPECT_FALSE(eager.Contains("c"));
  EXPECT_EQ(eager.Count(), 2);
}

TEST_F(SurfaceListTest, LookupsByName) {
  lazy.AddSurface("Card", "card.png", false, true);
  lazy.AddSurfaceWithAlias("Back", "back.png", "CardBack", false, true);
  EXPECT_EQ(lazy.Get("Back")->GetAliasName(), "CardBack");
  EXPECT_EQ(lazy.IndexOfName("Card"), 0);
  EXPECT_EQ(lazy.IndexOfName("card"), -1);  // names are exact
  EXPECT_EQ(lazy.TryGet("card"), nullptr);
  EXPECT_FALSE(lazy.Contains("card"));
  // Two entries are listed, so 2 is the first index past the end.
  EXPECT_THROW(lazy.GetItem(2), std::out_of_range);
  try {
    // The failed search gives -1, and that index shows up in the message.
    lazy.GetSurface("card", 1, 1, true);
    ADD_FAILURE() << "a missing name must raise";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
  }
  EXPECT_THROW(clips.GetClip("Card"), std::out_of_range);

  // A name listed again finds the newest picture; both stay listed.
  lazy.AddSurface("Card", "card2.png", false, true);
  EXPECT_EQ(lazy.Count(), 3);
  EXPECT_EQ(lazy.Get("Card")->GetFileName(), "card2.png");
  lazy.Clear();
  EXPECT_EQ(lazy.Count(), 0);
  EXPECT_FALSE(lazy.Contains("Back"));
}

TEST_F(SurfaceListTest, RenamesKeepObjectsFindable) {
  lazy.AddSurface("digits", "digits.png", false, true);
  AbstractSurface* digits = lazy.Get("digits");
  clips.AddClip("Digits", 1, 10, digits);
  VBitmapClip* clip = clips.GetClip("Digits");
  EXPECT_EQ(clip->GetSurface(), digits);  // referred to, not copied

  clip->SetPropValue(NamePropName(), "Score");
  EXPECT_EQ(clips.GetClip("Score"), clip);
  EXPECT_FALSE(clips.Contains("Digits"));
  // The picture is renamed directly, without telling the list, so lookups must follow the name the
  // object has now.
  digits->SetName("numbers");
  EXPECT_EQ(lazy.Get("numbers"), digits);
  EXPECT_EQ(lazy.TryGet("digits"), nullptr);

  try {
    clips.Rename("Nobody", "x");
    ADD_FAILURE() << "renaming a missing name must raise";
  } catch (const EFindException& e) {
    EXPECT_STREQ(e.what(), "can not find obj named: Nobody");
  }
}

TEST_F(SurfaceListTest, ListedPicturesCanBeNamedByAddressUntilTheyGo) {
  // Held by pointer so that the list can be destroyed in the middle of the test.
  auto list = std::make_unique<VSurfaceList>(GraphicFactory(), true);
  list->AddSurface("a", "a.png", false, true);
  const std::string text = SurfaceReferenceText(list->Get("a"));
  EXPECT_EQ(ReferableSurfaceFromText(text), list->Get("a"));
  // An extra digit gives a different number; only the text of a picture still listed may be turned
  // into a pointer.
  EXPECT_EQ(ReferableSurfaceFromText(text + "0"), nullptr);
  EXPECT_EQ(ReferableSurfaceFromText("0"), nullptr);
  EXPECT_EQ(ReferableSurfaceFromText("-1"), nullptr);
  list.reset();
  EXPECT_EQ(ReferableSurfaceFromText(text), nullptr);
}

}  // namespace
