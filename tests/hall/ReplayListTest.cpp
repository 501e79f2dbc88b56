// The replay list on the kit's replay pictures over a replay file written by the model's
// writer: the order of the rows and the page, the cells and the date and time digits by
// pixel, keep and delete through the buttons, and playing a game only when it can be played.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "hall/ReplaySprite.h"
#include "platform/TextCodec.h"
#include "tests/hall/ReplayTestKit.h"

namespace {

using ReplayListTest = ReplayKitTest;

// The games the rows show, by number; 0 for an empty row.
std::vector<int32_t> rowGames(VReplayListSprite& list) {
  std::vector<int32_t> games;
  for (int j = 0; j < kReplayListRows; ++j) {
    // ReplayGame stores 9000 plus the game's number in IdPart6, so game 7 comes back as 7. Test
    // games are numbered from 1, which leaves 0 free to mark an invalid row.
    VReplayCellSprite* cell = list.GetCell(j);
    games.push_back(cell->IsValid() ? cell->GetBlock().IdPart6 - 9000 : 0);
  }
  return games;
}

VReplayListSprite* addList(VGameBase& g) {
  auto list = std::make_unique<VReplayListSprite>(g);
  list->SetVisible(true);
  // The engine takes ownership here. The returned pointer is only borrowed and must not outlive
  // the engine's sprite.
  return g.GetEngine().AddSprite(std::move(list));
}

// Seven games, 1 to 7 in file order, of which 3 and 5 are kept.
std::vector<TReplayRecordHeader> sevenGames() {
  std::vector<TReplayRecordHeader> games;
  // With 3 and 5 kept, the expected order over the whole list is 7, 6, 4, 2, 1 and then 5, 3: each
  // group runs newest first.
  for (int32_t k = 1; k <= 7; ++k) games.push_back(ReplayGame(k, k == 3 || k == 5));
  return games;
}

TEST_F(ReplayListTest, RowsShowTheUnkeptGamesNewestFirstThenTheKeptOnes) {
  writeGames(sevenGames());
  VGameBase& g = LoadReplayGame();
  VReplayListSprite* list = addList(g);
  EXPECT_EQ(list->GetBoundsRect(), (TRect{0, 42, 1024, 707}));
  list->SetFilter("me");
  list->Reload();
  ASSERT_EQ(list->GetEntries().size(), 7u);
  // The bar's range is the entries that do not fit on the page: 7 entries minus 5 rows gives 2.
  EXPECT_EQ(list->GetScrollBar()->GetMax(), 2);
  EXPECT_EQ(list->GetScrollBar()->GetPageStep(), 5);
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{7, 6, 4, 2, 1}));
  // The position is the index of the entry in the first row. Position 1 drops game 7 and lets the
  // kept game 5 in at the bottom; position 2, the maximum, ends on game 3. ShowPage is called
  // after each move so that the rows are refilled before they are read.
  list->GetScrollBar()->SetPosition(1);
  list->ShowPage();
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{6, 4, 2, 1, 5}));
  list->GetScrollBar()->SetPosition(2);
  list->ShowPage();
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{4, 2, 1, 5, 3}));

  // A page of another size puts the bar back to the top.
  writeGames({ReplayGame(8)});
  // The game was appended to the file behind the list's back, and the reload picks it up. Eight
  // entries over five rows raise the maximum from 2 to 3, and the position left at 2 returns to 0.
  list->Reload();
  EXPECT_EQ(list->GetScrollBar()->GetMax(), 3);
  EXPECT_EQ(list->GetScrollBar()->GetPosition(), 0);
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{8, 7, 6, 4, 2}));
}

