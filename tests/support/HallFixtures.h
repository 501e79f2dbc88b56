#pragma once
// Hall records as a hall's tests and benchmarks fill them: a user, a table, numbered
// tables, and the main server's record for one hall.

#include <cstdint>
#include <string>
#include <vector>

#include "hall/HallDocBase.h"
#include "model/InHallType.h"
#include "protocol/ServerRecords.h"

inline TtagUser HallUser(const std::string& name, int64_t money = 1000) {
  TtagUser user;
  user.Name = name;
  user.Money = money;
  user.Grade.ExperienceMax = 100;
  user.Grade.Experience = 40;
  user.Grade.Grade = 3;
  user.RegionText = "Region";
  return user;
}

inline TtagRoom HallRoom(const std::string& name, int32_t players, bool playing = false) {
  TtagRoom room;
  room.Name = name;
  room.PlayerCount = players;
  room.IsPlaying = playing;
  return room;
}

// The table names 001, 002, ... count.
inline std::vector<TtagRoom> NumberedRooms(int32_t count, int32_t players = 2) {
  std::vector<TtagRoom> rooms;
  for (int32_t i = 1; i <= count; ++i) rooms.push_back(HallRoom(PlaceholderTableName(i), players));
  return rooms;
}

// What the server list hands the hall: the user logged on with a plain password and one
// hall, "hall" on 127.0.0.1:port with tables tables, chosen.
inline TtagMainServerData OneHallServerRecord(const std::string& userName, uint16_t port, int32_t tables) {
  TtagMainServerData d;
  d.UserName = userName;
  d.Password = "secret";
  d.IsPlainPassword = true;
  d.Version = "1.26";
  d.GameCode = "KRT";
  TServerInfo server;
  server.Host = "127.0.0.1";
  server.Port = port;
  server.Name = "hall";
  server.Value = tables;
  d.Servers = {server};
  d.ChosenServerIndex = 0;
  d.OwnUser.Name = userName;
  return d;
}
