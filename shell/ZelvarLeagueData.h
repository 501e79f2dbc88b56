#pragma once
// Which league tabs show: the program-wide flags of the challenge match and the area match.

class TZelvarLeagueData {
 public:
  void SetMatchOpen(bool open) { matchOpen_ = open; }
  void SetRegionMatchOpen(bool open) { regionMatchOpen_ = open; }
  void OpenAll() { matchOpen_ = regionMatchOpen_ = true; }
  void CloseAll() { matchOpen_ = regionMatchOpen_ = false; }
  bool AnyOpen() const { return matchOpen_ || regionMatchOpen_; }
  bool MatchOpen() const { return matchOpen_; }
  bool RegionMatchOpen() const { return regionMatchOpen_; }

 private:
  bool matchOpen_ = true;
  bool regionMatchOpen_ = true;
};

// The one instance of the process, made on first use.
TZelvarLeagueData& GetZelvarLeagueData();
