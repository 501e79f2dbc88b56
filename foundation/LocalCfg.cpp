/*
 * Loads the client's local settings into the global LocalCfg and writes single changes back.
 * LoadLocalCfg picks the file, keeps it open for later use through file() and fills LocalCfg from
 * one snapshot. After that, setters change LocalCfg and pass the key to write, while the voice
 * flag lives in the file alone. CloseLocalCfg ends this: later setters still change memory but
 * store nothing.
 */
#include "foundation/LocalCfg.h"

#include <charconv>
#include <exception>
#include <memory>

#include "foundation/IniFile.h"
#include "foundation/ProfileIniFile.h"
#include "platform/DebugOutput.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"

TLocalCfg LocalCfg;

namespace {

constexpr std::string_view kSection = "general";

// Null before LoadLocalCfg and after CloseLocalCfg, so users of it test it first.
std::unique_ptr<TProfileIniFile>& file() {
  static std::unique_ptr<TProfileIniFile> f;
  return f;
}

std::string decimal(int32_t value) {
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A failed write is logged and goes no further; the caller's change in LocalCfg then lasts for
// this run only.
void write(std::string_view key, std::string_view value) {
  if (!file()) return;
  try {
    file()->WriteString(kSection, key, value);
  } catch (const std::exception& e) {
    DebugOutput(std::string("LocalCfg: ") + e.what());
  }
}

// The readers of the key table's types.
class Reader {
 public:
  // Keeps a reference, so the INI object must outlive the reader.
  explicit Reader(TCustomIniFile& ini) : ini_(ini) {}
  std::string text(std::string_view key, std::string_view def = "") { return ini_.ReadString(kSection, key, def); }
  int32_t integer(std::string_view key, int32_t def) { return ini_.ReadInteger(kSection, key, def); }
  bool flag(std::string_view key, bool def) { return ini_.ReadBool(kSection, key, def); }
  // True exactly when the text is "1".
  bool flag1(std::string_view key, std::string_view def) { return text(key, def) == "1"; }

 private:
  TCustomIniFile& ini_;
};

// Fills c key by key. Nothing is caught here, so an exception from a reader leaves LoadLocalCfg
// with the fields so far set and the rest at their defaults.
void readAll(TCustomIniFile& ini, TLocalCfg& c) {
  Reader r(ini);
  c.UserName = r.text("UserName");
  c.HostAddress = r.text("HostAddress");
  c.CNHostAddress = r.text("CNHostAddress");
  c.CNCHostAddress = r.text("CNCHostAddress");
  c.HostPort = r.integer("HostPort", 3000);
  c.BankURL = r.text("BankURL");
  c.ShopURL = r.text("ShopURL");
  c.RegularURL = r.text("RegularURL");
  c.GuideURL = r.text("GuideURL");
  c.HostSeverURL = r.text("HostSeverURL");
  // Kept as text; LoadGamePublic converts the two screen sizes later and logs one that is not a
  // number.
  c.ScreenWidth = r.text("ScreenWidth", "0");
  c.ScreenHeight = r.text("ScreenHeight", "0");
  c.RefreshServerInterval = r.text("RefreshServerInterval", "0");
  c.IsFullScreen = r.flag("IsFullScreen", false);
  c.IsCNCServer = r.flag("IsCNCServer", false);
  c.IsFirstRun = r.flag("IsFirstRun", true);
  c.ModelsURL = r.text("ModelsURL");
  // These two hints accept only "1", so a stored "2" is false here but would be true through flag.
  // A missing key counts as "1".
  c.PropCityHint = r.flag1("PropCityHint", "1");
  c.BindEmialHint = r.flag1("BindEmialHint", "1");
  c.IsWriteDebugLog = r.flag("IsWriteDebugLog", false);
  c.IsWriteReplayFile = r.flag("IsWriteReplayFile", false);
  // Must be read before the five addresses below, which take it as their default. The default
  // applies to a missing key; one stored empty stays empty.
  c.HomePageURL = r.text("HomePageURL");
  c.CACURL = r.text("CACURL", c.HomePageURL);
  c.ForumURL = r.text("ForumURL", c.HomePageURL);
  c.MatchURL = r.text("MatchURL", c.HomePageURL);
  c.ForgetPassword = r.text("ForgetPassword", c.HomePageURL);
  c.BindEmailURL = r.text("BindEmailURL", c.HomePageURL);
  c.VisualizePath = r.text("VisualizePath");
  c.fps = r.integer("fps", 60);
  c.ConsortiaURL = r.text("ConsortiaURL");
  c.AreaMatchURL = r.text("AreaMatchURL");
  c.ZelvarLeagueURL = r.text("ZelvarLeagueURL");
  c.LastLoginServerName = r.text("LastLoginServerName");
  c.LastLoginServerUserName = r.text("LastLoginServerUserName");
  c.LastLoginServerDelayTime = r.integer("LastLoginServerDelayTime", 300);
  c.LastLeaveServerDateTime = r.text("LastLeaveServerDateTime");
  // Without a stored time the current one is used. It is set in memory only; SaveLeaveServerTime
  // writes the key.
  if (TrimIni(c.LastLeaveServerDateTime).empty()) c.LastLeaveServerDateTime = FormatLocalDateTime(CurrentLocalTime());
  c.LoginWebURL = r.text("LoginWebURL");
  c.AutoLoginWebURL = r.text("AutoLoginWebURL");
  c.TouSuZiXunWebURL = r.text("TouSuZiXunWebURL");
  c.VemmoWebURL = r.text("VemmoWebURL");
  c.VemmoPlayURL = r.text("VemmoPlayURL");
  c.VemmoGameDataURL = r.text("VemmoGameDataURL");
  c.VemmoShortcutShareURL = r.text("VemmoShortcutShareURL");
  c.VemmoGetShareIDURL = r.text("VemmoGetShareIDURL");
  c.CertificateKeyURL = r.text("CertificateKeyURL");
  c.CertificateURL = r.text("CertificateURL");
  c.CheckCertificateURL = r.text("CheckCertificateURL");
  c.MatchApiUrl = r.text("MatchApiUrl");
  c.AreaMatchApiUrl = r.text("AreaMatchApiUrl");

  // This one value comes from a separate file. If that file does not exist, the field keeps the
  // default from the reset in LoadLocalCfg.
  std::filesystem::path propagator = ClientPath("Y_PropaqatorCfg.vol");
  std::error_code ec;
  if (std::filesystem::exists(propagator, ec)) {
    TProfileIniFile extra(propagator);
    c.Propaqator_Id = extra.ReadString(kSection, "Propaqator_Id", "");
  }

  c.IsOnlyOne = r.flag("IsOnlyOne", true);
  c.ScreenType = r.text("ScreenType");
  c.RNHostAddress = r.text("RNHostAddress");
  c.RNHostPort = r.integer("RNHostPort", 3000);
  c.GameRoomAdURL = r.text("GameRoomAdURL");
  c.SsoJumpURL = r.text("SsoJumpURL");
  // Key names count from 1 and the array from 0, so Bet[0] is read from "Bet1".
  for (size_t i = 0; i < c.Bet.size(); ++i) c.Bet[i] = r.integer("Bet" + std::to_string(i + 1), 0);
}

}  // namespace

void LoadLocalCfg() {
  // The choice between the "Y_" file and the plain one is made once here, so later writes go to
  // the file that was loaded.
  file() = std::make_unique<TProfileIniFile>(SettingsFilePath("LocalCfg.vol"));
  // Starting from a fresh value keeps a second load from mixing in settings of the first.
  LocalCfg = TLocalCfg{};
  // About sixty keys: the file is read once for all of them.
  TProfileIniSnapshot snapshot(file()->FileName());
  readAll(snapshot, LocalCfg);
}

void CloseLocalCfg() {
  file().reset();
  LocalCfg = TLocalCfg{};
}

void SetUserName(std::string_view name) {
  // An unchanged name costs no file write.
  if (name == LocalCfg.UserName) return;
  LocalCfg.UserName = std::string(name);
  write("UserName", name);
}

// Name and user are compared separately, so only what changed is written. The user is taken from
// LocalCfg.UserName, so SetUserName has to come first for a new user to be recorded.
void SetLastLoginServer(std::string_view serverName) {
  if (serverName != LocalCfg.LastLoginServerName) {
    LocalCfg.LastLoginServerName = std::string(serverName);
    write("LastLoginServerName", serverName);
  }
  if (LocalCfg.LastLoginServerUserName != LocalCfg.UserName) {
    LocalCfg.LastLoginServerUserName = LocalCfg.UserName;
    write("LastLoginServerUserName", LocalCfg.UserName);
  }
}

void SaveLeaveServerTime() {
  std::string now = FormatLocalDateTime(CurrentLocalTime());
  // When the formatted time is the same as the stored one, the delay time below is not written
  // either.
  if (now == LocalCfg.LastLeaveServerDateTime) return;
  LocalCfg.LastLeaveServerDateTime = now;
  write("LastLeaveServerDateTime", now);
  write("LastLoginServerDelayTime", decimal(LocalCfg.LastLoginServerDelayTime));
}

// Asks the file on each call instead of LocalCfg, so a value just written is seen at once. Without
// an open file the answer is false.
bool GetVoiceIsClose() { return file() && file()->ReadBool(kSection, "VoiceIsClose", false); }

// The number is stored as given; on reading, anything but 0 counts as closed.
void SetVoiceIsClose(uint8_t value) { write("VoiceIsClose", decimal(value)); }

void SetPropCityHint(uint8_t value) {
  // Stored as well as written: the server list reads the stored value for the rest of the run.
  LocalCfg.PropCityHint = value == 1;
  write("PropCityHint", decimal(value));
}

// Writes even when the name is unchanged, unlike SetUserName.
void SetScreenType(std::string_view name) {
  LocalCfg.ScreenType = std::string(name);
  write("ScreenType", name);
}