TEST_F(ReplayListTest, ABlankOwnerOrNoReplayServerListsNothing) {
  writeGames(sevenGames());
  VGameBase& g = LoadReplayGame();
  VReplayListSprite* list = addList(g);
  // An owner made only of spaces and tabs has to count as blank, just like the empty one.
  for (const char* owner : {"", "  \t "}) {
    list->SetFilter(owner);
    list->Reload();
    EXPECT_TRUE(list->GetEntries().empty()) << '"' << owner << '"';
    EXPECT_EQ(rowGames(*list), std::vector<int32_t>(5, 0));
    EXPECT_EQ(list->GetScrollBar()->GetMax(), 0);
  }
  // The same list and file give all seven games once the owner is named, so the empty results
  // above came from the filter and not from a file that could not be read.
  list->SetFilter("me");
  list->Reload();
  EXPECT_EQ(list->GetEntries().size(), 7u);

  FreeReplayServer();
  list->Reload();
  EXPECT_TRUE(list->GetEntries().empty());
  // A row filled by hand stays inert: nothing is kept, deleted or played.
  VReplayCellSprite* cell = list->GetCell(0);
  int changed = 0, played = 0;
  cell->SetData(ReplayGame(7));
  cell->SetOnChanged([&] { ++changed; });
  cell->SetOnPlay([&] { ++played; });
  cell->KeepClicked();
  cell->DeleteClicked();
  cell->PlayClicked();
  EXPECT_EQ(changed + played, 0);
  // storedGames opens the file with a reader of its own, so it still works after the replay server
  // has been freed.
  EXPECT_EQ(storedGames().size(), 7u);
}

TEST_F(ReplayListTest, KeepAndDeleteThroughTheButtonsChangeTheFileAndTheRows) {
  writeGames({ReplayGame(1), ReplayGame(2), ReplayGame(3, true)});
  VGameBase& g = LoadReplayGame();
  VSpriteEngine& engine = g.GetEngine();
  VReplayListSprite* list = addList(g);
  list->SetFilter("me");
  list->Reload();
  ASSERT_EQ(rowGames(*list), (std::vector<int32_t>{2, 1, 3, 0, 0}));

  // Hovering an unkept row offers keep; the click keeps game 2 and the list reloads.
  VReplayCellSprite* row = list->GetCell(0);
  // The pointer has to enter the row first, because the button to be clicked is shown by the
  // hover.
  HoverSprite(engine, row->GetBackground());
  EXPECT_TRUE(row->GetKeepButton()->GetVisible());
  EXPECT_FALSE(row->GetDeleteButton()->GetVisible());
  ClickSpriteCentre(engine, row->GetKeepButton());
  // Keeping changes the flag and not the place: game 2 stays second in the file. In the rows it
  // leaves the unkept group and joins the kept one, behind the newer game 3, which gives 1, 3, 2.
  EXPECT_EQ(storedGames(), (std::vector<std::pair<int32_t, bool>>{{1, false}, {2, true}, {3, true}}));
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{1, 3, 2, 0, 0}));

  // A kept row offers delete.
  VReplayCellSprite* kept = list->GetCell(1);
  // Cells are fixed places that a reload fills again, so cell 1, which held game 1 before, now
  // holds the kept game 3. That is the game the delete below removes.
  HoverSprite(engine, kept->GetBackground());
  EXPECT_FALSE(kept->GetKeepButton()->GetVisible());
  EXPECT_TRUE(kept->GetDeleteButton()->GetVisible());
  ClickSpriteCentre(engine, kept->GetDeleteButton());
  EXPECT_EQ(storedGames(), (std::vector<std::pair<int32_t, bool>>{{1, false}, {2, true}}));
  EXPECT_EQ(rowGames(*list), (std::vector<int32_t>{1, 2, 0, 0, 0}));

  // A cleared row takes no input, and its actions do nothing.
  VReplayCellSprite* empty = list->GetCell(3);
  // Two games are left in five rows, so index 3 is past the last filled one.
  EXPECT_FALSE(empty->GetBackground()->GetEnabled());
  int changed = 0;
  empty->SetOnChanged([&] { ++changed; });
  empty->KeepClicked();
  empty->DeleteClicked();
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(storedGames().size(), 2u);

  // The close button and a click beside the panel hide the window.
  ClickSpriteCentre(engine, list->GetCloseButton());
  EXPECT_FALSE(list->GetVisible());
  // The close button has just hidden the list. Without showing it again, the check after the next
  // click would pass whatever the click did.
  list->SetVisible(true);
  // The point (10, 100) lies inside the list's own bounds, which span the full width from y 42 to
  // 707, but outside the panel, so it is the list that has to react.
  engine.MouseMove(0, 10, 100);
  engine.MouseDown(TMouseButton::mbLeft, 0, 10, 100);
  engine.MouseUp(TMouseButton::mbLeft, 0, 10, 100);
  EXPECT_FALSE(list->GetVisible());
}

