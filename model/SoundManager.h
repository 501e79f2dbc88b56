#pragma once
// One operation per game sound, and the three players of the client: the first for effects
// and voices, the second for the hall's background music, the third for the count-down
// clock, each stopped on its own.

#include <cstdint>
#include <string_view>

#include "model/SoundManagerBase.h"

class TSoundManager : public TSoundManagerBase {
 public:
  // Effects.
  void PlayVictory() { Play("Victory"); }
  void PlayGameStart() { Play("GameStart"); }
  void PlaySomeOneStart() { Play("SomeOneStart"); }
  void PlayExperience() { Play("Experience"); }
  void PlayAdvance() { Play("Advance"); }
  void PlayLose() { Play("Lose"); }
  void PlaySeizePai() { Play("SeizePai"); }
  void PlayJinBiFly() { Play("JinBiFly"); }
  void PlayFirstPlaceChange() { Play("FirstPlaceChange"); }
  void PlayGainPoint() { Play("GainPoint"); }
  void PlayGoal() { Play("Goal"); }
  void PlayMatchShow() { Play("MatchShow"); }
  void PlayPlaceDown() { Play("PlaceDown"); }
  void PlayPlaceUp() { Play("PlaceUp"); }
  void PlaySign() { Play("Sign"); }
  void PlayTask() { Play("Task"); }
  void PlayHuaSeAppear() { Play("HuaSeAppear"); }
  void PlayHuaSeFlare() { Play("HuaSeFlare"); }
  void PlayHuaSeFly() { Play("HuaSeFly"); }
  void PlayJiaoFenKuang() { Play("JiaoFenKuang"); }
  void PlayJiaoFenNumFlare() { Play("JiaoFenNumFlare"); }
  void PlayAddScore() { Play("AddScore"); }
  void PlayScoreErJi() { Play("ScoreErJi"); }
  void PlayScoreSanJi() { Play("ScoreSanJi"); }
  void PlayScoreYiJi() { Play("ScoreYiJi"); }
  void PlayMatchStart() { Play("MatchStart"); }
  void PlayMatchEnd() { Play("MatchEnd"); }
  void PlayMatchRankUp() { Play("MatchRankUp"); }
  void PlayMatchRankDown() { Play("MatchRankDown"); }
  // Loops.
  void LoopDaTing1() { Loop("DaTing1"); }
  void LoopDaTing2() { Loop("DaTing2"); }
  void LoopWaiting() { Loop("waiting"); }
  void LoopSeizePai() { Loop("SeizePai"); }
  // Loops for a time in milliseconds (the table passes 3000 for the clock).
  void LoopClock(int32_t time) { LoopForTime("Clock", time); }
  void LoopMoney(int32_t time) { LoopForTime("Money", time); }
  void LoopLight(int32_t time) { LoopForTime("Light", time); }
  // Region sounds.
  void PlayJiaoFen(std::string_view region) { PlayRegion("JiaoFen", region, true); }
  void PlayXuanHuaSe(std::string_view region) { PlayRegion("XuanHuaSe", region, true); }
  void PlayShuaiPaiCuoWu(std::string_view region) { PlayRegion("ShuaiPaiCuoWu", region, true); }
  void PlayMaiDiPai(std::string_view region) { PlayRegion("MaiDiPai", region, true); }
  // Voices.
  void PlayDuanXian(uint8_t sex, std::string_view region) { PlayVoice(sex, "DuanXian", region, true); }
  void PlayTaoPao(uint8_t sex, std::string_view region) { PlayVoice(sex, "TaoPao", region, true); }
  void PlayFangPian(uint8_t sex, std::string_view region) { PlayVoice(sex, "FangPian", region, true); }
  void PlayHeiTao(uint8_t sex, std::string_view region) { PlayVoice(sex, "HeiTao", region, true); }
  void PlayHongTao(uint8_t sex, std::string_view region) { PlayVoice(sex, "HongTao", region, true); }
  void PlayMeiHua(uint8_t sex, std::string_view region) { PlayVoice(sex, "MeiHua", region, true); }
  void PlayTouXiang(uint8_t sex, std::string_view region) { PlayVoice(sex, "TouXiang", region, true); }
  void PlayXiaoGuang(uint8_t sex, std::string_view region) { PlayVoice(sex, "XiaoGuang", region, true); }
  void PlayGuoZhuang(uint8_t sex, std::string_view region) { PlayVoice(sex, "GuoZhuang", region, true); }
  void PlayDaGuang(uint8_t sex, std::string_view region) { PlayVoice(sex, "DaGuang", region, true); }
  void PlayButt(uint8_t sex, std::string_view region) { PlayVoice(sex, "Butt", region, true); }
  void PlayDiaoZhu(uint8_t sex, std::string_view region) { PlayVoice(sex, "DiaoZhu", region, true); }
  void PlaySeriateButt(uint8_t sex, std::string_view region) { PlayVoice(sex, "SeriateButt", region, true); }
  void PlayShuaiCard(uint8_t sex, std::string_view region) { PlayVoice(sex, "ShuaiCard", region, true); }
  void PlayChongGuan(uint8_t sex, std::string_view region) { PlayVoice(sex, "ChongGuan", region, true); }
  // Below 0 the configured "BuJiao" voice; else the voice file named by the points.
  void PlayBidVoice(int32_t points, uint8_t sex, std::string_view region);
  // The voice file named by the level followed by "Ji".
  void PlayLevelVoice(uint8_t sex, int32_t level, std::string_view region);
};

// Each created on first use and freed by its Free (the main form frees them at shut-down).
TSoundManager* GetSoundManager();
TSoundManager* GetSoundManager2();
TSoundManager* GetSoundManager3();
void FreeSoundManager();
void FreeSoundManager2();
void FreeSoundManager3();
