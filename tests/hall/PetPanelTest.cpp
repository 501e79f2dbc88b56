// Pet sign and pet info panel on the kit's pet list: what each state shows, the idle
// motions a given random source picks, the feed and add-point paths, and the hint texts with
// server texts in them.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <vector>

#include "hall/PetSprite.h"
#include "platform/TextCodec.h"
#include "tests/hall/HallTestKit.h"

namespace {

using PetPanelTest = HallKitTest;

// Hands out the values it was given, then 0.
class TScriptedRandom : public TRandomGenerator {
 public:
  TScriptedRandom() : TRandomGenerator(0) {}
  // The count goes up even when the script is empty, so a test can prove that no value was asked
  // for. A scripted value is reduced modulo n: 99 stays 99 for n = 100 but becomes 9 for n = 10.
  int32_t Random(int32_t n) override {
    ++Calls;
    if (Values.empty()) return 0;
    const int32_t v = Values.front();
    Values.pop_front();
    return n > 0 ? v % n : 0;
  }
  std::deque<int32_t> Values;
  int Calls = 0;
};

// Writes all callbacks into one list, so their order is kept too: -2 for ShowPet, -1 for Feed, and
// the property index itself for an added point.
class TRecordingListener : public IPetControlListener {
 public:
  void ShowPet() override { Calls.push_back(-2); }
  void AddPropertyPoint(int32_t property) override { Calls.push_back(property); }
  void Feed() override { Calls.push_back(-1); }
  std::vector<int32_t> Calls;
};

// Pet is built with the addresses of the two members above it. They are declared first so that
// they hold their values when Pet is initialised, and a copied fixture would carry a Pet built on
// the original's addresses.
struct TPetFixture {
  int32_t Table32 = 7;
  // Too large for 32 bits: cut to them it would read 705032704, so a hint that shortens it is
  // noticed.
  int64_t Table64 = 5'000'000'000;
  TPet Pet{TtagPetInfo{"owner", "pet", "cat", 1, 10, 100, 8, 1.0}, &Table32, &Table64};
  TPetFixture() {
    Pet.SetFlag(1);
    // The 64-bit value is the number in the feed hint, and the 32-bit one below is the number of
    // points left to spend.
    Pet.SetValue64(500);
    Pet.SetValue(3);
    TPetPropertyInfos properties;
    // In order: whether points may be added, the current text, the next level's text, the points
    // reached, their maximum and the pet level required. The first row therefore gives the label
    // "4/9".
    properties[0] = {true, "10", "20", 4, 9, 0};
    properties[1] = {true, "5%", "6%", 2, 5, 0};
    properties[2] = {true, "3", "4", 1, 6, 0};
    Pet.SetProperties(properties);
  }
};

TEST_F(PetPanelTest, EachStateShowsItsEggFrameCoverButtonsAndHints) {
  VGameBase& g = LoadGame();
  TPetFixture f;
  auto sign = std::make_unique<VprPetSprite>(g);
  // A new sign starts in state 5, which shows no buttons.
  EXPECT_EQ(sign->GetPetState(), 5);
  EXPECT_EQ(sign->GetWidth(), sign->GetBackground()->GetWidth());
  sign->SetButtonsAllowed(true);
  EXPECT_FALSE(sign->GetFeedButton()->GetVisible());  // state 5: no buttons even on the own card
  sign->SetData(&f.Pet);
  // State 0 comes twice, first and after state 4, to show that the egg returns and the feed hint
  // changes back. Since state 0 is also the case before state 5, the hint kept there is the adopt
  // text and not the feeding one. The frame equals the state for 1 to 4, while state 0 uses frame
  // 5 and state 5 frame 0.
  struct {
    uint8_t State;
    bool Egg;
    int32_t Frame;
    bool Cover, Buttons;
    const char* FeedHint;
    const char* Phrase;
  } const cases[] = {
      {0, true, 5, false, true, "领养", nullptr},
      {1, false, 1, true, true, "喂养  500", "我很快乐，我们一起享受游戏乐趣吧。"},
      {2, false, 2, true, true, "喂养  500", "我很好，你可以放心打牌。"},
      {3, false, 3, true, true, "喂养  500", "我好饿啊，请记得及时喂养我。"},
      {4, false, 4, true, true, "喂养  500", "我太饿了，不能再给你表演了。"},
      {0, true, 5, false, true, "领养", nullptr},
      {5, false, 0, false, false, "领养", nullptr},  // state 5 keeps the hint it had
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.State));
    sign->SetPetState(c.State);
    EXPECT_EQ(sign->GetEgg()->GetVisible(), c.Egg);
    EXPECT_EQ(sign->GetBackground()->GetFrameIndex(), c.Frame);
    EXPECT_EQ(sign->GetCover()->GetEnabled(), c.Cover);
    EXPECT_EQ(sign->GetFeedButton()->GetVisible(), c.Buttons);
    EXPECT_EQ(sign->GetInfoButton()->GetVisible(), c.Buttons);
    EXPECT_EQ(HintShownText(*sign->GetFeedButton()->GetHint()), Gbk(c.FeedHint));
    VHintSprite* phrase = sign->GetPhraseHint();
    ASSERT_NE(phrase, nullptr);
    // The phrase appears only while the mouse is over the cover. States 0 and 5 have no phrase, so
    // the mouse is not tried there.
    if (c.Phrase) {
      sign->GetCover()->DoMouseEnter();
      EXPECT_TRUE(phrase->GetVisible());
      EXPECT_EQ(HintShownText(*phrase), Gbk(c.Phrase));
      sign->GetCover()->DoMouseLeave();
      EXPECT_FALSE(phrase->GetVisible());
    }
  }
  // The card's own flag hides the buttons in any state.
  sign->SetPetState(2);
  sign->SetButtonsAllowed(false);
  EXPECT_FALSE(sign->GetFeedButton()->GetVisible());
  EXPECT_FALSE(sign->GetInfoButton()->GetVisible());
}

