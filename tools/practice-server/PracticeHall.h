#pragma once
// The practice hall a client enters when no script is given: its start (the users present,
// with avatars from the kit's layers, the tables, the user's friends online, a chat line
// from a sender the user has blacklisted, then "[sh_Init_Finish]"), and the answers to what
// the hall screen sends: the delay probe, table pages, the queue, friend and blacklist
// changes, chat and guild lines (echoed) and the join of a table, which comes with the
// practice table's seating (PracticeTable.h) in the same burst; the own start gets the
// starts that follow it, and the table's return button clears the own seat again.
// "[ch_Living]" needs no answer.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TPracticeHall;

struct TPracticeMessage {
  std::string Name;
  std::vector<std::string> Fields;
};

// Other users in the practice hall (GBK), besides the own one and the friends.
inline constexpr int32_t kPracticeHallUsers = 12;
// The names the main server gives every user as friends and blacklist (GBK).
std::vector<std::string> PracticeFriendNames();
std::vector<std::string> PracticeBadManNames();

struct TPracticeHallState {
  int32_t Tables = 0;
  int32_t QueueCount = 0;
  int32_t Joins = 0;
  bool PartnerSpoke = false;  // the other player's two chat lines were sent
  // At the table: once the client's table has asked for its desk colour, the own seat is
  // cleared again, which sends the client back to the hall.
  bool TableSendsOut = false;
  std::string TableRoom;  // the last join's table and seat
  std::string TableSeat;
};

// The other player who answers the first chat line of the client (GBK): a friendly line,
// then one full of the markup a hostile player would try.
std::string PracticeChatPartner();

// Everything the hall sends after "[sh_Logon]".
std::vector<TPracticeMessage> PracticeHallStart(std::string_view user, const TPracticeHall& hall,
                                                TPracticeHallState& state);
// The league and guild news after the start: the challenge match's state, two rank-board
// updates in which the user climbs from 5th to 3rd, the match's begin, the user's area-match
// standing, then the guild notice.
std::vector<TPracticeMessage> PracticeHallLeague(std::string_view user);
// The hall's answer to one text of the client (flag, name, fields); empty when it has none.
std::vector<TPracticeMessage> PracticeHallAnswer(std::string_view clientText, std::string_view user,
                                                 TPracticeHallState& state);
