/*
 * Holds the shared logon record and fills it from a hand-over block, wiping the old password
 * before it is replaced.
 */
#include "model/UserLogonData.h"

#include "platform/Secrets.h"

// TicketText stays, but with the number at 0 HasTicket is false all the same.
void TUserLogonData::ClearTicket() {
  TicketNumber = 0;
  TicketValid = false;
}

bool TUserLogonData::HasTicket() const { return !TicketText.empty() && TicketNumber > 0; }

void TUserLogonData::LoadFromBlock(const TLogonHandOverBlock& block) {
  PasswordIsPlain = false;
  UserName = block.UserName;
  WipeSecret(Password);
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

