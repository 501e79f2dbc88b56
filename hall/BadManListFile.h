#pragma once
// The pending blacklist file: per user, the names to be put on that user's blacklist the
// next time the user logs on to a hall. An INI file (GBK) one folder above the program,
// one section per user name, one key per blacklisted name, empty values. Two clients may
// use it at once: every access locks it and a rewrite goes through a temporary file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kBadManListFileName = "..\\tmpBadMan.vol";

class TBadManListFile {
 public:
  // The file's place: "..\tmpBadMan.vol" from the program folder.
  static std::filesystem::path FilePath();

  // The keys of the user's section in file order, each once; empty when the file or the
  // section is missing. A file that cannot be read is logged and reads as empty.
  static void ReadPendingBadMans(std::string_view userName, std::vector<std::string>& names,
                                 const std::filesystem::path& file = FilePath());
  // Erases the user's section; the file goes when no section is left.
  static void ClearPendingBadMans(std::string_view userName, const std::filesystem::path& file = FilePath());
  // Erases only the given names from the user's section, so a name another client added
  // since they were read stays for the next logon; an emptied section goes, and the file
  // with its last section.
  static void ClearPendingBadMans(std::string_view userName, const std::vector<std::string>& names,
                                  const std::filesystem::path& file = FilePath());
};

// The upload at hall logon: every pending name of the user handed to send (in file order),
// then those names cleared from the file.
template <typename Send>
void UploadPendingBadMans(std::string_view userName, Send&& send,
                          const std::filesystem::path& file = TBadManListFile::FilePath()) {
  std::vector<std::string> names;
  TBadManListFile::ReadPendingBadMans(userName, names, file);
  if (names.empty()) return;
  for (const std::string& name : names) send(name);
  TBadManListFile::ClearPendingBadMans(userName, names, file);
}
