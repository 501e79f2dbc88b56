// Frames of the game table at 1024 x 768: four seat cards, four time banks counting down,
// the rim sparkles, a 33-card shadowed hand, four played rows of rotated cards moving, the
// bottom row and the start button. BM_TableFullFrame paints the whole screen each iteration,
// BM_TableDirtyFrame ticks 16 ms and repaints by dirty regions as the host does, and
// BM_TableOverlayFrame paints the whole screen under the 0.5 dimming overlay;
// BM_TablePetsFrame is the dirty-region frame with the four seat pets moving and one of them
// spitting 500 coins (each starts again when it is idle). The
// resources are the kit's, written into a program folder of the run's own; the window is
// SDL's dummy one unless SDL_VIDEODRIVER says else.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchScreen.h"
#include "graphics/ScreenScale.h"
#include "model/InRoomType.h"
#include "platform/PlatformWindow.h"
#include "sprites/Animations.h"
#include "sprites/y_Impl.h"
#include "table/CardSprite.h"
#include "table/ColorAdjust.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/PetMotiveSprite.h"
#include "table/PetsMotiveList.h"
#include "tools/kit/KitManifest.h"
#include "table/TimeBank.h"

namespace {

enum class Mode { Full, Dirty, Overlay, Pets };

const char* const kLists[] = {"PaiRoom.xml",
                              "pic\\Associator\\Associator.xml",
                              "pic\\SystemTool\\SystemTool.xml",
                              "pic\\Player\\Player.xml",
                              "Pic\\PaiRoom\\AssistantTool\\AssistantTool.xml",
                              "pic\\TimeBank\\TimeBank.xml",
                              "pic\\Pet\\Pet.xml"};

void buildTable(TPaiRoomForm& form, VGameBase& game) {
  for (int32_t view = 0; view < 4; ++view) form.CreatePlayerInfo(view);
  for (int32_t seat = 0; seat < 4; ++seat) form.GetTimeBank(seat)->Start(600, 3, 2, 1000);
  VKRTHandCardSprite* hand = form.CreateHand();
  for (int32_t i = 0; i < 33; ++i) hand->AddCard(form.NewCardSprite(static_cast<TCardNo>(1 + i % 54), true));
  for (int32_t view = 0; view < 4; ++view) {
    VHandCardSpriteEx* row = form.GetPlayedCards(view);
    for (int32_t i = 0; i < 4; ++i) {
      auto card = std::make_unique<VRotaryCardSprite>(game.GetClips().GetClip("Cards"), static_cast<TCardNo>(10 + i), 0);
      card->SetWidth(ScaleSize(92));
      card->SetHeight(ScaleSize(125));
      row->AddCard(std::move(card));
    }
  }
  VHandCardSpriteEx* bottom = form.GetBottomCardsRow();
  for (int32_t i = 0; i < 8; ++i) bottom->AddCard(form.NewCardSprite(static_cast<TCardNo>(30 + i), false));
  form.GetStartButton();
}

// The four pets of the kit's kind; pet 0 spits 500 coins over and over, the others move.
void keepPetsBusy(TPaiRoomForm& form) {
  for (int32_t view = 0; view < 4; ++view) {
    TPetMotiveSprite* pet = form.FindPet(view);
    if (pet == nullptr) {
      pet = form.CreatePet(view);
      pet->SetSoundOn(false);
      TtagPetInfo info;
      info.OwnerName = "bench" + std::to_string(view);
      info.PetName = "pet";
      info.Kind = kKitPetKind;
      info.State = kPetStateNormal;
      info.ExperienceMax = 100;
      info.Grade = 2;
      info.Scale = 1;
      pet->SetData(info);
    }
    if (pet->IsRunning()) continue;
    // 2100 in units of 1: 100 coins and a fifth of the other 2000, 500 in all.
    if (view == 0) {
      pet->SpitMoney(nullptr, 1, 2100);
    } else {
      pet->ShowIdle();
    }
  }
}

// Keeps the played rows sliding: each row moves 80 pixels back and forth.
void slideRows(TPaiRoomForm& form, int64_t frame) {
  for (int32_t view = 0; view < 4; ++view) {
    VHandCardSpriteEx* row = form.FindPlayedCards(view);
    if (row == nullptr) continue;
    const int32_t phase = static_cast<int32_t>((frame + view * 3) % 20);
    row->SetX(ScaleSize(120 + view * 110) + (phase < 10 ? phase : 20 - phase) * 8);
  }
}

void runTable(benchmark::State& state, Mode mode) {
  TBenchScreen bench(state);
  if (!bench.Ready()) return;
  AbstractScreen* screen = bench.Screen();
  VGameBase game(GraphicFactory(), screen, 1);
  for (const char* list : kLists) game.LoadXml(list);
  TPaiShiData data;
  data.SetMyName("bench");
  TRandomGenerator random(11);
  TPaiRoomForm& form = *game.GetEngine().AddSprite(std::make_unique<TPaiRoomForm>(game, data, &random));
  buildTable(form, game);
  if (mode == Mode::Overlay) game.GetEngine().AddSprite(MakeBrightnessOverlay(0.5, 1024, 768));
  VYSurface target;
  target.SetWidth(1024);
  target.SetHeight(768);
  screen->Repaint();
  ProcessWindowEvents();
  int64_t frame = 0;
  for (auto _ : state) {
    slideRows(form, ++frame);
    if (mode == Mode::Pets) keepPetsBusy(form);
    game.GetEngine().Tick(16);
    if (mode == Mode::Dirty || mode == Mode::Pets) {
      bench.Repaint();
    } else {
      game.GetEngine().Paint(&target, {0, 0, 1024, 768}, {});
      benchmark::DoNotOptimize(target.GetCanvas());
    }
  }
}

void BM_TableFullFrame(benchmark::State& state) { runTable(state, Mode::Full); }
void BM_TableDirtyFrame(benchmark::State& state) { runTable(state, Mode::Dirty); }
void BM_TableOverlayFrame(benchmark::State& state) { runTable(state, Mode::Overlay); }
void BM_TablePetsFrame(benchmark::State& state) { runTable(state, Mode::Pets); }

BENCHMARK(BM_TableFullFrame)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableDirtyFrame)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableOverlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TablePetsFrame)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
