// The guild match at the table: the compete board above the chat memo, the start and end
// flares, the banner of guild points, the cup celebrations queued one after another outside
// the table's chain, and the cup signs of the seat cards.

#include <algorithm>
#include <exception>
#include <utility>

#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "graphics/ScreenScale.h"
#include "hall/ConsortiaCompeteSprite.h"
#include "model/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "sprites/ActionHelper.h"
#include "sprites/GameAction.h"
#include "sprites/MotiveFrame.h"
#include "table/InRoomDoc.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "widgets/MemoSprite.h"
#include "widgets/ShowHideSprite.h"

// Runs the guild match display at the table. The board, flares and cup layer are kept as raw
// pointers, each paired with a weak life token; once the token has expired the pointer must not be
// used. A cup message becomes a chain of actions that shows, moves and removes its sprites, and
// such chains queue in their own manager while the listener's second lock is held. A refresh
// rebuilds the cup signs and the board from the players' stored match data. stopGuildMatch ends
// whatever still runs or waits.
int32_t MatchCupKind(std::string_view kind) {
  if (kind == "LianShengWang") return 0;
  if (kind == "DaYingJia") return 1;
  if (kind == "QingGuangWang") return 2;
  // Any other text, an empty one included, is kind 3: the celebration without crowd and name,
  // followed by cup sign 0.
  return 3;
}

bool IsPKCupText(std::string_view text) {
  // Exactly two letters in either case: "pK" passes, "PK1" does not.
  return text.size() == 2 && (text[0] == 'P' || text[0] == 'p') && (text[1] == 'K' || text[1] == 'k');
}

// The unsigned subtraction gives the time passed even across the wrap: since 4294967000 and now
// 704 are 1000 apart, so a span of 5000 leaves 4000. The result goes negative once the span is
// over.
int64_t MatchTimeLeft(int64_t span, uint32_t since, uint32_t now) {
  // Wrap-safe: the millisecond tick runs round every 49.7 days.
  return span - int64_t{uint32_t(now - since)};
}

namespace {

// Clamps before narrowing: 3000000000 becomes 2147483647, where a bare cast would turn it
// negative.
int32_t toMs32(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)); }

// A frame strip of the clip playing endlessly at (x, y), scaled.
std::unique_ptr<VStrMotiveFrame> endlessStrip(VBitmapClip* clip, int32_t frameMs, int32_t x, int32_t y) {
  auto strip = std::make_unique<VStrMotiveFrame>(clip, frameMs, 1);
  // The strip keeps the clip's own cell size; only its position is scaled.
  strip->SetWidth(clip->GetCellWidth());
  strip->SetHeight(clip->GetCellHeight());
  strip->SetPos(ScaleSize(x), ScaleSize(y));
  strip->SetEnabled(false);
  strip->PlayFor(0);
  return strip;
}

}  // namespace

// ---- The board --------------------------------------------------------------------------------

TConsortiaMatchData* TPaiRoomProcess::ownMatch() const {
  TPlayer* own = Data.GetMyPlayer();
  // Null means there is no own player, not that the player lacks match data; refreshMatchSigns
  // asks HasConsortiaMatchData about that.
  return own != nullptr ? &own->GetConsortiaMatchData() : nullptr;
}

std::string TPaiRoomProcess::ownGuild() const {
  const TPlayer* own = Data.GetMyPlayer();
  return own != nullptr ? own->GetUser().Consortia.Name : std::string();
}

// Collected anew on each call. Without an own player the info keeps its default values.
TMatchEvolveInfo TPaiRoomProcess::ownEvolve() const {
  TMatchEvolveInfo info;
  if (const TConsortiaMatchData* m = ownMatch()) {
    info.FirstText = m->FirstPlaceLine();
    info.SecondText = m->NextPlaceLine();
    // The server's evolve text is shown as it is.
    const std::string& evolve = RoomData::GetEvolveText(*m);
    if (!evolve.empty()) info.ThirdText = MemoLiteral(evolve);
    info.Score = m->OwnScore();
    info.RankIndex = m->OwnRank();
    info.Title = RoomData::GetTitle(*m);
  }
  return info;
}

