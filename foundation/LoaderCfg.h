#pragma once
// The INI files the client shares with the loader program that installs and updates it
// and its sound packs; every key is in section "General". Which file to use is the
// caller's.

#include <filesystem>
#include <string_view>

// Each writes its one key through a profile INI file; false (and one line on the debugger
// output) when the file cannot be written.
bool WriteIsDownLoading(const std::filesystem::path& fileName, std::string_view value);
bool WriteProgramUpdateSign(const std::filesystem::path& fileName, std::string_view value);

// True when IsDownLoading reads "1"; false when the file or the key is missing or the file
// cannot be read.
bool ReadIsDownLoading(const std::filesystem::path& fileName);
