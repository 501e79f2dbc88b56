/*
 * Checks what the server records hold when nothing has been filled in, and that copying them
 * duplicates nested strings and lists as well. SampleUser supplies one filled record, which the
 * copy test compares, alters in copy and then places inside the larger main-server record.
 */
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "protocol/ServerRecords.h"
#include "tests/support/ServerRecordsCompare.h"

namespace {

static_assert(std::is_same_v<decltype(TtagUser::Money), int64_t>, "money is 64-bit");

TtagUser SampleUser() {
  TtagUser user;
  user.Name = "\xD5\xC5\xC8\xFD";  // a GBK name
  user.Sex = kSexMan;
  // The lowest 64-bit value has only its top bit set, so a copy squeezed through 32 bits would
  // come out as 0 and fail the comparison.
  user.Money = std::numeric_limits<int64_t>::min();
  user.Visualize = {1, 2, 3, 4, 5};
  user.Grade = {120, 400, 7, {3, 5}};
  user.RegionFolder = "21\\";
  user.RegionText = "north";
  user.Consortia = {"guild", 3, -1, true, true, 9};
  user.IsAssociator = true;
  user.ExtraText = "x";
  user.ExtraValue = 4;
  user.BindText = "mail";
  return user;
}

TEST(ServerRecords, ClearedRecordsHoldNoData) {
  const TtagUser user;
  EXPECT_TRUE(user.Name.empty());
  EXPECT_EQ(user.Sex, 0);
  EXPECT_EQ(user.Money, 0);
  EXPECT_EQ(user.Visualize, TVisualizeInfo{});
  EXPECT_EQ(user.Grade.ExperienceMax, 0);
  EXPECT_TRUE(user.Grade.Diamonds.empty());
  EXPECT_TRUE(user.RegionFolder.empty());
  EXPECT_FALSE(user.Consortia.HasConsortia);
  EXPECT_FALSE(user.IsAssociator);

  const TtagRoom room;
  EXPECT_EQ(room.LocalValue, 0);
  EXPECT_FALSE(room.IsPlaying);

  const TServerInfo server;
  EXPECT_EQ(server.Socks.UseProxy, 0);  // no proxy until the document fills one in
  EXPECT_EQ(server.MinBetMultiple, 0);
}

TEST(ServerRecords, CopiesAreWholeAndIndependent) {
  const TtagUser source = SampleUser();
  TtagUser copy = source;
  EXPECT_EQ(copy, source);
  // One edit goes into a nested list and one into a nested string; storage shared between the
  // records would show the change in source too.
  copy.Grade.Diamonds.push_back(8);
  copy.Consortia.Name = "other";
  EXPECT_EQ(source.Grade.Diamonds, (TDiamondType{3, 5}));
  EXPECT_EQ(source.Consortia.Name, "guild");
  EXPECT_NE(copy, source);

  TtagMainServerData data;
  data.OwnUser = source;
  data.Servers.push_back({});
  data.Servers[0].Socks.Password = "secret";
  data.Friends = {"a", "b"};
  TtagMainServerData handedOn = data;
  EXPECT_TRUE(SameMainServerData(handedOn, data));
  handedOn.Servers[0].Socks.Password.clear();
  handedOn.Friends.pop_back();
  EXPECT_EQ(data.Servers[0].Socks.Password, "secret");
  EXPECT_EQ(data.Friends.size(), 2u);
  // Two fields differ by now, so this proves that the comparison notices at least one of them, not
  // which.
  EXPECT_FALSE(SameMainServerData(handedOn, data));
}

}  // namespace