TConsortiaCompeteSprite* TPaiRoomProcess::GetCompeteBoard() const { return BoardLife.expired() ? nullptr : Board; }

TConsortiaCompeteSprite* TPaiRoomProcess::getBoard(bool withSound) {
  // Makes a board only when none is alive, so the show sound can play just once for each board,
  // however often a title arrives.
  if (GetCompeteBoard() == nullptr) {
    auto board = std::make_unique<TConsortiaCompeteSprite>(GameBase());
    board->SetEnabled(false);
    board->SetOnRankMove([this](uint8_t move) {
      if (!IsSoundOn()) return;
      if (move == 0) GetSoundManager()->PlayFirstPlaceChange();
      else if (move == 1) GetSoundManager()->PlayPlaceUp();
      else if (move == 2) GetSoundManager()->PlayPlaceDown();
    });
    board->SetOnTitleShown([this](const std::string& guild) { titleShown(guild); });
    board->SetOnRankQuery([this](int32_t rank, bool commit, int32_t& change) { rankQuery(rank, commit, change); });
    Board = AddSprite(std::move(board));
    // Set together with the pointer, since GetCompeteBoard judges by the token alone.
    BoardLife = Board->GetLifeToken();
    Board->SetEvolveInfo(ownEvolve());
    if (withSound && IsSoundOn()) GetSoundManager()->PlayMatchShow();
  }
  // Done on every call, not just for a new board, so the board follows the chat memo if that has
  // moved.
  placeBoard();
  return Board;
}

void TPaiRoomProcess::placeBoard() {
  TConsortiaCompeteSprite* board = GetCompeteBoard();
  VChatSprite* chat = GetChatTool();
  if (board == nullptr || chat == nullptr) return;
  const VChatMemoSprite* memo = chat->GetMemo();
  // Sits the board's lower edge on the memo's top: a memo at y 400 and a board 120 high give y
  // 280.
  board->SetPos(memo->GetX(), memo->GetY() - board->GetHeight());
}

void TPaiRoomProcess::raiseBoard() {
  if (TConsortiaCompeteSprite* board = GetCompeteBoard()) board->BringToFront();
}

void TPaiRoomProcess::titleShown(const std::string& guild) {
  if (Data.IsMeLookOn()) return;
  TConsortiaMatchData* m = ownMatch();
  // The own guild is left to rankQuery, which plays the same sound when the own rank becomes
  // first; handling it here too could play it twice.
  if (m == nullptr || guild == ownGuild()) return;
  // Compared with the stored guild before that is replaced, so showing the same leader again stays
  // silent.
  if (guild != RoomData::GetLastFirstPlace(*m) && IsSoundOn()) GetSoundManager()->PlayFirstPlaceChange();
  RoomData::SetLastFirstPlace(*m, guild);
}

// Answers the board's question of how far the own rank has moved. Without commit nothing is
// stored, so the same question can be asked again with the same answer; with commit the rank
// becomes the base for the next one.
void TPaiRoomProcess::rankQuery(int32_t rank, bool commit, int32_t& change) {
  if (Data.IsMeLookOn()) return;
  TConsortiaMatchData* m = ownMatch();
  if (m == nullptr) return;
  const std::string guild = ownGuild();
  // Rank 0 is first place. Storing the guild's name keeps a repeated commit from playing the sound
  // again.
  if (rank == 0 && commit && RoomData::GetLastFirstPlace(*m) != guild) {
    if (IsSoundOn()) GetSoundManager()->PlayFirstPlaceChange();
    RoomData::SetLastFirstPlace(*m, guild);
  }
  // A stored rank of -1 means there is none yet, and change is left as the caller set it.
  // Otherwise a climb is positive: from 5 to 3 gives 2.
  if (const int32_t last = RoomData::GetLastRank(*m); last != -1) {
    change = last - rank;
    if (!commit) return;
  }
  if (commit) RoomData::SetLastRank(*m, rank);
}