// The phrase is a child of the engine's root and not of the sign, so its coordinates count from
// the root. An unknown seat such as 9 gets the place of seat 0.
TEST_F(PetPanelTest, ThePhraseIsPlacedBySeatInEngineCoordinates) {
  VGameBase& g = LoadGame();
  // The engine owns the sign from here on, and the raw pointer is good only until the sprites are
  // cleared at the end.
  VprPetSprite* sign = g.GetEngine().AddSprite(std::make_unique<VprPetSprite>(g));
  sign->SetPos(300, 300);
  sign->SetPetState(2);
  struct {
    uint8_t Seat;
    int32_t X, Y;
  } const seats[] = {{0, 604, 622}, {1, 960, 214}, {2, 380, 68}, {3, 66, 214}, {9, 604, 622}};
  for (const auto& s : seats) {
    sign->SetSeat(s.Seat);
    sign->GetCover()->DoMouseEnter();
    VHintSprite* phrase = sign->GetPhraseHint();
    EXPECT_EQ(phrase->GetParent(), &g.GetEngine().GetRoot());
    EXPECT_EQ(phrase->GetX(), s.X) << int(s.Seat);
    EXPECT_EQ(phrase->GetY(), s.Y) << int(s.Seat);
  }
  // A click on the cover reports the seat.
  std::vector<uint8_t> clicked;
  sign->SetOnPetClick([&](uint8_t seat) { clicked.push_back(seat); });
  sign->SetSeat(3);
  sign->GetCover()->DoClick();
  EXPECT_EQ(clicked, std::vector<uint8_t>{3});
  // The hint outlives a cleared screen only as a null.
  g.GetEngine().GetSprites().Clear();
}

