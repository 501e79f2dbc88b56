#pragma once
// The server list's own card: the hall card, filled from the logon's own user record. The
// shell lies below the hall, so start-up registers CreateServerListCard as the list's card
// factory (TSceneFactories::ServerListCard).

#include <string>

#include "hall/PlayerInfoSprite.h"
#include "shell/SceneFactories.h"

class VServerListPlayerCard final : public VHallPlayerInfoSprite, public IServerListCard {
 public:
  void ShowUser(const std::string& userName, const TtagUser& user) override;

 protected:
  friend class VPlayerInfoBaseSprite;
  using VHallPlayerInfoSprite::VHallPlayerInfoSprite;
};

TServerListCard CreateServerListCard(VGameBase& game);