void TPaiRoomProcess::SetMatchTitle(const std::string& title, int32_t, int32_t, int32_t, int32_t showSound) {
  // Makes the board if needed; showSound matters only in that case, as getBoard plays nothing for
  // a board already there.
  getBoard(showSound != 0)->SetTitle(title);
}

TMatchStartSprite* TPaiRoomProcess::flare(bool start) {
  // References to the chosen pointer and token let both flares share the code below: whichever is
  // asked for is made once, then reused and brought to the front while it lives.
  TMatchStartSprite*& kept = start ? StartFlare : EndFlare;
  std::weak_ptr<const void>& life = start ? StartFlareLife : EndFlareLife;
  if (life.expired()) {
    auto banner = std::make_unique<TMatchStartSprite>(GameBase().GetClips().GetClip(start ? "MatchStart" : "MatchEnd"), 200);
    banner->SetPos(ScaleSize(374), ScaleSize(220));
    kept = AddSprite(std::move(banner));
    life = kept->GetLifeToken();
  }
  kept->BringToFront();
  return kept;
}

void TPaiRoomProcess::MatchStarted() {
  if (IsSoundOn()) GetSoundManager()->PlayTask();
  // The start flare needs a board already up and a player who is not looking on, while the sound
  // plays regardless. MatchEnded shows its flare without either condition.
  if (GetCompeteBoard() != nullptr && !Data.IsMeLookOn()) flare(true)->StartFlare(2000);
}

void TPaiRoomProcess::freeCompeteBoard() {
  if (TConsortiaCompeteSprite* board = GetCompeteBoard()) board->Kill();
  Board = nullptr;
  // Without its token the board counts as gone at once, so the next getBoard makes a new one.
  BoardLife.reset();
}

void TPaiRoomProcess::MatchEnded() {
  if (IsSoundOn()) GetSoundManager()->PlayTask();
  flare(false)->StartFlare(2000);
  freeCompeteBoard();
}

void TPaiRoomProcess::MatchEvolveChanged() {
  if (TConsortiaCompeteSprite* board = GetCompeteBoard(); board && !Data.IsMeLookOn())
    board->SetEvolveInfo(ownEvolve());
}

// Time and prize are dropped while there is no board; refreshMatchSigns sets both from the stored
// data when it brings one up.
void TPaiRoomProcess::SetMatchRemainTime(int32_t ms) {
  if (TConsortiaCompeteSprite* board = GetCompeteBoard()) board->SetRemainTime(int64_t{ms});
}

void TPaiRoomProcess::SetMatchPrize(int32_t value) {
  if (TConsortiaCompeteSprite* board = GetCompeteBoard()) board->SetPrizeNumber(int64_t{value});
}

// ---- Guild points -------------------------------------------------------------------------------

void TPaiRoomProcess::GuildGainPoint(bool gained, int32_t points) {
  if (IsSoundOn()) GetSoundManager()->PlayGainPoint();
  AbstractSprite* layer = FormLife.expired() ? nullptr : Form->GetLayer();
  // The banner appears only while the board is up and the screen has its layer; the sound above
  // has played by then.
  if (GetCompeteBoard() == nullptr || layer == nullptr) return;
  // One slot holds the banner's chain, so an earlier one still in it is let go before the slot is
  // filled again.
  if (GainBanner) FreeActionChain(GainBanner);
  auto picture = std::make_unique<VBitmapSprite>(
      GameBase().GetSurfaces().GetSurface(gained ? "MatchGainPoint" : "MatchLossPoint", 1, 1, true));
  picture->FitToSurface();
  picture->SetEnabled(false);
  auto number = std::make_unique<VBmpNumberSprite>(GameBase().GetClips().GetClip("MatchGainPointNum"), points);
  number->SetPos(ScaleSize(52), ScaleSize(11));
  number->SetWidth(ScaleSize(57));
  number->SetHeight(ScaleSize(30));
  number->SetDigitSpacing(ScaleSize(20));
  // No plus sign is needed, since the picture chosen by gained already tells a win from a loss.
  number->SetShowPlus(false);
  number->SetAlign(2);
  number->SetEnabled(false);
  picture->AddChild(std::move(number));
  auto* banner = layer->AddChild(std::make_unique<VShowHideSprite>(std::move(picture)));
  banner->SetPos(ScaleSize(440), ScaleSize(500));
  GainBanner = banner->CreateShowHideAction(800, 1500, 800, 0);
  // The layer owns the banner and may drop it before the chain ends, so the call checks the life
  // token before it kills.
  ActionChainAddCall(GainBanner, TAbstractFunctor::Create([banner, life = banner->GetLifeToken()] {
                       if (!life.expired()) banner->Kill();
                     }),
                     false);
  GainBanner->Invoke();
}

