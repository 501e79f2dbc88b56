#include "model/UserLogonData.h"

#include "model/UnitPassword.h"

void TUserLogonData::ClearTicket() {
  TicketNumber = 0;
  TicketValid = false;
}

bool TUserLogonData::HasTicket() const { return !TicketText.empty() && TicketNumber > 0; }

void TUserLogonData::LoadFromBlock(const TLogonHandOverBlock& block) {
  PasswordIsPlain = false;
  UserName = block.UserName;
  WipeText(Password);
  Password = block.Password;
  MainServer = block.MainServer;
  TicketNumber = block.TicketNumber;
  TicketText = block.TicketText;
  HandTicketOn = false;
  TicketValid = HasTicket();
}

TUserLogonData& GetUserLogonData() {
  static TUserLogonData data;
  return data;
}

void WipeText(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}
