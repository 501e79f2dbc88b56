/*
 * Compares server records by value in three layers: the main-server data check uses the server
 * check, which uses the proxy check. A field added to one of these records needs a term here too,
 * or tests will not notice when it differs.
 */
#pragma once
// Field-by-field equality of the server records that hold a proxy entry, which has no
// comparison of its own.

#include "protocol/ServerRecords.h"

inline bool SameSocks(const TSocksInfo& a, const TSocksInfo& b) {
  return a.UseProxy == b.UseProxy && a.Host == b.Host && a.Port == b.Port && a.Version == b.Version &&
         a.Authenticate == b.Authenticate && a.User == b.User && a.Password == b.Password;
}

inline bool SameServer(const TServerInfo& a, const TServerInfo& b) {
  return a.Host == b.Host && a.Port == b.Port && SameSocks(a.Socks, b.Socks) && a.Name == b.Name &&
         a.OnlineCount == b.OnlineCount && a.Capacity == b.Capacity && a.Value == b.Value &&
         a.BetNumber == b.BetNumber && a.MinBetMultiple == b.MinBetMultiple;
}

inline bool SameMainServerData(const TtagMainServerData& a, const TtagMainServerData& b) {
  // Equal sizes let the loop index both lists with i. Order counts: the same servers in another
  // order are unequal.
  if (a.Servers.size() != b.Servers.size()) return false;
  for (size_t i = 0; i < a.Servers.size(); ++i) {
    if (!SameServer(a.Servers[i], b.Servers[i])) return false;
  }
  // MainServer holds a proxy entry and so goes through SameServer; the other fields here have a
  // usable == of their own.
  return a.UserName == b.UserName && a.Password == b.Password && a.IsPlainPassword == b.IsPlainPassword &&
         SameServer(a.MainServer, b.MainServer) && a.Version == b.Version && a.GameCode == b.GameCode &&
         a.OwnUser == b.OwnUser && a.Friends == b.Friends && a.Managers == b.Managers &&
         a.LogonValue1 == b.LogonValue1 && a.LogonValue2 == b.LogonValue2 && a.LogonText == b.LogonText &&
         a.BadMans == b.BadMans && a.RegionCode == b.RegionCode && a.BankMoney == b.BankMoney &&
         a.IsAssociator == b.IsAssociator && a.Consortia == b.Consortia && a.BindValue == b.BindValue &&
         a.ChosenServerIndex == b.ChosenServerIndex;
}
