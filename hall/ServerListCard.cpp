/*
 * Fills the server list's card from a user record and hands it out as an owned sprite plus a
 * second pointer to the same object.
 */
#include "hall/ServerListCard.h"

void VServerListPlayerCard::ShowUser(const std::string& userName, const TtagUser& user) {
  SetPlayerName(userName);
  SetSubTitle(user.RegionText);
  SetMoney(user.Money);
  SetExperienceMax(user.Grade.ExperienceMax);
  SetExperience(user.Grade.Experience);
  SetGrade(user.Grade.Grade);
  SetVisualize(user.Visualize);
  SetAssociator(0);
}

TServerListCard CreateServerListCard(VGameBase& game) {
  std::unique_ptr<VServerListPlayerCard> card = VPlayerInfoBaseSprite::Create<VServerListPlayerCard>(game);
  TServerListCard result;
  // Read before the move below leaves card null.
  result.Face = card.get();
  result.Sprite = std::move(card);
  return result;
}
