/*
 * Loads pet resources by kind, keeps them in one cache for the whole process, and animates the
 * coins a pet spits. GetDoc and GetSound search what is already loaded before they check the kind,
 * build its path and read the file. The pointers they return stay owned by the cache and die with
 * Clear or FreePetsMotiveList. The coin sprite fixes its coin count and duration at construction
 * and does nothing until Start; after that, Update moves the launched coins, releases those newly
 * due and ends the sprite after a linger, while Paint draws the launched ones.
 */
#include "table/PetsMotiveList.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "foundation/UnitFastIniFile.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "sprites/graphicFactoryInter.h"
#include "sprites/xmlCreateFactory.h"

namespace {

const char kPetFolder[] = "pic\\Pet\\";

// The error_code overload turns a failed lookup into false instead of an exception, so it counts
// as a missing file.
bool diskFileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(DiskPath(name), error);
}

}  // namespace

bool IsPetKindUsable(std::string_view kind) { return IsPlainName(kind); }

std::string PetKindFile(std::string_view kind, std::string_view suffix) {
  std::string path = kPetFolder;
  path.append(kind).append("\\").append(kind).append(suffix);
  return path;
}

// ---- TPetAnimationXmlFileDoc -------------------------------------------------------------

TPetAnimationXmlFileDoc::TPetAnimationXmlFileDoc(std::string kind)
    : Surfaces(std::make_unique<VSurfaceList>(GraphicFactory(), true)),
      Clips(std::make_unique<VBitmapClipList>(GraphicFactory())),
      Sprites(std::make_unique<VSpriteList>()),
      Loader(VXmlFactory::CreateForList(*Surfaces, *Clips, *Sprites)),
      Kind(std::move(kind)) {}

TPetAnimationXmlFileDoc::~TPetAnimationXmlFileDoc() {
  // Clear uses all three lists, so it runs while they exist; the loader goes next because it was
  // created over them.
  Clear();
  Loader.reset();
  Sprites.reset();
  Clips.reset();
  Surfaces.reset();
}

void TPetAnimationXmlFileDoc::LoadFromFile(const std::string& path) {
  Clear();
  // Set after Clear, which empties FileName. It stays set even when the load below throws.
  FileName = path;
  Loader->LoadFromFile(path);
}

void TPetAnimationXmlFileDoc::Clear() {
  FileName.clear();
  // Clips cut the pictures: they go first.
  Clips->Clear();
  Sprites->Clear();
  Surfaces->Clear();
}

// ---- TPetSoundManager --------------------------------------------------------------------

TPetSoundManager::TPetSoundManager(std::string kind) : Kind(std::move(kind)) {}

TPetSoundManager::~TPetSoundManager() = default;

void TPetSoundManager::LoadIni(const std::string& path) {
  // The old list goes first, so a missing or unreadable file leaves no list and ReadSound then
  // returns empty strings.
  Ini.reset();
  if (!diskFileExists(path)) return;
  try {
    Ini = std::make_unique<TFastIniFile>(DiskPath(path), false);
  } catch (const std::exception& e) {
    DebugOutput(path + ": " + e.what());
  }
}

std::string TPetSoundManager::ReadSound(std::string_view key) {
  if (!Ini) return {};
  return Ini->ReadString("general", key, "");
}

void TPetSoundManager::PlayFile(const std::string& name) {
  if (name.empty()) return;
  const std::string path = kPetFolder + Kind + "\\" + name;
  if (ClientFileExists(path)) Player.Play(path);
}

std::string TPetSoundManager::RandomSoundKey(std::string_view base, TRandomGenerator& random) {
  std::string key(base);
  key += static_cast<char>('0' + (random.Random(2) == 0 ? 0 : 1));
  return key;
}

// ---- TPetsMotiveList ---------------------------------------------------------------------

TPetsMotiveList::TPetsMotiveList() = default;

TPetsMotiveList::~TPetsMotiveList() { Clear(); }

