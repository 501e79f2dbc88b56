/*
 * Keeps one logon record for the whole process and wipes the old password whenever the record is
 * replaced or cleared.
 */
#include "shell/LoginData.h"

#include "model/UserLogonData.h"
#include "platform/Secrets.h"

TLoginData& GetLoginData() {
  static TLoginData data;
  return data;
}

void SetLoginData(std::string_view userName, std::string_view password, bool isPlain) {
  TLoginData& data = GetLoginData();
  // Must precede the assignment, which may free the old buffer with its bytes still in it.
  WipeSecret(data.Password);
  data.UserName = userName;
  data.Password = password;
  data.IsPlain = isPlain;
}

void ClearLoginData() {
  TLoginData& data = GetLoginData();
  WipeSecret(data.Password);
  data.UserName.clear();
  data.IsPlain = false;
}
