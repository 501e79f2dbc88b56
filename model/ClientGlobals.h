#pragma once
// Client-wide state: the main window's caption with the player counts that the platform's
// running game clients share through the clipboard, the voice region folder of a player,
// avatar records, and the values by which the table and the main form decide whether the
// client re-enters the hall after a game. GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/ReenterState.h"
#include "protocol/ServerRecords.h"

// The shared caption list on the clipboard: lines "name=value" separated by CR LF; line 0
// is this name with the tick at which the list was started, then one line per game title
// with its count, this client's first.
inline constexpr std::string_view kCaptionListName = "PXN_Clipbrd";
inline constexpr std::string_view kCaptionGameTitle = "Korvath";
// A list older than this (in ms, from its start) is dropped and started again.
inline constexpr int64_t kCaptionListLifetime = 600000;

// Puts this game's count into the shared caption list and returns the caption:
// "Korvath <Tarvo(" sum ")--" then name "(" value ")" for every game, then ">".
// A count in the list that is not a decimal number throws EConvertError.
void BuildInstanceCaption(int32_t count, std::string& caption);
// The same at a given millisecond tick.
void BuildInstanceCaption(int32_t count, std::string& caption, uint32_t nowTick);

// The voice folder ("21\", "00\" or empty) for a player's region code. A code that is not a
// single plain name never becomes part of a path: it counts as no code (and is logged).
void RegionSoundFolder(std::string_view regionCode, std::string& folder);

void ClearVisualize(TVisualizeInfo& info);
bool SameVisualize(const TVisualizeInfo& a, const TVisualizeInfo& b);

// The record kept for re-entry; nothing stores into it, so it is always the empty record.
void GetSavedMainServerData(TtagMainServerData& data);