TPetAnimationXmlFileDoc* TPetsMotiveList::GetDoc(const std::string& kind) {
  for (const auto& doc : Docs)
    if (doc->GetKind() == kind) return doc.get();
  // The kind is a server field: only a plain name may become part of a path.
  if (!IsPetKindUsable(kind)) return nullptr;
  const std::string path = PetKindFile(kind, ".xml");
  // Nothing is cached for a missing list: the next request looks again.
  if (!ClientFileExists(path)) return nullptr;
  auto doc = std::make_unique<TPetAnimationXmlFileDoc>(kind);
  try {
    doc->LoadFromFile(path);
  } catch (const std::exception& e) {
    DebugOutput(path + ": " + e.what());
    return nullptr;
  }
  // Reached only after a successful load, so a broken list is read again on the next request. The
  // vector holds owning pointers, so its growth does not move documents handed out earlier.
  Docs.push_back(std::move(doc));
  return Docs.back().get();
}

TPetSoundManager* TPetsMotiveList::GetSound(const std::string& kind) {
  for (const auto& sound : Sounds)
    if (sound->GetKind() == kind) return sound.get();
  if (!IsPetKindUsable(kind)) return nullptr;
  const std::string path = PetKindFile(kind, "Sound.vol");
  if (!diskFileExists(path)) return nullptr;
  auto sound = std::make_unique<TPetSoundManager>(kind);
  // LoadIni catches read errors, so a manager without a list is cached too: it stays silent and is
  // not retried until Clear.
  sound->LoadIni(path);
  Sounds.push_back(std::move(sound));
  return Sounds.back().get();
}

void TPetsMotiveList::Clear() {
  Docs.clear();
  Sounds.clear();
}

namespace {
std::unique_ptr<TPetsMotiveList>& cache() {
  static std::unique_ptr<TPetsMotiveList> list;
  return list;
}
}  // namespace

TPetsMotiveList& PetsMotiveList() {
  // After FreePetsMotiveList the pointer is null again, so a later call would build a new, empty
  // cache.
  if (!cache()) cache() = std::make_unique<TPetsMotiveList>();
  return *cache();
}

void FreePetsMotiveList() { cache().reset(); }

// ---- Money spitting ----------------------------------------------------------------------

int32_t SpitCoinCount(int64_t unit, int64_t amount) {
  if (unit <= 0 || amount <= 0) return 1;
  // The units started, without the overflow of amount + unit - 1.
  int64_t coins = amount / unit + (amount % unit != 0 ? 1 : 0);
  // With unit 10 and amount 1250, 125 units are started and 100 + 25 / 5 = 105 coins fly. The cap
  // of 500 is reached at 2100 units.
  if (coins > 100) coins = 100 + (coins - 100) / 5;
  return static_cast<int32_t>(std::clamp<int64_t>(coins, 1, 500));
}

int32_t SpitMoneyDuration(int32_t coins) {
  const int32_t n = std::clamp(coins, 1, 500);
  // The integer division gives every coin the same whole number of ms. For 9 coins, 65 x 9 /
  // log10(10) = 585, so 65 ms each; for 99 coins, 3218 / 99 gives 32 and a total of 3168.
  const auto perCoin = static_cast<int32_t>(std::nearbyint(65.0 * n / std::log10(n + 1.0))) / n;
  return n * perCoin;
}

// The generator is kept by reference, so one passed in must outlive the sprite. The vector holds
// at least one coin, which keeps the divisions by its size in Update valid.
TSpitMoneySprite::TSpitMoneySprite(AbstractSurface* coin, bool mirrored, int32_t coins, TRandomGenerator* random)
    : Coin(coin),
      Duration(SpitMoneyDuration(coins)),
      Coins(static_cast<size_t>(std::clamp(coins, 1, 500))),
      Mirrored(mirrored),
      Random(random ? *random : DefaultRandomGenerator()) {
  SetEnabled(false);
}