TEST_F(ReplayListTest, ARowClickPlaysOnlyWhenThePlayerIsStoppedAndTheGameCanPlay) {
  writeGames({ReplayGame(1), ReplayGame(2)});
  VGameBase& g = LoadReplayGame();
  VSpriteEngine& engine = g.GetEngine();
  VReplayListSprite* list = addList(g);
  TReplayReadFileEx& player = ReplayServer()->Player();
  std::vector<std::string> sink;
  player.SetOnMessage([&](const std::string& text) { sink.push_back(text); });
  std::vector<size_t> playCalls;  // the messages the sink had at each call
  list->SetOnPlay([&] { playCalls.push_back(sink.size()); });
  list->SetFilter("me");
  list->Reload();

  ClickSpriteCentre(engine, list->GetCell(0)->GetBackground());
  // Exactly one call, made while the sink was still empty: the play handler runs before the first
  // replay line is delivered.
  EXPECT_EQ(playCalls, std::vector<size_t>{0});
  EXPECT_EQ(player.State(), TReplayState::Playing);
  EXPECT_EQ(player.LoadedHeader().IdPart6, 9002);
  // One interval plays the first line only.
  tick += 200;
  // The tick source now reads 1200 instead of 1000. The first two lines of the game text are two
  // seconds apart, so 200 ms is enough for the first and too early for the second. The timer never
  // fires by itself; the test calls its handler directly.
  ASSERT_TRUE(timer.running);
  timer.onTimer();
  ASSERT_EQ(sink.size(), 1u);
  EXPECT_NE(sink.front().find("9002"), std::string::npos);

  // While a game plays (or pauses), another row does not start.
  player.Pause();
  // Cell 1 holds game 1. The loaded header must stay that of game 2, so a refused click may not
  // load the other game either.
  ClickSpriteCentre(engine, list->GetCell(1)->GetBackground());
  EXPECT_EQ(playCalls.size(), 1u);
  EXPECT_EQ(player.LoadedHeader().IdPart6, 9002);
  // Back to stopped, so that in the next step the missing handler is the only thing that can hold
  // the game back.
  player.Stop(true);

  // Without a message handler the game cannot play: nothing fires.
  player.SetOnMessage(nullptr);
  ClickSpriteCentre(engine, list->GetCell(1)->GetBackground());
  EXPECT_EQ(playCalls.size(), 1u);
  EXPECT_EQ(player.State(), TReplayState::Stopped);
}

