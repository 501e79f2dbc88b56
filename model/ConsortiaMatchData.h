#pragma once
// One player's guild-match data: plain values the guild and match messages fill, the
// ranking of the current guild match, and two ranking lines in memo markup (the first
// place, and the place right behind the player's own guild).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/unitInter.h"
#include "protocol/ServerRecords.h"

class TConsortiaMatchData : public VObject {
 public:
  TConsortiaMatchData() = default;  // the reset state

  // Every field to its start value except the updated-again flag and the own guild name.
  void Reset();

  // Stores the ranking and rebuilds the ranking lines.
  void SetScores(const TArrayConsortiaMatchScore& ranking);
  void SetOwnName(std::string_view name) { ownName_ = name; }

  void SetText4(std::string_view text) { f_.text4 = text; }
  void SetText12(std::string_view text) { f_.text12 = text; }
  void SetText64(std::string_view text) { f_.text64 = text; }
  void SetText96(std::string_view text) { f_.text96 = text; }
  void SetValue16(int32_t value) { f_.value16 = value; }
  void SetValue32(int32_t value) { f_.value32 = value; }
  void SetValue40(int32_t value) { f_.value40 = value; }
  void SetValue100(int32_t value) { f_.value100 = value; }
  void SetValue24(int64_t value) { f_.value24 = value; }
  void SetValue48(int64_t value) { f_.value48 = value; }
  void SetValue56(int64_t value) { f_.value56 = value; }
  void SetFlag8(uint8_t flag) { f_.flag8 = flag; }
  void SetFlag36(uint8_t flag) { f_.flag36 = flag; }
  void SetFlag37(uint8_t flag) { f_.flag37 = flag; }

  const std::string& Text4() const { return f_.text4; }
  const std::string& Text12() const { return f_.text12; }
  const std::string& Text64() const { return f_.text64; }
  const std::string& Text96() const { return f_.text96; }
  int32_t Value16() const { return f_.value16; }
  int32_t Value32() const { return f_.value32; }
  int32_t Value40() const { return f_.value40; }
  int32_t Value100() const { return f_.value100; }
  int64_t Value24() const { return f_.value24; }
  int64_t Value48() const { return f_.value48; }
  int64_t Value56() const { return f_.value56; }
  uint8_t Flag8() const { return f_.flag8; }
  uint8_t Flag36() const { return f_.flag36; }
  uint8_t Flag37() const { return f_.flag37; }

  const std::string& FirstPlaceLine() const { return f_.firstPlaceLine; }
  const std::string& NextPlaceLine() const { return f_.nextPlaceLine; }
  int32_t OwnScore() const { return f_.ownScore; }
  int32_t OwnRank() const { return f_.ownRank; }
  const std::string& LastFirstPlaceName() const { return f_.lastFirstPlaceName; }
  bool UpdatedAgain() const { return updatedAgain_; }
  const std::string& OwnName() const { return ownName_; }
  const TArrayConsortiaMatchScore& Ranking() const { return f_.ranking; }

 private:
  // Everything Reset sets back.
  struct Fields {
    std::string text4;
    uint8_t flag8 = 0;
    std::string text12;
    int32_t value16 = 0;
    int64_t value24 = 0;
    int32_t value32 = 0;
    uint8_t flag36 = 3;
    uint8_t flag37 = 2;
    int32_t value40 = 0;
    int64_t value48 = 0;
    int64_t value56 = 0;
    std::string text64;
    std::string firstPlaceLine;
    std::string nextPlaceLine;
    int32_t ownScore = -1;
    int32_t ownRank = -1;
    std::string lastFirstPlaceName;
    std::string text96;
    int32_t value100 = -1;
    TArrayConsortiaMatchScore ranking;
  };

  Fields f_;
  bool updatedAgain_ = false;
  std::string ownName_;
};
