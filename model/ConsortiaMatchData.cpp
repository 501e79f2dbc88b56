/*
 * Keeps the latest guild ranking and derives from it two coloured text lines and the own guild's
 * score and rank. SetScores does the work and compares against the name given to SetOwnName, so
 * that name has to be set first. Stored ranks count from 0, shown places from 1.
 */
#include "model/ConsortiaMatchData.h"

#include "platform/TextCodec.h"
#include "widgets/MemoSprite.h"

namespace {

// "第<place>名：<name>，成绩：<score>。" in the match colours.
std::string rankingLine(int64_t place, std::string_view name, int32_t score) {
  static const std::string open = Gbk(R"({\\style=\c$D3D5E1}第{\\style=\c$ADFD01})");
  static const std::string placeWord = Gbk(R"({//}名：{\\style=\c$FB85FD})");
  static const std::string scoreWord = Gbk(R"({//}，成绩：{\\style=\c$ADFD01})");
  static const std::string close = Gbk(R"({//}。{//})");
  return open + std::to_string(place) + placeWord + MemoLiteral(name) + scoreWord + std::to_string(score) + close;
}

}  // namespace

void TConsortiaMatchData::Reset() {
  f_ = Fields{};
}

void TConsortiaMatchData::SetScores(const TArrayConsortiaMatchScore& ranking) {
  f_.ranking = ranking;
  updatedAgain_ = false;
  const TConsortiaMatchScore* own = nullptr;
  for (const TConsortiaMatchScore& s : f_.ranking)
    if (s.Name == ownName_) {
      own = &s;
      break;
    }

  for (const TConsortiaMatchScore& s : f_.ranking) {
    if (s.Rank != 0) continue;
    // A name left from an earlier ranking marks this one as a repeat; Reset clears that name.
    if (!f_.lastFirstPlaceName.empty()) updatedAgain_ = true;
    f_.lastFirstPlaceName = s.Name;
    f_.firstPlaceLine = rankingLine(1, s.Name, s.Score);
    break;
  }

  if (own == nullptr || own->Rank == -1) return;
  f_.ownScore = own->Score;
  f_.ownRank = own->Rank;
  f_.nextPlaceLine.clear();
  for (const TConsortiaMatchScore& s : f_.ranking) {
    // Own rank 4 seeks rank 5 and shows place 6; the 64-bit sums keep a rank near INT32_MAX from
    // overflowing.
    if (static_cast<int64_t>(s.Rank) != static_cast<int64_t>(f_.ownRank) + 1) continue;
    f_.nextPlaceLine = rankingLine(static_cast<int64_t>(f_.ownRank) + 2, s.Name, s.Score);
    break;
  }
}