TEST_F(ReplayListTest, ADamagedBodyFiresNothing) {
  writeGames({ReplayGame(1)});
  {
    // Spoil one byte of the body: its digest no longer matches.
    TReplayReadFile reader(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, replayFile());
    reader.Refresh();
    TReplayDataEntry entry;
    ASSERT_TRUE(reader.GetEntry(0, entry));
    // Opening for both reading and writing keeps the existing content, where writing alone would
    // truncate the file. The stream closes at the end of this block, so the changed byte is on
    // disk before the list reads the file.
    std::fstream file(replayFile(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(entry.BodyOffset + 3);
    file.put('\x5A');
  }
  VGameBase& g = LoadReplayGame();
  VReplayListSprite* list = addList(g);
  // A handler is set because a player without one refuses to play anyway, and the test would then
  // pass without the digest being looked at.
  ReplayServer()->Player().SetOnMessage([](const std::string&) {});
  int played = 0;
  list->SetOnPlay([&] { ++played; });
  list->SetFilter("me");
  list->Reload();
  // The header is intact, so the damaged game is still listed as a valid row. The damage only
  // shows when the game is to be played.
  ASSERT_TRUE(list->GetCell(0)->IsValid());
  list->GetCell(0)->PlayClicked();
  EXPECT_EQ(played, 0);
  EXPECT_EQ(ReplayServer()->Player().State(), TReplayState::Stopped);
}

TEST_F(ReplayListTest, ACellShowsTheEntryItHolds) {
  VGameBase& g = LoadReplayGame();
  VReplayCellSprite* cell = g.GetEngine().AddSprite(std::make_unique<VReplayCellSprite>(g));
  EXPECT_EQ(cell->GetBoundsRect(), (TRect{0, 0, 440, 32}));
  struct Case {
    const char* name;
    bool kept;
    int32_t money;
    bool declarer;
  };
  // Zero is the border case: it belongs to the lose number, which is shown for everything not
  // above 0.
  const Case cases[] = {
      {"unkept, money 0", false, 0, false},
      {"kept, money +150, declarer", true, 150, true},
      {"unkept, a loss", false, -30, false},
  };
  for (const Case& c : cases) {
    TReplayRecordHeader game = ReplayGame(5, c.kept);
    game.MoneyChange = c.money;
    game.WonBidding = c.declarer;
    game.RecorderName = Gbk("张三");
    cell->SetData(game);
    EXPECT_TRUE(cell->IsValid()) << c.name;
    EXPECT_TRUE(cell->GetBackground()->GetEnabled()) << c.name;
    EXPECT_EQ(cell->GetKeptDot()->GetVisible(), c.kept) << c.name;
    EXPECT_EQ(cell->GetNameLabel()->GetCaption(), Gbk("张三")) << c.name;
    EXPECT_EQ(cell->GetDeclarerSign()->GetVisible(), c.declarer) << c.name;
    EXPECT_EQ(cell->GetLevelNumber(0)->GetValue(), 5) << c.name;
    EXPECT_EQ(cell->GetLevelNumber(1)->GetValue(), 1) << c.name;
    EXPECT_EQ(cell->GetWinNumber()->GetVisible(), c.money > 0) << c.name;
    EXPECT_EQ(cell->GetLoseNumber()->GetVisible(), c.money <= 0) << c.name;
    // Both numbers receive the value in every case; only their visibility chooses between them.
    EXPECT_EQ(cell->GetWinNumber()->GetValue(), c.money) << c.name;
    EXPECT_EQ(cell->GetLoseNumber()->GetValue(), c.money) << c.name;
    EXPECT_TRUE(cell->GetWinNumber()->GetShowPlus()) << c.name;
    EXPECT_FALSE(cell->GetLoseNumber()->GetShowPlus()) << c.name;
    // A kept entry also shows its date, and its time sits higher, at 5 instead of 10. The date's
    // cells are filled for an unkept entry too and merely hidden.
    EXPECT_EQ(cell->GetTime()->GetY(), c.kept ? 5 : 10) << c.name;
    // Game 5 has the time 10:05:00. Each character becomes one cell index, a digit its own value
    // and a separator 10.
    EXPECT_EQ(cell->GetTime()->Cells(), (std::vector<int32_t>{1, 0, 10, 0, 5, 10, 0, 0})) << c.name;
    EXPECT_EQ(cell->GetDate()->GetVisible(), c.kept) << c.name;
    EXPECT_EQ(cell->GetDate()->Cells(), (std::vector<int32_t>{2, 0, 2, 6, 10, 1, 2, 10, 1, 9})) << c.name;
  }
  // Any identity text missing: an empty row.
  std::vector<std::string TReplayRecordHeader::*> fields = {
      &TReplayRecordHeader::GameCode, &TReplayRecordHeader::ClientVersion, &TReplayRecordHeader::IdPart1,
      &TReplayRecordHeader::IdPart2, &TReplayRecordHeader::IdPart3, &TReplayRecordHeader::RecorderName,
      &TReplayRecordHeader::IdPart5};
  // One field is blanked per round while the others stay filled, so each field is shown to be
  // required by itself. The game is marked kept, so a row wrongly taken as valid would show its
  // dot. In the first round the cell still holds the last case above, so its name, time and lose
  // number must really be cleared.
  for (size_t f = 0; f < fields.size(); ++f) {
    TReplayRecordHeader game = ReplayGame(5, true);
    game.*fields[f] = "";
    cell->SetData(game);
    EXPECT_FALSE(cell->IsValid()) << f;
    EXPECT_FALSE(cell->GetBackground()->GetEnabled()) << f;
    EXPECT_FALSE(cell->GetKeptDot()->GetVisible()) << f;
    EXPECT_EQ(cell->GetNameLabel()->GetCaption(), "") << f;
    EXPECT_TRUE(cell->GetTime()->Cells().empty()) << f;
    EXPECT_FALSE(cell->GetLoseNumber()->GetVisible()) << f;
  }
}

TEST_F(ReplayListTest, HoverShowsTheButtonOfTheEntryAndLeavingBringsTheDotBack) {
  VGameBase& g = LoadReplayGame();
  VSpriteEngine& engine = g.GetEngine();
  VReplayCellSprite* cell = engine.AddSprite(std::make_unique<VReplayCellSprite>(g));
  cell->SetData(ReplayGame(1, true));
  HoverSprite(engine, cell->GetBackground());
  EXPECT_TRUE(cell->GetBackground()->GetHovered());
  EXPECT_FALSE(cell->GetKeptDot()->GetVisible());
  EXPECT_TRUE(cell->GetDeleteButton()->GetVisible());
  // The cell covers only 440 by 32 pixels from the origin, so this point is well outside it.
  engine.MouseMove(0, 600, 600);
  EXPECT_FALSE(cell->GetDeleteButton()->GetVisible());
  EXPECT_TRUE(cell->GetKeptDot()->GetVisible());
}

// ---- Date and time digits ----------------------------------------------------------------

std::vector<uint32_t> pixelsOf(const std::function<void(AbstractSurface&)>& paint, int32_t w, int32_t h) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(w);
  surface->SetHeight(h);
  // Opaque black gives both images of a comparison the same ground, and is the value the blank
  // check expects.
  surface->GetCanvas().Clear(0xFF000000, false);
  paint(*surface);
  const TPixelsBuf buf = SurfacePixels(*surface);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < buf.Height; ++y) {
    // Pitch counts bytes, not pixels, so the row start is computed on a byte pointer before it is
    // read as pixels. Only Width pixels per row are copied, which keeps any padding out of the
    // comparison.
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(buf.Bits) + y * buf.Pitch);
    pixels.insert(pixels.end(), row, row + buf.Width);
  }
  return pixels;
}