// ---- Cups ----------------------------------------------------------------------------------------

void TPaiRoomProcess::addCelebration(std::unique_ptr<TAbstractAction>& chain, int32_t kind) {
  AbstractSprite* screenLayer = FormLife.expired() ? nullptr : Form->GetLayer();
  // Without a screen layer no step is added, and the chain simply goes on without a celebration.
  if (screenLayer == nullptr) return;
  VGameBase& game = GameBase();
  auto layer = std::make_unique<AbstractSprite>();
  layer->SetEnabled(false);
  layer->AddChild(endlessStrip(game.GetClips().GetClip("BeiGuang"), 75, 212, 65));
  AbstractSprite* crowd = nullptr;
  AbstractSprite* name = nullptr;
  // Kind 3 has a single strip in the middle. crowd and name stay null, which skips the two moves
  // further down; for the other kinds, 0 to 2, the kind is also the name clip's cell.
  if (kind == 3) {
    layer->AddChild(endlessStrip(game.GetClips().GetClip("CupMotive"), 200, 400, 220));
  } else {
    crowd = layer->AddChild(endlessStrip(game.GetClips().GetClip("RenQun"), 100, -382, 206));
    auto cell = std::make_unique<VSpriteWithBitmapClip>(game.GetClips().GetClip("GeneralMatchName"), kind);
    cell->FitToClip();
    cell->SetPos(ScaleSize(1024), ScaleSize(288));
    cell->SetEnabled(false);
    name = layer->AddChild(std::move(cell));
  }
  CupLayer = layer.get();
  CupLayerLife = layer->GetLifeToken();
  // Held by the calls until the step adds it; freed with them when the chain never ran.
  auto pending = std::make_shared<std::unique_ptr<AbstractSprite>>(std::move(layer));
  // Taken as a local copy because a later celebration overwrites CupLayer while this one may still
  // be waiting in the queue.
  AbstractSprite* raw = CupLayer;
  const std::weak_ptr<const void> layerLife = CupLayerLife;
  const std::weak_ptr<const void> screenLife = screenLayer->GetLifeToken();

  std::unique_ptr<TAbstractAction> show = NewChain(1);
  // The layer joins the screen only when this step runs, so queued celebrations stay unseen until
  // their turn.
  show->AddCompletion(TAbstractFunctor::Create([pending, screenLayer, screenLife] {
    if (*pending && !screenLife.expired()) screenLayer->AddChild(std::move(*pending));
  }));
  if (crowd != nullptr) {
    // Crowd and name come in from opposite sides: in unscaled units the crowd goes from -382 by
    // 692 to 310, the name from 1024 by -724 to 300.
    show->AddFollower(std::make_unique<TAnimationAction>(
        crowd, VSimpleMoveAnimation::CreateOffset(crowd->GetBoundsRect(), ScaleSize(692), 0, 600)));
    show->AddFollower(std::make_unique<TAnimationAction>(
        name, VSimpleMoveAnimation::CreateOffset(name->GetBoundsRect(), ScaleSize(-724), 0, 600)));
  }
  TAbstractAction::Chain(show.get(), NewChain(kind == 3 ? 1500 : 2500));
  show->AddCompletion(TAbstractFunctor::Create([pending, raw, layerLife] {
    // The order matters. If the layer never reached the screen, the reset deletes it and its token
    // expires, so the kill is skipped; if it did, pending is already empty and the kill removes
    // it.
    pending->reset();
    if (!layerLife.expired()) raw->Kill();
  }));
  TAbstractAction::Chain(chain.get(), std::move(show));
}