void TSpitMoneySprite::Update(int ms) {
  if (!Started) return;
  NewPaintId();
  BringToFront();
  // Coins already flying move before new ones are released, so a coin launched below is not moved
  // twice in one update.
  for (int32_t c = 0; c < ActiveCount; ++c) MoveCoin(Coins[static_cast<size_t>(c)], ms);
  Elapsed += ms;
  const auto n = static_cast<int64_t>(Coins.size());
  // With 9 coins over 585 ms, at 130 ms 9 x 130 / 585 = 2 are due. Coin 1 began at 65 ms, so it
  // catches up 65 ms at once, which keeps the spacing even when frames are long.
  const int64_t due = Duration > 0 ? std::min<int64_t>(n, n * Elapsed / Duration) : n;
  for (int64_t c = ActiveCount; c < due; ++c) {
    TCoin& coin = Coins[static_cast<size_t>(c)];
    launch(coin);
    // Its flight began at c x duration div N ms.
    MoveCoin(coin, static_cast<double>(Elapsed - c * Duration / n));
  }
  ActiveCount = static_cast<int32_t>(std::max<int64_t>(ActiveCount, due));
  if (Elapsed > int64_t{Duration} + kLingerMs) Kill();
}

void TSpitMoneySprite::launch(TCoin& coin) {
  // Averaging k draws pulls the result towards the middle, more strongly for a larger k, so
  // extreme throws are rare.
  auto mean = [this](int k) {
    double sum = 0;
    for (int i = 0; i < k; ++i) sum += Random.RandomReal();
    return sum / k;
  };
  const auto scale = static_cast<double>(ScaleFloat(1.0L));
  coin.X = 0;
  coin.Y = ScaleSize(30);
  coin.VX = -(35 * mean(4) + 30) / 1000 * scale;
  coin.VY = -(180 * mean(3) + 80) / 1000 * scale;
  coin.Gravity = (100 * mean(2) + 150) / 1000000 * scale;
  coin.Ground = ((2 * mean(2) - 1) * 25 + 55) * scale;
  // Flipped after all draws, so the same random sequence gives the exact mirror image.
  if (Mirrored) {
    coin.X = -coin.X;
    coin.VX = -coin.VX;
  }
}

void TSpitMoneySprite::MoveCoin(TCoin& coin, double t) { bounce(coin, 0, t); }

void TSpitMoneySprite::bounce(TCoin& coin, int depth, double t) {
  if (depth > kMaxBounceDepth) return;
  const double under = coin.VY * coin.VY - 2 * coin.Gravity * (coin.Y - coin.Ground);
  // A coin without gravity, or one that can never reach its ground, just moves.
  if (coin.Gravity <= 0 || under < 0) {
    step(coin, t);
    return;
  }
  // The later root of Y + VY t + Gravity t² / 2 = Ground, the moment the falling coin meets its
  // line.
  const double hit = (std::sqrt(under) - coin.VY) / coin.Gravity;
  if (t > hit) {
    if (hit > 0) step(coin, hit);
    // The bounce keeps 40% of the vertical speed, turned upwards, and 25% of the sideways speed,
    // so coins settle quickly.
    coin.VY = -0.4 * coin.VY;
    coin.VX = 0.25 * coin.VX;
    const double rest = t - std::max(hit, 0.0);
    // A remainder of 1 ms or less is dropped, which ends the recursion early for a coin that
    // hardly bounces any more.
    if (rest > 1) bounce(coin, depth + 1, rest);
  } else {
    step(coin, t);
  }
}

void TSpitMoneySprite::step(TCoin& coin, double t) {
  coin.X += coin.VX * t;
  coin.Y = coin.Y + coin.VY * t + coin.Gravity * t * t / 2;
  coin.VY += coin.Gravity * t;
  // Reflects a coin that ended below its line, for instance through rounding at the hit: with
  // Ground 55, a Y of 56 becomes 54.
  if (coin.Y > coin.Ground) coin.Y = 2 * coin.Ground - coin.Y;
}

void TSpitMoneySprite::Paint(AbstractSurface& surface) {
  if (!Started || Coin == nullptr) return;
  const TPoint origin = GetAbsolutePos();
  AbstractCanvas& canvas = surface.GetCanvas();
  for (int32_t c = 0; c < ActiveCount; ++c) {
    const TCoin& coin = Coins[static_cast<size_t>(c)];
    canvas.DrawSurface(*Coin, origin.X + static_cast<int32_t>(std::nearbyint(coin.X)),
                       origin.Y + static_cast<int32_t>(std::nearbyint(coin.Y)), 255);
  }
}