TEST_F(ReplayListTest, DateAndTimeDigitsByText) {
  VGameBase& g = LoadReplayGame();
  VBitmapClip* timeClip = g.GetClips().GetClip("ReplayTimeNumber");
  const struct {
    const char* text;
    bool changes;
    bool date;
    std::vector<int32_t> cells;
  } cases[] = {
      {"05:07:09", true, false, {0, 5, 10, 0, 7, 10, 0, 9}},
      {"23.59.58", true, false, {2, 3, 10, 5, 9, 10, 5, 8}},
      {"2026-01-31", true, true, {2, 0, 2, 6, 10, 0, 1, 10, 3, 1}},
      {"1999x12y01", true, true, {1, 9, 9, 9, 10, 1, 2, 10, 0, 1}},
      {"05:07:090", false, false, {}},
      {"5:07:09", false, false, {}},
      {"0a:07:09", false, false, {}},
      {"2026-0a-31", false, false, {}},
      {"", false, false, {}},
  };
  // Length and digits decide: 8 characters make a time and 10 a date, while the separator places
  // accept other characters, as the dots and the x and y show. One character too many or too few,
  // or a letter in a digit's place, rejects the text.
  for (const auto& c : cases) {
    VReplayDateTimeSprite sprite(timeClip);
    EXPECT_EQ(sprite.GetDigitAdvance(), timeClip->GetCellWidth()) << c.text;
    // The sprite is new in each round, so a rejected text must leave it with no cells at all.
    sprite.SetText(c.text);
    EXPECT_EQ(sprite.Cells(), c.cells) << c.text;
    if (c.changes) {
      EXPECT_EQ(sprite.GetDateMode(), c.date) << c.text;
    }
    // A text that is neither leaves what was shown.
    sprite.SetText("12:34:56");
    // The second try starts from a known time, which tells keeping the old cells apart from
    // clearing them.
    sprite.SetText(c.text);
    if (!c.changes) {
      EXPECT_EQ(sprite.Cells(), (std::vector<int32_t>{1, 2, 10, 3, 4, 10, 5, 6})) << c.text;
    }
  }
  VReplayDateTimeSprite sprite(timeClip);
  sprite.SetText("05:07:09");
  sprite.Clear();
  EXPECT_TRUE(sprite.Cells().empty());
}

