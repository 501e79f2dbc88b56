#include "model/ConsortiaMatchData.h"

#include "platform/TextCodec.h"

namespace {

// Guild names come from other players: a "{" of theirs must not open or close a tag of
// the line, so it becomes the full-width brace. Only single-byte characters are looked
// at; 0x7B may be the second byte of a GBK character.
std::string markupSafe(std::string_view name) {
  static const std::string fullWidthBrace = Gbk("｛");
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t n = GbkCharLength(name, i);
    if (n == 1 && name[i] == '{')
      out += fullWidthBrace;
    else
      out.append(name.substr(i, n));
    i += n;
  }
  return out;
}

// "第<place>名：<name>，成绩：<score>。" in the match colours.
std::string rankingLine(int64_t place, std::string_view name, int32_t score) {
  static const std::string open = Gbk(R"({\\style=\c$D3D5E1}第{\\style=\c$ADFD01})");
  static const std::string placeWord = Gbk(R"({//}名：{\\style=\c$FB85FD})");
  static const std::string scoreWord = Gbk(R"({//}，成绩：{\\style=\c$ADFD01})");
  static const std::string close = Gbk(R"({//}。{//})");
  return open + std::to_string(place) + placeWord + markupSafe(name) + scoreWord + std::to_string(score) + close;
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
    if (static_cast<int64_t>(s.Rank) != static_cast<int64_t>(f_.ownRank) + 1) continue;
    f_.nextPlaceLine = rankingLine(static_cast<int64_t>(f_.ownRank) + 2, s.Name, s.Score);
    break;
  }
}
