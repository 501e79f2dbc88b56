#pragma once
// Pictures of what the tests drew, for people to look at: each saved as "<folder>/<name>.png",
// the folder made first.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "graphics/Y_Types.h"

class VSpriteEngine;

// The pixels; the path.
std::filesystem::path SaveScreenPicture(const std::filesystem::path& folder, std::string_view name,
                                        const TPixelsBuf& pixels);
// The engine's whole tree painted onto a width x height surface cleared to floor; the path.
std::filesystem::path SaveEnginePicture(const std::filesystem::path& folder, std::string_view name,
                                        VSpriteEngine& engine, int32_t width, int32_t height, TARGBColor32 floor);