TEST_F(ReplayListTest, DigitsArePaintedCentredInTheirAdvance) {
  VGameBase& g = LoadReplayGame();
  for (const char* clipName : {"ReplayTimeNumber", "ReplayDateNumber"}) {
    VBitmapClip* clip = g.GetClips().GetClip(clipName);
    const int32_t cellWidth = clip->GetCellWidth();
    // A cell of 7 in an advance of 10 sits 1 pixel in; one of 6 in an advance of 9 as well.
    const int32_t advance = cellWidth + 3;
    // Index 6 is the first letter after "Replay": T for the time clip, D for the date clip.
    const char* text = clipName[6] == 'T' ? "05:07:09" : "2026-12-19";
    VReplayDateTimeSprite sprite(clip);
    sprite.SetDigitAdvance(advance);
    // A position away from the origin makes the comparison also catch a sprite that ignores its
    // own place.
    sprite.SetPos(3, 2);
    sprite.SetWidth(120);
    sprite.SetHeight(clip->GetCellHeight());
    sprite.SetText(text);
    const std::vector<int32_t> cells = sprite.Cells();
    ASSERT_FALSE(cells.empty()) << clipName;
    const auto shown = pixelsOf([&](AbstractSurface& s) { sprite.PaintTo(s, {}, 0, 0); }, 130, 20);
    const auto expected = pixelsOf(
        [&](AbstractSurface& s) {
          // The 3 spare pixels are halved in whole numbers, 1 to the left and 2 to the right. With
          // an advance of 10, the cell at index 2 starts at 3 + 20 + 1 = 24.
          for (size_t k = 0; k < cells.size(); ++k)
            clip->DrawCell(s, cells[k], 3 + static_cast<int32_t>(k) * advance + 1, 2, 255);
        },
        130, 20);
    EXPECT_EQ(shown, expected) << clipName;
    // Nothing is drawn while a number is missing.
    sprite.Clear();
    const auto blank = pixelsOf([&](AbstractSurface& s) { sprite.PaintTo(s, {}, 0, 0); }, 130, 20);
    EXPECT_EQ(blank, std::vector<uint32_t>(blank.size(), 0xFF000000u)) << clipName;
  }
}

TEST_F(ReplayListTest, TheListOnScreen) {
  writeGames(sevenGames());
  VGameBase& g = LoadReplayGame();
  VReplayListSprite* list = addList(g);
  list->SetFilter("me");
  list->Reload();
  // Row 1 holds game 6, which is not kept, so the picture includes a hovered row with its keep
  // button.
  HoverSprite(g.GetEngine(), list->GetCell(1)->GetBackground());
  const std::filesystem::path shot = WriteScreenshot(g.GetEngine(), "replay-list-unit", 1024, 768);
  // Only the existence of the picture is checked; its content is left to the eye.
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
