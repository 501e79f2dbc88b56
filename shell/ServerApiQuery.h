#pragma once
// The platform's server API, asked with the single sign-on's token whether the league's
// challenge match and the area match are running. Both run on the GUI thread, bounded by
// the web-service time-outs; a failed request counts as "not running".

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/KRTGameProcess.h"

// Posts body (GBK JSON text) to address with the token cookie of the sign-on to the setting
// AutoLoginWebURL; json is the answer, or nothing without a token, an address or an answer.
void ServerApiPost(std::string_view address, std::string_view body, std::optional<nlohmann::json>& json);

// "is-server-start" at MatchApiUrl: "result", read as text, is "true" in any case.
bool IsLeagueServerStart();
// "server-info" at AreaMatchApiUrl: "result/is-server-start" the same way.
bool IsAreaMatchServerStart();

// The league query of the scene controllers over these and EnsureSsoSignOn (AutoLoginWebURL).
TLeagueQueryServices WebLeagueQueryServices();
