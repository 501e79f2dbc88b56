// Player cards on the kit's lists: where each part sits per card kind and scale, what the
// setters leave alone, and the subtitle's alternation with the guild name over time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "hall/PetSprite.h"
#include "hall/PlayerInfoSprite.h"
#include "hall/PlayerVisualize.h"
#include "platform/TextCodec.h"
#include "tests/hall/HallTestKit.h"

namespace {

using PlayerCardTest = HallKitTest;

// The seat cards' base with nothing laid out: its round face is what is tested.
class TBareSmallCard : public VSmallPlayerInfoSprite {
 protected:
  // Friendship is not inherited. What this class declares protected, such as LayOut below, is open
  // to the base class, whose Create builds the card, only through this line.
  friend class VPlayerInfoBaseSprite;
  using VSmallPlayerInfoSprite::VSmallPlayerInfoSprite;
  void LayOut() override {}
};

// Gives one part's expected place on both card kinds. The coordinates are those of the unscaled
// layout, and the test scales them before comparing.
struct TPlace {
  const char* Part;
  std::function<AbstractSprite*(VPlayerInfoBaseSprite&)> Get;
  int32_t HallX, HallY, WinnerX, WinnerY;
};

// The table is built on the first call and shared afterwards. Many winner places lie 17 to the
// left and 15 above the hall ones, as the name at 13, 8 against 30, 23, but not all: the
// experience area moves by 18 and 15, and the avatar layer by 25 and 14. Subtitle and guild label
// share one place because they take turns there.
const std::vector<TPlace>& places() {
  using C = VPlayerInfoBaseSprite;
  static const std::vector<TPlace> table = {
      {"avatar layer", [](C& c) { return c.GetAvatarLayer(); }, 49, -141, 24, -155},
      {"name", [](C& c) { return c.GetNameLabel(); }, 30, 23, 13, 8},
      {"subtitle", [](C& c) { return c.GetSubTitleLabel(); }, 30, 47, 13, 32},
      {"guild label", [](C& c) { return c.GetConsortiaLabel(); }, 30, 47, 13, 32},
      {"experience area", [](C& c) { return c.GetExperienceArea(); }, 81, 77, 63, 62},
      {"grade label", [](C& c) { return c.GetGradeLabel(); }, 26, 72, 9, 57},
      {"money", [](C& c) { return c.GetMoneyNumber(); }, 180, 94, 163, 79},
      {"guild grade background", [](C& c) { return c.GetConsortiaGradeBg(); }, 112, 50, 95, 35},
      {"guild grade holder", [](C& c) { return c.GetConsortiaGradeHolder(); }, 144, 50, 127, 35},
      {"savvy sign", [](C& c) { return c.GetSavvySign(); }, 33, 96, 16, 81},
      {"grade number", [](C& c) { return c.GetGradeNumber(); }, 38, 0, 38, 0},
      {"cover", [](C& c) { return c.GetCover(); }, 0, 0, 0, 0},
      {"avatar picture", [](C& c) { return c.GetAvatarSprite(); }, 0, 0, 0, 0},
  };
  return table;
}

TEST_F(PlayerCardTest, EveryPartSitsWhereItsCardKindPutsItAtBothScales) {
  for (long double scale : {1.0L, 800.0L / 1024.0L}) {
    SCOPED_TRACE(testing::Message() << "scale " << static_cast<double>(scale));
    // The scale comes before loading the game and building the cards, so that pictures and layout
    // both belong to it.
    SetScreenScale(scale);
    VGameBase& g = LoadGame();
    auto hall = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g);
    auto winner = VPlayerInfoBaseSprite::Create<VWinnerPlayerInfoSprite>(g);
    for (const TPlace& p : places()) {
      SCOPED_TRACE(p.Part);
      EXPECT_EQ(p.Get(*hall)->GetX(), ScaleSize(p.HallX));
      EXPECT_EQ(p.Get(*hall)->GetY(), ScaleSize(p.HallY));
      EXPECT_EQ(p.Get(*winner)->GetX(), ScaleSize(p.WinnerX));
      EXPECT_EQ(p.Get(*winner)->GetY(), ScaleSize(p.WinnerY));
    }
    EXPECT_EQ(hall->GetNameLabel()->GetAlignment(), 0);
    EXPECT_EQ(winner->GetSubTitleLabel()->GetAlignment(), 0);
    // The hall card's own parts, and its size that of its cover.
    EXPECT_EQ(hall->GetCoverBackground()->GetBoundsRect(),
              TRect::FromSize(ScaleSize(7), ScaleSize(-185), hall->GetCoverBackground()->GetWidth(),
                              hall->GetCoverBackground()->GetHeight()));
    // Child 0 is drawn first and so lies behind the rest, while the last child lies in front. The
    // order of the children is therefore part of the layout.
    EXPECT_EQ(hall->GetChildren().GetItem(0), hall->GetCoverBackground());  // at the back
    EXPECT_EQ(hall->GetWidth(), hall->GetCover()->GetWidth());
    EXPECT_EQ(hall->GetExperienceBackground()->GetX(), ScaleSize(76));
    EXPECT_EQ(hall->GetExperienceBackground()->GetY(), ScaleSize(73));
    EXPECT_EQ(hall->GetAvatarFrame()->GetX(), ScaleSize(-10));
    EXPECT_EQ(hall->GetAvatarFrame()->GetY(), ScaleSize(-7));
    EXPECT_EQ(hall->GetAssociatorSign()->GetX(), ScaleSize(172));
    EXPECT_EQ(hall->GetAssociatorSign()->GetY(), ScaleSize(24));
    const VSpriteList& hallParts = hall->GetChildren();
    EXPECT_EQ(hallParts.GetItem(hallParts.Count() - 1), hall->GetAssociatorSign());  // brought to the front
    // The winner card: its light behind everything, the pet and declarer signs, the member
    // sign by its formula whose 1 is never scaled.
    EXPECT_EQ(winner->GetChildren().GetItem(0), winner->GetWinnerLight());
    EXPECT_EQ(winner->GetWinnerLight()->GetX(), ScaleSize(-72));
    EXPECT_EQ(winner->GetWinnerLight()->GetY(), ScaleSize(-222));
    EXPECT_EQ(winner->GetWinnerLight()->GetState(), VMotiveFrame::StatePlaying);
    EXPECT_EQ(winner->GetExperienceBackground()->GetX(), ScaleSize(58));
    EXPECT_EQ(winner->GetPetSign()->GetX(), ScaleSize(104));
    EXPECT_EQ(winner->GetPetSign()->GetY(), ScaleSize(-42));
    EXPECT_EQ(winner->GetDealerSign()->GetX(), ScaleSize(-5));
    EXPECT_EQ(winner->GetDealerSign()->GetY(), ScaleSize(-50));
    EXPECT_FALSE(winner->GetDealerSign()->GetVisible());
    // The sign is aligned by its right edge. At scale 1 that edge is at 13 + 102 = 115, so a sign
    // 20 wide would start at 95. The 13 and the 8 in the next check are the name label's place,
    // and a wider picture grows to the left.
    EXPECT_EQ(winner->GetAssociatorSign()->GetX(),
              ScaleSize(13) + ScaleSize(102) - winner->GetAssociatorSign()->GetWidth());
    EXPECT_EQ(winner->GetAssociatorSign()->GetY(), ScaleSize(8) - 1);
    winner->SetDealerSign(true);
    EXPECT_TRUE(winner->GetDealerSign()->GetVisible());
    // One call must hide both the area and its background, which are separate parts.
    winner->SetExperienceVisible(false);
    EXPECT_FALSE(winner->GetExperienceArea()->GetVisible());
    EXPECT_FALSE(winner->GetExperienceBackground()->GetVisible());
  }
}

