#pragma once
// The base of the scene controllers that show the league (server list, hall, table): on
// start it asks the web services, one step per posted message, whether the two match kinds
// are open; it passes match-kind business messages to its league sprite; and it keeps the
// program-wide flag of a league message handled since the server list last started.

#include <cstdint>
#include <functional>
#include <string_view>

#include "model/GameProcess.h"
#include "protocol/BusinessHelperInterface.h"
#include "shell/ZelvarLeagueData.h"

inline constexpr uint32_t WM_LEAGUE_QUERY = 0xA06E;

// The web services' three answers the query needs; an empty member counts as false. They
// are the web sign-on's (WebLeagueQueryServices) unless replaced; none at all: no query.
struct TLeagueQueryServices {
  std::function<bool()> EnsureSsoSignOn;
  std::function<bool()> IsLeagueServerStart;
  std::function<bool()> IsAreaMatchServerStart;
};
void SetLeagueQueryServices(TLeagueQueryServices services);

// What a controller needs of its league sprite; the league panel implements it.
class IZelvarLeagueSprite {
 public:
  virtual void Update(const TZelvarLeagueData& data) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool HandleBusiness(std::string_view name) = 0;

 protected:
  ~IZelvarLeagueSprite() = default;
};

class TKRTGameProcess : public TGameProcess, public IBusinessHandlerInterface {
 public:
  TKRTGameProcess(VObject* owner, AbstractScreen* host);
  ~TKRTGameProcess() override;

  // Posts the first step of the availability query; subclasses call it from their start.
  void Start() override { StartLeagueQuery(); }

  // Kept, never read: the owner's interface.
  virtual void SetOwnerInterface(void* owner) { ownerInterface_ = owner; }
  bool HandleBusiness(std::string_view name) override;
  virtual bool HandleLeagueBusiness(std::string_view name);
  // "Player"-kind business: not handled here.
  virtual bool HandlePlayerBusiness(std::string_view /*name*/) { return false; }
  // One step of the availability query (WParam 1, 2 or 3).
  virtual void QueryLeague(WParam step);
  // The league sprite takes the league data.
  virtual void RefreshLeague(WParam step);

  static bool IsLeagueShown();
  static void MarkLeagueShown();
  static void ClearLeagueShown();
  void PostLeagueQuery(uint8_t step) { PostMessage(WM_LEAGUE_QUERY, step); }
  void StartLeagueQuery() { PostLeagueQuery(1); }

  // Set by the subclass when it builds its screen; the sprite tree owns the sprite.
  void SetLeagueSprite(IZelvarLeagueSprite* sprite) { leagueSprite_ = sprite; }
  IZelvarLeagueSprite* LeagueSprite() const { return leagueSprite_; }

 private:
  void* ownerInterface_ = nullptr;
  IZelvarLeagueSprite* leagueSprite_ = nullptr;
};
