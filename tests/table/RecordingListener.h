/*
 * Stands where the document would, on the receiving side of the table screen. A test works the
 * screen and then compares actions, which holds the recorded calls in order, and reads the two
 * lock counters. Several methods have empty bodies and leave no trace, so an empty actions list
 * does not prove that nothing was called.
 */
#pragma once
// A table listener that writes down every user action of the table screen.

#include <string>
#include <vector>

#include "model/InRoomType.h"

// Every user action as one line; the generic lock as a count.
class RecordingListener final : public IPaiRoomListener {
 public:
  void QijuStart(const std::string& room, int32_t seat) override { add("QijuStart " + room + " " + std::to_string(seat)); }
  // Blanks part the fields, so an empty target shows as two blanks in a row.
  void SendChat(const std::string& name, const std::string& target, const std::string& text) override {
    add("SendChat " + name + " " + target + " " + text);
  }
  // Only the fact of the call is kept, not its text or channel.
  void SendChannelChat(const std::string&, const std::string&, uint8_t) override { add("SendChannelChat"); }
  void QijuPlayerOut(const std::string& room, const std::string& name, int32_t seat) override {
    add("QijuPlayerOut " + room + " " + name + " " + std::to_string(seat));
  }
  void AddFriend(const std::string& name) override { add("AddFriend " + name); }
  void DeleteFriend(const std::string&) override {}
  void AddBadMan(const std::string& name) override { add("AddBadMan " + name); }
  void DeleteBadMan(const std::string&) override {}
  void ChooseSeat(const std::string&, int32_t, int32_t) override {}
  // Counts up and down instead of writing lines: 0 means that locks and unlocks balance, 2 that
  // two are still held, and a negative number that more were released than taken.
  void GenericLock() override { ++locks; }
  void GenericUnlock() override { --locks; }
  void HoldMessages() override {}
  void ReleaseMessages() override {}
  void UpdatePlayerMoney(const std::string&) override {}
  void UpdatePlayerGrade(const std::string&) override {}
  // Bids, buried cards and trump calls are not recorded, so a test cannot check them through this
  // listener.
  void JiaoFenSelect(const std::string&, int32_t, int32_t) override {}
  void BasePai(const std::string&, int32_t, const TCardNoArray&) override {}
  void JiaoZhuSelect(const std::string&, int32_t, uint8_t) override {}
  // The cards follow the trick number.
  void DaPai(const std::string& room, int32_t seat, int32_t trick, const TCardNoArray& cards) override {
    // Room T1, seat 0, trick 2 with the cards 5 and 18 gives "DaPai T1 0 2 5 18". Without cards
    // the line ends after the trick number.
    std::string line = "DaPai " + room + " " + std::to_string(seat) + " " + std::to_string(trick);
    for (TCardNo card : cards) line += " " + std::to_string(card);
    add(line);
  }
  void GiveUp(const std::string& room, int32_t seat) override { add("GiveUp " + room + " " + std::to_string(seat)); }
  void SvrReplace(const std::string& room, int32_t seat, uint8_t on) override {
    // std::to_string promotes the uint8_t to int, so 1 is written as a digit and not as a control
    // character.
    add("SvrReplace " + room + " " + std::to_string(seat) + " " + std::to_string(on));
  }
  void ConsortiaLeaguer(const std::string& name, const std::string& guild) override {
    add("ConsortiaLeaguer " + name + " " + guild);
  }
  void ConsortiaReplyInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                            bool accepted) override {
    add("ConsortiaReplyInvite " + inviter + " " + guild + " " + target + (accepted ? " yes" : " no"));
  }
  // Has a counter of its own, so a generic lock released through the wrong pair shows in both
  // counts.
  void SecondLock() override { ++secondLocks; }
  void SecondUnlock() override { --secondLocks; }
  void HoldGameMessages() override {}
  void ReleaseGameMessages() override {}

  int locks = 0;
  // The second lock as a count.
  int secondLocks = 0;
  std::vector<std::string> actions;

 private:
  void add(std::string line) { actions.push_back(std::move(line)); }
};
