#pragma once
// The resources of table pets by kind, and the money a pet spits. Every pet kind has a folder
// "pic\Pet\<kind>\" with a resource list "<kind>.xml" of its motion clips and a sound list
// "<kind>Sound.vol". The cache loads a kind's list and sounds the first time a pet of that
// kind needs them and keeps them for the run, shared by every pet of the kind; a kind whose
// files are missing is looked for again on the next request.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RandomGenerator.h"
#include "model/TYSoundPlayer.h"
#include "sprites/Sprites.h"
#include "sprites/SurfaceList.h"

class TFastIniFile;
class VXmlFactory;

// "pic\Pet\<kind>\<kind><suffix>". The kind comes from the server: callers check it with
// IsPetKindUsable first.
std::string PetKindFile(std::string_view kind, std::string_view suffix);
// A kind that can become part of a path: one plain name (no separators, drive, "." or "..").
bool IsPetKindUsable(std::string_view kind);

class TPetAnimationXmlFileDoc {
 public:
  explicit TPetAnimationXmlFileDoc(std::string kind);
  ~TPetAnimationXmlFileDoc();
  TPetAnimationXmlFileDoc(const TPetAnimationXmlFileDoc&) = delete;
  TPetAnimationXmlFileDoc& operator=(const TPetAnimationXmlFileDoc&) = delete;

  // Clears, remembers the path and reads the list; a broken list raises.
  void LoadFromFile(const std::string& path);
  void Clear();

  const std::string& GetKind() const { return Kind; }
  const std::string& GetFileName() const { return FileName; }
  VBitmapClipList& GetClips() { return *Clips; }
  VSurfaceList& GetSurfaces() { return *Surfaces; }
  // The clip of a motion, or null.
  VBitmapClip* FindClip(const std::string& name) const { return Clips->TryGet(name); }

 private:
  std::unique_ptr<VSurfaceList> Surfaces;
  std::unique_ptr<VBitmapClipList> Clips;
  std::unique_ptr<VSpriteList> Sprites;
  std::unique_ptr<VXmlFactory> Loader;
  std::string FileName;
  std::string Kind;
};

class TPetSoundManager {
 public:
  explicit TPetSoundManager(std::string kind);
  ~TPetSoundManager();
  TPetSoundManager(const TPetSoundManager&) = delete;
  TPetSoundManager& operator=(const TPetSoundManager&) = delete;

  // Drops the old list; reads the file when it exists on disk.
  void LoadIni(const std::string& path);
  // The value of key in "general"; empty without a list or key.
  std::string ReadSound(std::string_view key);
  // Plays "pic\Pet\<kind>\<name>" when that file exists; nothing for an empty name.
  void PlayFile(const std::string& name);

  void PlayAdvance() { PlayFile(ReadSound("petAdvance")); }
  void PlayDead() { PlayFile(ReadSound("petDead")); }
  // "petEat" and "petSpeak" are followed by a random digit 0 or 1.
  void PlayEat(TRandomGenerator& random) { PlayFile(ReadSound(RandomSoundKey("petEat", random))); }
  void PlaySpeak(TRandomGenerator& random) { PlayFile(ReadSound(RandomSoundKey("petSpeak", random))); }
  void PlaySpitMoney() { PlayFile(ReadSound("petSpitMoney")); }

  static std::string RandomSoundKey(std::string_view base, TRandomGenerator& random);
  const std::string& GetKind() const { return Kind; }
  bool HasList() const { return Ini != nullptr; }

 private:
  TYSoundPlayer Player;
  std::unique_ptr<TFastIniFile> Ini;
  std::string Kind;
};

class TPetsMotiveList {
 public:
  TPetsMotiveList();
  ~TPetsMotiveList();
  TPetsMotiveList(const TPetsMotiveList&) = delete;
  TPetsMotiveList& operator=(const TPetsMotiveList&) = delete;

  // The kind's document or sound manager, loaded on first use; null for a kind that is no
  // plain name, without its file, or (the document) with a list that does not load.
  TPetAnimationXmlFileDoc* GetDoc(const std::string& kind);
  TPetSoundManager* GetSound(const std::string& kind);
  void Clear();

  int DocCount() const { return static_cast<int>(Docs.size()); }
  int SoundCount() const { return static_cast<int>(Sounds.size()); }

 private:
  std::vector<std::unique_ptr<TPetAnimationXmlFileDoc>> Docs;
  std::vector<std::unique_ptr<TPetSoundManager>> Sounds;
};

// The run's one cache, made on first use; freed by FreePetsMotiveList at the end of the run.
TPetsMotiveList& PetsMotiveList();
void FreePetsMotiveList();

// ---- Money spitting ----------------------------------------------------------------------

// The coins for an amount spat in units: the units started, then above 100 only every fifth
// counts, at most 500; at least one coin, also for a unit or an amount of 0 or below.
int32_t SpitCoinCount(int64_t unit, int64_t amount);
// N x (round(65 x N / log10(N + 1)) div N) ms, the coin count held to 1..500.
int32_t SpitMoneyDuration(int32_t coins);

class TSpitMoneySprite : public AbstractSprite {
 public:
  struct TCoin {
    double X = 0, Y = 0;    // px from the effect's position
    double VX = 0, VY = 0;  // px per ms; a negative VY rises
    double Ground = 0;      // the y the coin bounces on
    double Gravity = 0;     // px per ms squared
  };
  // Bounces within one move; the rest of that move is dropped.
  static constexpr int kMaxBounceDepth = 6;
  // The effect dies this long after its duration.
  static constexpr int32_t kLingerMs = 2500;

  // Not started; the picture is borrowed, random null: the process's generator.
  TSpitMoneySprite(AbstractSurface* coin, bool mirrored, int32_t coins, TRandomGenerator* random = nullptr);

  void Start() { Started = true; }
  bool GetStarted() const { return Started; }
  int32_t GetDuration() const { return Duration; }
  int32_t GetTotalTime() const { return Duration + 1000; }
  int32_t GetActiveCount() const { return ActiveCount; }
  int64_t GetElapsed() const { return Elapsed; }
  const std::vector<TCoin>& GetCoins() const { return Coins; }

  // Moves the coin by t ms, bouncing on its ground line (public for the tests).
  static void MoveCoin(TCoin& coin, double t);

  void Update(int ms) override;
  void Paint(AbstractSurface& surface) override;

 private:
  void launch(TCoin& coin);
  static void bounce(TCoin& coin, int depth, double t);
  static void step(TCoin& coin, double t);

  AbstractSurface* Coin;
  int32_t Duration;
  std::vector<TCoin> Coins;
  int32_t ActiveCount = 0;
  int64_t Elapsed = 0;
  bool Started = false;
  bool Mirrored;
  TRandomGenerator& Random;
};
