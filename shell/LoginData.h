#pragma once
// The logon of this run, kept for the platform's web services: who logged on, with which
// password (plain, or the stored form a hand-over brought) and which of the two it is.

#include <string>
#include <string_view>

struct TLoginData {
  std::string UserName;
  std::string Password;  // never logged or shown
  bool IsPlain = false;
};

// The one instance of the process.
TLoginData& GetLoginData();
// Replaces the kept logon; the old password's bytes are wiped first.
void SetLoginData(std::string_view userName, std::string_view password, bool isPlain);
void ClearLoginData();