void TPaiRoomProcess::addCupFlight(std::unique_ptr<TAbstractAction>& chain, const std::string& guild, int32_t sign) {
  if (FormLife.expired()) return;
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    const TPlayer* player = Data.GetPlayer(seat);
    // The first seated player of the guild gets the flight and the loop ends there, so one cup
    // flies even if several members sit at the table.
    if (player == nullptr || player->IsEmpty() || player->GetUser().Consortia.Name != guild) continue;
    VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat));
    if (card == nullptr) return;
    auto picture = std::make_unique<VBitmapSprite>(
        GameBase().GetSurfaces().GetSurface(sign == 0 ? "PKCupSign" : "GeneralCupSign", 1, 1, true));
    picture->FitToSurface();
    picture->SetEnabled(false);
    picture->SetPos(ScaleSize(470), ScaleSize(310));
    const TRect from = picture->GetBoundsRect();
    // The target is read while the chain is being built, not when the cup takes off.
    const TRect to = card->GetCupRect(sign);
    AbstractSprite* raw = picture.get();
    auto pending = std::make_shared<std::unique_ptr<AbstractSprite>>(std::move(picture));
    VSpriteEngine* engine = &GameBase().GetEngine();
    std::unique_ptr<TAbstractAction> show = NewChain(1);
    show->AddCompletion(TAbstractFunctor::Create([pending, engine] {
      if (*pending) engine->AddSprite(std::move(*pending));
    }));
    TAbstractAction::Chain(show.get(),
                           std::make_unique<TAnimationAction>(raw, std::make_unique<VSimpleMoveAnimation>(from, to, 300)));
    // The sound setting is read now and kept with the call; switching it while the chain waits
    // does not change this flight.
    const bool sound = IsSoundOn();
    show->AddCompletion(TAbstractFunctor::Create([pending, raw, life = raw->GetLifeToken(), sound] {
      // Still pending means the cup was never added and is freed here; otherwise the engine has
      // it, and it is killed if it is still alive.
      if (*pending) {
        pending->reset();
      } else if (!life.expired()) {
        raw->Kill();
      }
      if (sound) GetSoundManager()->PlaySign();
    }));
    TAbstractAction::Chain(chain.get(), std::move(show));
    return;
  }
}

void TPaiRoomProcess::ShowMatchCup(const std::string& kindText, int64_t, const std::string& guild) {
  const int32_t kind = MatchCupKind(kindText);
  // Only a guild with a player at this table is celebrated. For any other the chain stays bare but
  // is queued all the same, so the lock and unlock still come as a pair.
  bool found = false;
  for (int32_t seat = 0; seat < Data.SeatCount() && !found; ++seat)
    if (const TPlayer* player = Data.GetPlayer(seat))
      found = !player->IsEmpty() && player->GetUser().Consortia.Name == guild;
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  if (found) {
    if (IsSoundOn()) chain->AddCompletion(TAbstractFunctor::Create([] { GetSoundManager()->PlayGoal(); }));
    addCelebration(chain, kind);
    addCupFlight(chain, guild, kind == 3 ? 0 : 1);
    // Holds a weak token of this object, since the chain may end after the object is gone; the
    // cards are refreshed only if it still lives.
    chain->AddCompletion(TAbstractFunctor::Create([this, alive = std::weak_ptr<const void>(Life)] {
      if (!alive.expired()) RefreshPlayers();
    }));
  }
  queueCupChain(std::move(chain));
}

