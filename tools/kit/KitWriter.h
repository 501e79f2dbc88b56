#pragma once
// Writes the program folder the manifest describes: the picture package "KRT_Pic.pak"
// (every picture as ".fhe", every sound as WAV), the resource lists, the two cursors, the
// sound settings and "KitManifest.txt" (every name with its loader, for people). Every file
// goes to a temporary name first and is renamed over the old one, so two builds writing the
// kit at once never leave half a file; the package comes last.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/kit/KitArt.h"
#include "tools/kit/KitManifest.h"
#include "tools/writers/PackageWriter.h"

inline constexpr const char* kKitPackageName = "KRT_Pic.pak";

// The picture of an entry, drawn (Cols x Rows cells for a clip).
TKitPicture DrawKitPicture(const TKitPictureEntry& entry);

// Avatar layer number (1 up) of kind (0 back hair, 1 body, 2 head, 3 front hair, 4
// decoration): each kind draws its own part of one 120 x 155 figure, so the stacking shows.
TKitPicture DrawKitAvatarLayer(int32_t kind, int32_t number);

// A picture as PNG bytes.
std::string KitPng(const TKitPicture& picture);

// The client name of the file an entry's list names, relative to the list's folder
// ("Prior.png"): the entry's name made safe for a file name, and unique without regard to
// ASCII case among the files of its folder (two names differing in case only, such as two
// clips of a list, get two files). One per entry of the manifest, in its order.
std::vector<std::string> KitPictureFileNames(const TKitManifest& manifest);

// The text of one resource list (GBK, declared so).
std::string KitListText(const TKitManifest& manifest, const TKitListEntry& list,
                        const std::vector<std::string>& fileNames);

// Every package entry: pictures under their stored names (".fhe"), sounds as WAV.
std::vector<TPackageEntry> KitPackageEntries(const TKitManifest& manifest);

// folder's client name of a file ("pic\\hand.cur") as a path below folder.
std::filesystem::path KitPath(const std::filesystem::path& folder, const std::string& clientName);

// Writes bytes through a temporary file in the same folder and a rename; creates folders.
// Throws std::runtime_error naming the file when it cannot.
void WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes);

// The whole folder; returns the client names written, the package last.
std::vector<std::string> WriteKit(const std::filesystem::path& folder);
