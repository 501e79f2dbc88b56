#pragma once
// The client's constants and the loader-settings step of start-up, which runs right after
// the local settings are loaded (LoadLocalCfg).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CursorFile.h"

inline constexpr std::string_view kClientVersion = "1.26";

// The rate every scene controller and message box runs its screen at: 60, or the local
// setting fps when that is above 0, at most 1000.
extern int32_t GameFrameRate;
// The ScreenWidth and ScreenHeight settings as numbers (800 and 600 until start-up, and
// when a setting is not a number); nothing reads them.
extern int32_t GameScreenWidth;
extern int32_t GameScreenHeight;

// The main form while it exists; it sets and clears this itself (the shell's interface).
class IMainFormControl;
extern IMainFormControl* MainFormControl;

// What start-up reads from the loader settings file ("Y_LoaderCfg.vol" when it exists,
// else "LoaderCfg.vol"); kept, not used further.
struct TLoaderCfg {
  std::string ProgramName;
  std::string NewProgramInfoURL;
  std::string ProgramVersion;  // as read, before it is overwritten with the client version
  bool IsAutoUpdate = false;
  std::string ProgramCaption;
  std::string ProgramLogo;
};
extern TLoaderCfg LoaderCfg;

// Start-up: reads the loader settings, writes the client version into them, converts the
// screen size settings and sets the frame rate. Never stops the start: a file that cannot
// be read or written and a value that is not a number are logged and the defaults kept.
void LoadGamePublic();

void GetClientVersion(std::string& text);

// The hand cursor from "pic\hand.cur" in the program folder, else "hand.cur" there;
// nullptr (logged) when neither loads, and the default cursor stays.
std::unique_ptr<ColorCursor> LoadHandCursor();