void TPaiRoomProcess::queueCupChain(std::unique_ptr<TAbstractAction> chain) {
  if (!CupChains) {
    // A finished chain is not destroyed in this callback: a sprite on the layer takes it and frees
    // it later, or, without a layer, DoneCupChains keeps it until stopGuildMatch.
    CupChains = std::make_unique<TActionManager>([this](std::unique_ptr<TAbstractAction> done) {
      AbstractSprite* layer = FormLife.expired() ? nullptr : Form->GetLayer();
      if (layer != nullptr) {
        layer->AddChild(std::make_unique<AutoFreeObjectSprite>(std::move(done)));
      } else {
        DoneCupChains.push_back(std::move(done));
      }
    });
  }
  // Taken before the chain is added, because Add may finish an unanimated chain at once and the
  // unlock must not come first.
  if (Listener) Listener->SecondLock();
  // The guild and pet messages wait until the celebration is over; every way a chain ends
  // (played, cut, skipped) makes this call once.
  IPaiRoomListener* listener = Listener;
  // Captures the listener, not this, so the unlock reaches the one that was locked even if
  // Listener has changed since.
  chain->AddCompletion(TAbstractFunctor::Create([listener] {
    if (listener) listener->SecondUnlock();
  }));
  CupChains->Add(std::move(chain), !IsAnimated());
}

TAbstractAction* TPaiRoomProcess::GetCupChain() const { return CupChains ? CupChains->GetCurrent() : nullptr; }

// Recorded while the chain is being built, so this can be a layer still waiting for its turn; with
// several queued it is the one built last.
AbstractSprite* TPaiRoomProcess::GetCupLayer() const { return CupLayerLife.expired() ? nullptr : CupLayer; }

// ---- Cup signs and the board at a refresh ------------------------------------------------------------

void TPaiRoomProcess::refreshMatchSigns() {
  if (FormLife.expired()) return;
  // One reading of the clock serves all seats and the board, so their remaining times agree.
  const uint32_t now = Now();
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    TPlayer* player = Data.GetPlayer(seat);
    VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat));
    if (player == nullptr || card == nullptr) continue;
    const std::string cup =
        player->HasConsortiaMatchData() ? RoomData::GetCupText(player->GetConsortiaMatchData()) : std::string();
    if (!cup.empty()) {
      const TConsortiaMatchData& m = player->GetConsortiaMatchData();
      const int32_t kind = IsPKCupText(cup) ? 0 : 1;
      // Clears the other sign first, so a card never keeps both: "PK" clears sign 1 and shows sign
      // 0. A cup value of 60000 stored 10000 ms ago leaves 50000.
      card->ShowCupSign(1 - kind, 0);
      card->ShowCupSign(kind, toMs32(MatchTimeLeft(RoomData::GetCupValue(m), RoomData::GetCupTick(m), now)));
    } else {
      card->ShowCupSign(0, 0);
      card->ShowCupSign(1, 0);
    }
  }
  const TPlayer* own = Data.GetMyPlayer();
  // From here on it is about the own board. A player without match data, or with an empty title,
  // gets no new one, and a board already up is left as it is.
  if (own == nullptr || !own->HasConsortiaMatchData()) return;
  TConsortiaMatchData& m = *ownMatch();
  if (RoomData::GetTitle(m).empty()) return;
  // Brought up without the show sound, as this is a refresh and not news.
  TConsortiaCompeteSprite* board = getBoard(false);
  board->SetTitle(RoomData::GetTitle(m));
  board->SetEvolveInfo(ownEvolve());
  board->SetRemainTime(MatchTimeLeft(RoomData::GetRemainTime(m), RoomData::GetCountDownTick(m), now));
  board->SetPrizeNumber(RoomData::GetRepute(m));
}

// Each part has its own try, so a call that throws while the gain banner is let go cannot keep the
// cup chains from being ended.
void TPaiRoomProcess::stopGuildMatch() {
  try {
    if (GainBanner) FreeActionChain(GainBanner);
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table: the gain banner's call failed: ") + e.what());
  }
  try {
    // Every queued celebration's calls run: the second lock is given back.
    CupChains.reset();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table: a cup celebration's call failed: ") + e.what());
  }
  // Comes last because ending the manager can still hand finished chains to this list.
  DoneCupChains.clear();
}