TEST_F(PlayerCardTest, AMissingPictureRaisesAndLeavesNoCard) {
  // Without the member badge's list the hall card cannot be built.
  VGameBase& g = LoadGame({"pic\\SystemTool\\SystemTool.xml", "pic\\Player\\Player.xml"});
  // Taken before the failing call, so that a half-built card left behind in the engine would show
  // as a higher count.
  const int before = g.GetEngine().GetSprites().Count();
  std::unique_ptr<VHallPlayerInfoSprite> hall;
  // When Create throws, the assignment does not take place and the pointer keeps its null.
  EXPECT_THROW(hall = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g), std::out_of_range);
  EXPECT_EQ(hall, nullptr);
  EXPECT_EQ(g.GetEngine().GetSprites().Count(), before);
  // The winner card needs the pet list besides.
  VGameBase& g2 = LoadGame({"pic\\SystemTool\\SystemTool.xml", "pic\\Player\\Player.xml",
                            "Pic\\Associator\\Associator.xml"});
  EXPECT_THROW(VPlayerInfoBaseSprite::Create<VWinnerPlayerInfoSprite>(g2), std::out_of_range);
  EXPECT_NO_THROW(VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g2));
}

TEST_F(PlayerCardTest, AnEqualMoneyOrRecordChangesNothing) {
  VGameBase& g = LoadGame();
  auto card = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g);
  int events = 0;
  // The counter is attached after the card is built, so only the calls below can raise it. A new
  // card already holds 0, which makes the first SetMoney an equal one.
  card->GetMoneyNumber()->SetOnValueChanged([&](VBmpNumberSprite*, int64_t, int64_t) { ++events; });
  const TPaintId moneyId = card->GetMoneyNumber()->GetPaintId();
  card->SetMoney(0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(card->GetMoneyNumber()->GetPaintId(), moneyId);
  // The amount does not fit in 32 bits, so the check of the value also shows that it is kept
  // whole. Setting it twice raises one event.
  card->SetMoney(int64_t{5'000'000'000});
  card->SetMoney(int64_t{5'000'000'000});
  EXPECT_EQ(events, 1);
  EXPECT_EQ(card->GetMoneyNumber()->GetValue(), 5'000'000'000);

  // The all-zero record shows no avatar, also when set again.
  EXPECT_EQ(card->GetAvatarSprite()->GetSurface(), nullptr);
  card->SetVisualize({});
  EXPECT_EQ(card->GetAvatarSprite()->GetSurface(), nullptr);

  const TVisualizeInfo record{1, 1, 1, 1, 1};
  card->SetVisualize(record);
  AbstractSurface* avatar = card->GetAvatarSprite()->GetSurface();
  ASSERT_NE(avatar, nullptr);
  EXPECT_GT(avatar->GetWidth(), 0);
  const TPaintId avatarId = card->GetAvatarSprite()->GetPaintId();
  // With the layer files gone, a second composition would come out empty: the equal
  // record reads no file.
  std::filesystem::remove_all(DiskPath(kKitVisualizePath));
  card->SetVisualize(record);
  EXPECT_EQ(card->GetAvatarSprite()->GetSurface(), avatar);
  EXPECT_EQ(card->GetAvatarSprite()->GetPaintId(), avatarId);
  // A different record does go to the files. As they are gone, it ends in a picture of width 0 and
  // not in an error, which also confirms that the removal above had its effect.
  card->SetVisualize({2, 1, 1, 1, 1});
  EXPECT_EQ(card->GetAvatarSprite()->GetWidth(), 0);
}

// The face is cut to a disc inside a square of the scaled side, so its corners are fully
// transparent and its middle nearly opaque.
TEST_F(PlayerCardTest, TheSmallCardShowsARoundFaceOfItsScaledSize) {
  for (long double scale : {1.0L, 800.0L / 1024.0L}) {
    SetScreenScale(scale);
    VGameBase& g = LoadGame();
    auto card = VPlayerInfoBaseSprite::Create<TBareSmallCard>(g);
    EXPECT_EQ(card->GetAvatarSprite()->GetParent(), card->GetAvatarLayer());
    EXPECT_FALSE(card->GetAvatarSprite()->GetEnabled());
    card->SetVisualize({1, 1, 1, 1, 1});
    AbstractSurface* face = card->GetAvatarSprite()->GetSurface();
    ASSERT_NE(face, nullptr);
    const int32_t side = ScaleSize(85);
    // The size must be right before the pixels are read, because the checks below address the last
    // row and column by it.
    ASSERT_EQ(face->GetWidth(), side);
    ASSERT_EQ(face->GetHeight(), side);
    const TPixelsBuf pixels = SurfacePixels(*face);
    // The top byte of a pixel is its alpha.
    EXPECT_EQ(*GetPixelPtr(pixels, 0, 0) >> 24, 0u);  // outside the disc
    EXPECT_EQ(*GetPixelPtr(pixels, side - 1, side - 1) >> 24, 0u);
    EXPECT_GT(*GetPixelPtr(pixels, side / 2, side / 2) >> 24, 240u);  // the face itself
  }
}

// Times outside the range are held at its ends: -5 counts as 0 and 900 as 800. The curves are not
// straight lines. Halfway, at 400 of 800 ms, both give 34 and not 127, so two texts that change
// places are both faint when they cross.
TEST_F(PlayerCardTest, FadeCurves) {
  struct {
    int32_t T, In, Out;
  } const cases[] = {{-5, 0, 255}, {0, 0, 255}, {400, 34, 34}, {800, 255, 0}, {900, 255, 0}, {200, 8, 86}};
  for (const auto& c : cases) {
    EXPECT_EQ(FadeInAlpha(c.T, 800), c.In) << c.T;
    EXPECT_EQ(FadeOutAlpha(c.T, 800), c.Out) << c.T;
  }
}

// One round is a hold of 5000 ms, a transition of 800 ms, another hold of 5000 ms and a transition
// back, 11600 ms in all. In a transition the leaving text sinks 20 pixels while it fades out, and
// the arriving one comes down from 20 pixels above.
TEST_F(PlayerCardTest, TheGuildNameAlternatesWithTheSubtitleOverTime) {
  VGameBase& g = LoadGame();
  auto card = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g);
  card->SetSubTitle(Gbk("副标题"));
  card->SetConsortia(Gbk("公会"));
  ASSERT_NE(card->GetReplaceAnimation(), nullptr);
  EXPECT_TRUE(card->GetConsortiaGradeBg()->GetVisible());
  VLabelSprite* subtitle = card->GetSubTitleLabel();
  VLabelSprite* guild = card->GetConsortiaLabel();
  AbstractSprite* holder = card->GetConsortiaGradeHolder();
  VBmpNumberSprite* number = card->GetConsortiaGradeNumber();
  // The two places are scaled, but the 20 pixels of movement are not.
  const int32_t base = ScaleSize(47), holderBase = ScaleSize(50);
  struct {
    int32_t At;
    int32_t SubY, SubAlpha, GuildY, GuildAlpha;
  } const timeline[] = {
      {0, base, 255, base, 0},
      {4999, base, 255, base, 0},             // still holding: nothing moved yet
      {5000, base, 255, base - 20, 0},        // the transition starts: guild label above
      {5400, base + 10, 34, base - 10, 34},   // halfway: each 10 pixels on
      {5800, base + 20, 0, base, 255},        // the guild name in place
      {10799, base + 20, 0, base, 255},       // held
      {10800, base - 20, 0, base, 255},       // the subtitle waits above
      {11200, base - 10, 34, base + 10, 34},
      {11700, base, 255, base + 20, 0},       // past the end: the subtitle back
  };
  int32_t now = 0;
  for (const auto& step : timeline) {
    SCOPED_TRACE(testing::Message() << step.At << " ms");
    // The table holds absolute times and TickTree takes the time passed, so the row at 5400 adds
    // 400 to the one at 5000.
    card->TickTree(step.At - now);
    now = step.At;
    EXPECT_EQ(subtitle->GetY(), step.SubY);
    EXPECT_EQ(subtitle->GetLabelAlpha(), step.SubAlpha);
    EXPECT_EQ(guild->GetY(), step.GuildY);
    EXPECT_EQ(guild->GetLabelAlpha(), step.GuildAlpha);
    if (step.At >= 5000) {  // the holder and number follow the guild label from the first transition
      // The holder keeps its distance to the label. At scale 1 that is 50 - 47 = 3, so with the
      // label at 37 the holder is at 40.
      EXPECT_EQ(holder->GetY(), step.GuildY + holderBase - base);
      EXPECT_EQ(number->GetNumberAlpha(), step.GuildAlpha);
    }
  }

  // Cleared: the alternation stops with the subtitle at its place.
  card->TickTree(5000 + 400);
  card->SetConsortia("");
  EXPECT_FALSE(card->GetConsortiaGradeBg()->GetVisible());
  EXPECT_TRUE(card->GetReplaceAnimation()->GetStopped());
  // The first pass checks the state right after clearing, before time has moved on. The later ones
  // show that ticking a stopped alternation changes nothing.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(subtitle->GetY(), base);
    EXPECT_EQ(subtitle->GetLabelAlpha(), 255);
    EXPECT_EQ(guild->GetY(), base - 20);
    EXPECT_EQ(guild->GetLabelAlpha(), 0);
    EXPECT_EQ(holder->GetY(), holderBase - 20);
    EXPECT_EQ(number->GetNumberAlpha(), 0);
    card->TickTree(3000);  // stopped, it stays, and stays on the card
  }
  // The stopped alternation stays attached to the card, and a new guild name starts it again. A
  // second one beside it would move the same labels twice.
  ASSERT_EQ(card->AnimationCount(), 1);
  card->SetConsortia(Gbk("公会"));
  EXPECT_EQ(card->AnimationCount(), 1);  // the same alternation resumes
  EXPECT_FALSE(card->GetReplaceAnimation()->GetStopped());
}

// A name of spaces alone counts as empty, so the alternation is not created at all and the grade
// background stays hidden. The grade number takes its value even so.
TEST_F(PlayerCardTest, AGuildNameOfBlanksIsNoGuild) {
  VGameBase& g = LoadGame();
  auto card = VPlayerInfoBaseSprite::Create<VWinnerPlayerInfoSprite>(g);
  card->SetConsortia("   ");
  EXPECT_FALSE(card->HasConsortia());
  EXPECT_EQ(card->GetReplaceAnimation(), nullptr);
  EXPECT_FALSE(card->GetConsortiaGradeBg()->GetVisible());
  card->SetConsortiaGrade(7);
  EXPECT_EQ(card->GetConsortiaGradeNumber()->GetValue(), 7);
}

TEST_F(PlayerCardTest, MemberSignAndExperienceHint) {
  VGameBase& g = LoadGame();
  auto card = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g);
  EXPECT_TRUE(card->GetAssociatorSign()->GetVisible());  // until told otherwise
  EXPECT_EQ(card->GetAssociatorSign()->GetFrame()->GetState(), VMotiveFrame::StatePlaying);
  card->SetAssociator(0);
  EXPECT_FALSE(card->GetAssociatorSign()->GetVisible());
  // Membership changes the name's colour as well as the sign, so SetAssociator must set both each
  // time it is called.
  EXPECT_EQ(card->GetNameLabel()->GetFont().GetColor(), 0xFFE1B84Eu);
  card->SetAssociator(1);
  EXPECT_TRUE(card->GetAssociatorSign()->GetVisible());
  EXPECT_EQ(card->GetNameLabel()->GetFont().GetColor(), 0xFF00FC9Au);

  // The maximum goes first because the bar limits the position to it, as the 500 at the end shows,
  // which stays at 200.
  card->SetExperienceMax(200);
  card->SetExperience(57);
  AbstractSprite* area = card->GetExperienceArea();
  area->DoMouseEnter();
  VHintSprite* hint = card->GetExperienceHint();
  EXPECT_TRUE(hint->GetVisible());
  // The hint is placed from the area's own position and width. The offsets 5 and 4 are plain
  // pixels and are not scaled.
  EXPECT_EQ(hint->GetX(), area->GetX() + area->GetWidth() / 2 + 5);
  EXPECT_EQ(hint->GetY(), area->GetY() + 4);
  EXPECT_EQ(HintShownText(*hint), "57/200");
  area->DoMouseLeave();
  EXPECT_FALSE(hint->GetVisible());
  card->SetExperience(500);  // clamped by the bar
  EXPECT_EQ(card->GetExperienceBar()->GetPosition(), 200);
}

// Writes a picture of both cards to be looked at. Only the avatar and the presence of the file are
// checked.
TEST_F(PlayerCardTest, ScreenshotOfTheHallAndWinnerCards) {
  VGameBase& g = LoadGame();
  VSpriteEngine& engine = g.GetEngine();
  // Gives both cards the same contents apart from the name, so that differences in the picture
  // come from the card kind. The maximum is set before the experience, which the bar would
  // otherwise limit by its old maximum.
  auto fill = [](VPlayerInfoBaseSprite& card, const char* name) {
    card.SetPlayerName(Gbk(name));
    card.SetSubTitle(Gbk("练习场常客"));
    card.SetGrade(12);
    card.SetMoney(1234567);
    card.SetExperienceMax(100);
    card.SetExperience(64);
    card.SetVisualize({1, 1, 1, 1, 1});
    card.SetConsortia(Gbk("晨星公会"));
    card.SetConsortiaGrade(3);
  };
  // The engine takes over the new card, and the returned pointer is used only to fill it.
  VHallPlayerInfoSprite* hall = engine.AddSprite(VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(g));
  hall->SetPos(60, 260);
  fill(*hall, "玩家甲");
  hall->SetAssociator(1);
  VWinnerPlayerInfoSprite* winner = engine.AddSprite(VPlayerInfoBaseSprite::Create<VWinnerPlayerInfoSprite>(g));
  winner->SetPos(520, 300);
  fill(*winner, "玩家乙");
  winner->SetDealerSign(true);
  winner->GetPetSign()->SetPetState(1);
  // The winner shows its guild line mid-way through the first alternation.
  winner->TickTree(5000);
  // The first tick ends the hold and this one goes halfway through the 800 ms transition. Only the
  // winner's tree is ticked, so the hall card still shows its subtitle at full strength.
  winner->TickTree(400);
  ASSERT_NE(hall->GetAvatarSprite()->GetSurface(), nullptr);
  // A picture composed without its layer files has width 0, so a positive width shows that the
  // layers were found.
  EXPECT_GT(hall->GetAvatarSprite()->GetWidth(), 0);
  const std::filesystem::path path = WriteScreenshot(engine, "player-cards", 1024, 600);
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
