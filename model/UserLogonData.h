#pragma once
// The logon the launcher handed over (or the one typed in), kept for the whole run.

#include <cstdint>
#include <string>

#include "protocol/ServerRecords.h"

// What the hand-over block carries (its byte layout is UnitPassword's).
struct TLogonHandOverBlock {
  std::string UserName;
  std::string Password;  // stored form
  int32_t Taken = 0;
  std::string NameCheck;
  TAutoTransferServerInfo MainServer;
  std::string TicketText;
  int32_t TicketNumber = 0;
};

struct TUserLogonData {
  bool StartedByLauncher = false;  // at least two parameters and the first not empty
  std::string LauncherPath;        // parameter 1
  std::string UserName;
  // As typed (plain) or as handed over (the stored form). Never logged or shown.
  std::string Password;
  bool PasswordIsPlain = true;
  TAutoTransferServerInfo MainServer;
  int32_t TicketNumber = 0;
  // When set, the ticket goes into the next hand-over block.
  bool HandTicketOn = false;
  bool TicketValid = false;
  std::string TicketText;

  void ClearTicket();
  bool HasTicket() const;
  // Takes user, password (stored form), main-server entry and ticket from a read block.
  void LoadFromBlock(const TLogonHandOverBlock& block);
};

// The one instance, created on first use.
TUserLogonData& GetUserLogonData();