TEST_F(PetPanelTest, IdleMotionsFollowTheRandomSource) {
  VGameBase& g = LoadGame();
  TScriptedRandom random;
  VprPetSprite* sign = g.GetEngine().AddSprite(std::make_unique<VprPetSprite>(g));
  sign->SetRandomGenerator(&random);
  VBitmapClipList& clips = g.GetClips();
  // R is the single value handed to the choice. In state 2 several values share a clip, 0 and 21
  // or 3 and 44, while in states 3 and 4 the neighbouring values 99 and 98, or 0 and 1, separate
  // the special motion from the normal one.
  struct {
    uint8_t State;
    int32_t R;
    const char* Clip;
  } const cases[] = {
      {1, 3, "pr_PetHappyMotive"},      {1, 4, "pr_PetNormalMotive1"},   {2, 0, "pr_PetNormalMotive2"},
      {2, 21, "pr_PetNormalMotive2"},   {2, 2, "pr_PetNormalMotive3"},   {2, 3, "pr_PetNormalMotive4"},
      {2, 44, "pr_PetNormalMotive4"},   {2, 5, "pr_PetNormalMotive1"},   {3, 99, "pr_PetHungeryMotive"},
      {3, 98, "pr_PetNormalMotive1"},   {4, 0, "pr_PetDangerousMotive"}, {4, 1, "pr_PetNormalMotive1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.State) << " r " << c.R);
    // Replaces the whole script, so nothing left over from an earlier case is drawn. Several cases
    // in a row have the same state, which means that setting an unchanged state must choose again,
    // or the previous clip would still be there.
    random.Values = {c.R};
    sign->SetPetState(c.State);
    EXPECT_EQ(sign->GetMotion()->GetClip(), clips.GetClip(c.Clip));
    EXPECT_EQ(sign->GetMotion()->GetState(), VMotiveFrame::StatePlaying);
  }
  // An egg and the empty state have no idle motion: the running one is stopped, and the random
  // source is not even asked.
  for (uint8_t state : {uint8_t{0}, uint8_t{5}}) {
    const int before = random.Calls;
    sign->SetPetState(state);
    EXPECT_EQ(sign->GetMotion()->GetState(), VMotiveFrame::StateStopped);
    EXPECT_EQ(random.Calls, before);  // nothing chosen
  }
  // One pass of a clip, then the next choice.
  random.Values = {3, 4};
  sign->SetPetState(1);
  VBitmapClip* happy = clips.GetClip("pr_PetHappyMotive");
  ASSERT_EQ(sign->GetMotion()->GetClip(), happy);
  // Each cell lasts 80 ms, so a clip of 10 cells would take 800 ms. The clip must still be there
  // one millisecond before the end and be replaced exactly at it.
  const int32_t pass = 80 * happy->CellCount();
  g.GetEngine().Tick(static_cast<uint32_t>(pass - 1));
  EXPECT_EQ(sign->GetMotion()->GetClip(), happy);
  g.GetEngine().Tick(1);
  EXPECT_EQ(sign->GetMotion()->GetClip(), clips.GetClip("pr_PetNormalMotive1"));
  EXPECT_EQ(sign->GetMotion()->GetState(), VMotiveFrame::StatePlaying);
}

TEST_F(PetPanelTest, TheFeedButtonShowsThePetsValueAs32BitsAndFeedsOnce) {
  VGameBase& g = LoadGame();
  TPetFixture f;
  TRecordingListener listener;
  auto sign = std::make_unique<VprPetSprite>(g);
  sign->SetButtonsAllowed(true);
  sign->SetListener(&listener);
  sign->SetPetState(2);
  sign->SetData(&f.Pet);
  // The hint shows the low 32 bits as a signed number: 2^32 + 1 leaves 1, and 2^31 turns into
  // -2147483648. Values within the 32-bit range, such as 500, come out unchanged.
  struct {
    int64_t Value;
    const char* Hint;
  } const values[] = {{500, "喂养  500"}, {(int64_t{1} << 32) + 1, "喂养  1"}, {int64_t{1} << 31, "喂养  -2147483648"}};
  for (const auto& v : values) {
    f.Pet.SetValue64(v.Value);
    sign->Refresh();
    EXPECT_EQ(HintShownText(*sign->GetFeedButton()->GetHint()), Gbk(v.Hint));
  }
  EXPECT_TRUE(sign->GetFeedButton()->GetButtonEnabled());
  // The click reports one feed and disables the button in the same step, so a quick second click
  // cannot feed again before a refresh has brought the pet's new state.
  sign->GetFeedButton()->DoClick();
  EXPECT_EQ(listener.Calls, std::vector<int32_t>{-1});
  EXPECT_FALSE(sign->GetFeedButton()->GetButtonEnabled());
  sign->GetFeedButton()->DoClick();  // inert until the next refresh
  EXPECT_EQ(listener.Calls.size(), 1u);
  // With the flag at 0 a refresh leaves the button disabled, so the pet's flag decides and not the
  // refresh alone.
  f.Pet.SetFlag(0);
  sign->Refresh();
  EXPECT_FALSE(sign->GetFeedButton()->GetButtonEnabled());
  // Without a listener a click only disables.
  f.Pet.SetFlag(1);
  sign->Refresh();
  sign->SetListener(nullptr);
  sign->GetFeedButton()->DoClick();
  EXPECT_FALSE(sign->GetFeedButton()->GetButtonEnabled());
  int infos = 0;
  // The info button reports through its own callback, so it works here although the listener has
  // just been removed.
  sign->SetOnInfoClick([&] { ++infos; });
  sign->GetInfoButton()->DoClick();
  EXPECT_EQ(infos, 1);
}

TEST_F(PetPanelTest, TheAddPointSignFadesInRisesAndFadesOut) {
  VGameBase& g = LoadGame();
  VprPetSprite* sign = g.GetEngine().AddSprite(std::make_unique<VprPetSprite>(g));
  VBitmapSprite* plus = sign->GetAddPointSign();
  sign->PlayAddPoint();
  EXPECT_EQ(plus->GetY(), 48);
  EXPECT_EQ(plus->GetBitmapAlpha(), 0);
  // 1 ms wait, then the rise over 200 ms beside fade-in 30, hold 140, fade-out 30.
  struct {
    uint32_t Step;
    int32_t MinAlpha, MaxAlpha, MinY, MaxY;
  } const timeline[] = {
      {10, 1, 254, 30, 47},    // rising and fading in
      {60, 255, 255, 10, 40},  // shown, still rising
      {115, 1, 254, 0, 10},    // fading out near the top
      {100, 0, 0, 0, 0},       // done, at the top
  };
  for (const auto& step : timeline) {
    // Every step is a multiple of 5, so the time comes out exact: 115 ms takes 23 ticks. A step of
    // 12 would run on to 15.
    for (uint32_t t = 0; t < step.Step; t += 5) g.GetEngine().Tick(5);  // frames of 5 ms
    SCOPED_TRACE(testing::Message() << "y " << plus->GetY() << " alpha " << int(plus->GetBitmapAlpha()));
    EXPECT_GE(plus->GetBitmapAlpha(), step.MinAlpha);
    EXPECT_LE(plus->GetBitmapAlpha(), step.MaxAlpha);
    EXPECT_GE(plus->GetY(), step.MinY);
    EXPECT_LE(plus->GetY(), step.MaxY);
  }
  // A new effect starts over from the bottom and the old one moves nothing more.
  sign->PlayAddPoint();
  g.GetEngine().Tick(10);
  sign->PlayAddPoint();
  EXPECT_EQ(plus->GetY(), 48);
  EXPECT_EQ(plus->GetBitmapAlpha(), 0);
  // One tick much longer than the whole effect must still end exactly at the top.
  g.GetEngine().Tick(500);
  EXPECT_EQ(plus->GetY(), 0);
  // Freed while an effect runs: the effect goes with it.
  sign->PlayAddPoint();
  g.GetEngine().Tick(20);
  // Resetting the returned owner destroys the sign at once, in the middle of its effect. The tick
  // after it must find nothing left to move, and neither sign nor plus may be used any more.
  g.GetEngine().RemoveSprite(sign).reset();
  g.GetEngine().Tick(300);
}

// Columns and properties run in opposite directions: column c stands for property 2 - c, so the
// middle one is the same both ways.
TEST_F(PetPanelTest, InfoPanelButtonsAddPointsToPropertiesRightToLeft) {
  VGameBase& g = LoadGame();
  TPetFixture f;
  TRecordingListener listener;
  auto panel = std::make_unique<VPetInfoSprite>(g);
  EXPECT_FALSE(panel->GetVisible());
  EXPECT_EQ(panel->GetWidth(), panel->GetBackground()->GetWidth());
  panel->SetListener(&listener);
  panel->SetData(&f.Pet);
  EXPECT_EQ(panel->GetValueLabel(0)->GetCaption(), "1/6");  // property 2 on the left
  EXPECT_EQ(panel->GetValueLabel(1)->GetCaption(), "2/5");
  EXPECT_EQ(panel->GetValueLabel(2)->GetCaption(), "4/9");
  EXPECT_EQ(panel->GetRemainNumber()->GetValue(), 3);
  for (int32_t column = 0; column < 3; ++column) {
    // The holders start at 18, 82 and 146. Each button begins at its own column's frame and moves
    // on by 3, so the middle button takes frames 1, 4 and so on.
    EXPECT_EQ(panel->GetHolder(column)->GetX(), 18 + 64 * column);
    EXPECT_EQ(panel->GetButton(column)->GetFirstFrame(), column);
    EXPECT_EQ(panel->GetButton(column)->GetFrameStep(), 3);
  }
  // The refresh at the start of each round is needed because a click on one button disables all
  // three. The second click of the round must therefore report nothing.
  for (int32_t column : {1, 0, 2}) {
    panel->Refresh();
    ASSERT_TRUE(panel->GetButton(column)->GetButtonEnabled());
    panel->GetButton(column)->DoClick();
    for (int32_t c = 0; c < 3; ++c) EXPECT_FALSE(panel->GetButton(c)->GetButtonEnabled());
    panel->GetButton(column)->DoClick();  // inert until the refresh
  }
  // Six clicks leave three entries. Columns 1, 0 and 2 arrive as properties 1, 2 and 0.
  EXPECT_EQ(listener.Calls, (std::vector<int32_t>{1, 2, 0}));
  // No points left: every button inert whatever the allowed flags; a property not allowed
  // is inert with points left.
  f.Pet.SetValue(0);
  panel->Refresh();
  for (int32_t c = 0; c < 3; ++c) EXPECT_FALSE(panel->GetButton(c)->GetButtonEnabled());
  f.Pet.SetValue(2);
  // This is a copy, so the change takes effect only once it is handed back with SetProperties and
  // the panel is refreshed.
  TPetPropertyInfos properties = f.Pet.GetProperties();
  properties[1].Allowed = false;
  f.Pet.SetProperties(properties);
  panel->Refresh();
  EXPECT_TRUE(panel->GetButton(0)->GetButtonEnabled());
  EXPECT_FALSE(panel->GetButton(1)->GetButtonEnabled());
  panel->GetExitButton()->DoClick();
  EXPECT_FALSE(panel->GetVisible());
}

// Server texts contain percent signs and braces of their own. They must appear exactly as sent,
// neither read as format places nor as hint markup, while the numbers around them are still filled
// in.
TEST_F(PetPanelTest, ColumnHintsFillTheirTablesWithServerTextsShownLiterally) {
  VGameBase& g = LoadGame();
  TPetFixture f;
  auto panel = std::make_unique<VPetInfoSprite>(g);
  panel->SetData(&f.Pet);
  TPetPropertyInfos properties = f.Pet.GetProperties();
  properties[1] = {true, "5%", "6%", 5, 5, 0};                     // full: the current text in its %s
  properties[0] = {false, "{\\\\anchor=http://x}%d%s", "20", 4, 9, 15};  // not allowed, level 8 < 15
  f.Pet.SetProperties(properties);

  panel->ShowColumnHint(1);
  VHintSprite* hint = panel->GetHint();
  EXPECT_TRUE(hint->GetVisible());
  // The hint is anchored at the middle of the column's holder, level with its top.
  EXPECT_EQ(hint->GetX(), panel->GetHolder(1)->GetX() + panel->GetHolder(1)->GetWidth() / 2);
  EXPECT_EQ(hint->GetY(), panel->GetHolder(1)->GetY());
  EXPECT_EQ(HintShownText(*hint), Gbk("几率使宠物随机增加主人悟性值的出现的几率增5%。已加满。"));

  // Column 2 is property 0, with the odd text placed in the middle of the sentence. The 7 and
  // 5000000000 are the fixture's two table values, and the level note appears because the pet's
  // level 8 is below 15.
  panel->ShowColumnHint(2);
  EXPECT_EQ(HintShownText(*hint),
            Gbk("喂养当前喂养数值") + "{\\\\anchor=http://x}%d%s" +
                Gbk("，下一级喂养数值20，给主人增加的悟性值也将同步变多，且幅度大于获得幸运。当前难度下可用喂养7点，数值5000000000。 (需要等级15)"));

  // Here the next level's text, 4, comes before the current one, 3, the reverse of the sentence
  // for column 2.
  panel->ShowColumnHint(0);
  EXPECT_EQ(HintShownText(*hint),
            Gbk("幸运喂养数值不变，使增加主人悟性值的上限增大4，增幅将小于增加喂养点数带来的主人悟性值的增加。当前增加主人悟性值的上限增大3。"));
  // The same hint object serves all columns. Leaving a holder hides it, and entering a column's
  // button shows it just as the holder does.
  panel->GetHolder(0)->DoMouseLeave();
  EXPECT_FALSE(hint->GetVisible());
  panel->GetButton(2)->DoMouseEnter();
  EXPECT_TRUE(hint->GetVisible());
}

// Writes a picture to be looked at. The test itself checks only that the file exists and compares
// no pixels.
TEST_F(PetPanelTest, ScreenshotOfTheSignsAndTheInfoPanel) {
  VGameBase& g = LoadGame();
  TPetFixture f;
  VSpriteEngine& engine = g.GetEngine();
  for (uint8_t state = 0; state <= 5; ++state) {
    VprPetSprite* sign = engine.AddSprite(std::make_unique<VprPetSprite>(g));
    // Six signs side by side from x 40 to 790, one for each state from 0 to 5.
    sign->SetPos(40 + 150 * state, 60);
    sign->SetButtonsAllowed(true);
    sign->SetData(&f.Pet);
    sign->SetPetState(state);
  }
  VPetInfoSprite* panel = engine.AddSprite(std::make_unique<VPetInfoSprite>(g));
  panel->SetPos(300, 300);
  panel->SetData(&f.Pet);
  // The panel starts hidden and would be missing from the picture without this.
  panel->SetVisible(true);
  panel->ShowColumnHint(1);
  // At 80 ms a cell, this moves the idle motions past their first cell before the picture is
  // taken.
  engine.Tick(100);
  EXPECT_TRUE(std::filesystem::exists(WriteScreenshot(engine, "pet-panels", 1024, 600)));
}

}  // namespace
