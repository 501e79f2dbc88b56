/*
 * Drives the league display from two sides. Posted query messages ask the web services and store
 * the answers in the shared league data, while incoming business messages set the same data
 * directly. Either way the league sprite is then refreshed from that data, if there is one.
 */
#include "shell/KRTGameProcess.h"

#include <string>

#include "protocol/MatchProto.h"
#include "shell/ServerApiQuery.h"

namespace {

TLeagueQueryServices& queryServices() {
  static TLeagueQueryServices services = WebLeagueQueryServices();
  return services;
}

// An unset service counts as a "no" instead of raising std::bad_function_call.
bool ask(const std::function<bool()>& query) { return query && query(); }

bool leagueShown = false;

}  // namespace

void SetLeagueQueryServices(TLeagueQueryServices services) { queryServices() = std::move(services); }

TKRTGameProcess::TKRTGameProcess(VObject* owner, AbstractScreen* host) : TGameProcess(owner, host) {
  // The query runs first so the sprite is refreshed with the answer just stored.
  SetMessageHandler(WM_LEAGUE_QUERY, [this](WParam w, LParam) {
    QueryLeague(w);
    RefreshLeague(w);
  });
}

TKRTGameProcess::~TKRTGameProcess() {
  ownerInterface_ = nullptr;
  leagueSprite_ = nullptr;
}

bool TKRTGameProcess::IsLeagueShown() { return leagueShown; }
void TKRTGameProcess::MarkLeagueShown() { leagueShown = true; }
void TKRTGameProcess::ClearLeagueShown() { leagueShown = false; }

void TKRTGameProcess::QueryLeague(WParam step) {
  const TLeagueQueryServices& services = queryServices();
  // Checked again at each step. Without a sign-on the step ends here, so the open flags keep their
  // values, and a failure at step 1 means steps 2 and 3 are not posted.
  if (!ask(services.EnsureSsoSignOn)) return;
  switch (step) {
    case 1:
      // Two turns of the message loop, one request each.
      PostLeagueQuery(2);
      PostLeagueQuery(3);
      break;
    case 2: GetZelvarLeagueData().SetMatchOpen(ask(services.IsLeagueServerStart)); break;
    case 3: GetZelvarLeagueData().SetRegionMatchOpen(ask(services.IsAreaMatchServerStart)); break;
    default: break;
  }
}

void TKRTGameProcess::RefreshLeague(WParam /*step*/) {
  if (leagueSprite_) leagueSprite_->Update(GetZelvarLeagueData());
}

bool TKRTGameProcess::HandleBusiness(std::string_view name) {
  std::string kind;
  if (!GetBusinessKind(name, kind)) return false;
  // Both match kinds share one handler. Names of fewer than three parts and unknown kinds return
  // false.
  if (kind == "RegionMatch" || kind == "Match") return HandleLeagueBusiness(name);
  if (kind == "Player") return HandlePlayerBusiness(name);
  return false;
}

bool TKRTGameProcess::HandleLeagueBusiness(std::string_view name) {
  // The kind is worked out again because this method receives only the full name.
  std::string kind;
  if (!GetBusinessKind(name, kind)) return false;
  // A league message proves its kind open, whatever the last query said.
  if (kind == "Match") GetZelvarLeagueData().SetMatchOpen(true);
  else if (kind == "RegionMatch") GetZelvarLeagueData().SetRegionMatchOpen(true);
  // Comes after the flag is set, so the sprite draws the kind as open before it handles the
  // message itself.
  RefreshLeague(0);
  MarkLeagueShown();
  // Without a sprite the message is reported as not handled, yet the data and the shown flag have
  // already changed.
  if (!leagueSprite_) return false;
  leagueSprite_->SetVisible(true);
  return leagueSprite_->HandleBusiness(name);
}
