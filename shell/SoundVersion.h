#pragma once
// The sound-pack update check after each login: when the platform announces a newer sound
// pack than the installed one, the platform's loader program is started to fetch it and
// the download is marked as running. The client itself downloads nothing.

#include <string>

// Compares "SoundVersion" of the program folder's "SoundLoaderCfg.vol" (section "General")
// with that of the platform folder's "Y_Models.vol" (section "KRT") and starts the loader
// for a newer one, unless a download is marked as running.
void CheckSoundVersion();

// Starts the platform folder's "Y_Loader.exe" with Sound, KRT, "KRT\SoundLoaderCfg.vol" and
// the wanted version as separate arguments. The start takes no time worth a thread.
class TDownLoadSoundThread {
 public:
  explicit TDownLoadSoundThread(double version) : version_(version) {}
  // True when the loader really started.
  bool Execute();

 private:
  double version_;
};

// A version as the loader reads it: the shortest decimal text of the number.
std::string SoundVersionText(double version);
