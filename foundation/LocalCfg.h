#pragma once
// The client's own settings next to the program ("Y_LocalCfg.vol" when it exists, else
// "LocalCfg.vol"; every key in section "general"). Read once, first of all start-up work,
// into LocalCfg, which the rest of the client reads directly; the setters below write
// single keys back, keeping every other line of the file.
//
// A value that is not a number never stops the loading: it gives that key's default and
// one line on the debugger output, so the client always starts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TLocalCfg {
  std::string UserName;
  std::string HostAddress;
  std::string CNHostAddress;
  std::string CNCHostAddress;
  int32_t HostPort = 0;
  std::string BankURL;
  std::string ShopURL;
  std::string RegularURL;
  std::string GuideURL;
  std::string HostSeverURL;
  std::string ScreenWidth;
  std::string ScreenHeight;
  std::string RefreshServerInterval;
  bool IsFullScreen = false;
  bool IsCNCServer = false;
  bool IsFirstRun = false;
  std::string ModelsURL;
  bool PropCityHint = false;
  bool BindEmialHint = false;
  bool IsWriteDebugLog = false;
  bool IsWriteReplayFile = false;
  std::string HomePageURL;
  std::string CACURL;
  std::string ForumURL;
  std::string MatchURL;
  std::string ForgetPassword;
  std::string BindEmailURL;
  std::string VisualizePath;
  int32_t fps = 0;
  std::string ConsortiaURL;
  std::string AreaMatchURL;
  std::string ZelvarLeagueURL;
  std::string LastLoginServerName;
  std::string LastLoginServerUserName;
  int32_t LastLoginServerDelayTime = 0;
  std::string LastLeaveServerDateTime;  // "yyyy-mm-dd hh:mm:ss"
  std::string LoginWebURL;
  std::string AutoLoginWebURL;
  std::string TouSuZiXunWebURL;
  std::string VemmoWebURL;
  std::string VemmoPlayURL;
  std::string VemmoGameDataURL;
  std::string VemmoShortcutShareURL;
  std::string VemmoGetShareIDURL;
  std::string CertificateKeyURL;
  std::string CertificateURL;
  std::string CheckCertificateURL;
  std::string MatchApiUrl;
  std::string AreaMatchApiUrl;
  std::string Propaqator_Id;  // from "Y_PropaqatorCfg.vol"
  bool IsOnlyOne = false;
  std::string ScreenType;
  std::string RNHostAddress;
  int32_t RNHostPort = 0;
  std::string GameRoomAdURL;
  std::string SsoJumpURL;
  std::array<int32_t, 8> Bet{};  // Bet1 to Bet8
};

// Start values (empty texts, 0, false) until LoadLocalCfg has run.
extern TLocalCfg LocalCfg;

// Unit start-up: chooses the file, keeps it open and reads every key.
void LoadLocalCfg();
// Unit shut-down: lets the file go and clears the values.
void CloseLocalCfg();

// Each setter stores its value; a failure to write the file is logged and swallowed.
void SetUserName(std::string_view name);                // writes only when it changed
void SetLastLoginServer(std::string_view serverName);   // name and user, each when changed
void SaveLeaveServerTime();                             // now, and the delay beside it
bool GetVoiceIsClose();                                 // read from the file now
void SetVoiceIsClose(uint8_t value);
void SetPropCityHint(uint8_t value);
void SetScreenType(std::string_view name);              // always writes
