#pragma once
// A table listener that writes down every user action of the table screen.

#include <string>
#include <vector>

#include "model/InRoomType.h"

// Every user action as one line; the generic lock as a count.
class RecordingListener final : public IPaiRoomListener {
 public:
  void QijuStart(const std::string& room, int32_t seat) override { add("QijuStart " + room + " " + std::to_string(seat)); }
  void SendChat(const std::string& name, const std::string& target, const std::string& text) override {
    add("SendChat " + name + " " + target + " " + text);
  }
  void SendChannelChat(const std::string&, const std::string&, uint8_t) override { add("SendChannelChat"); }
  void QijuPlayerOut(const std::string& room, const std::string& name, int32_t seat) override {
    add("QijuPlayerOut " + room + " " + name + " " + std::to_string(seat));
  }
  void AddFriend(const std::string& name) override { add("AddFriend " + name); }
  void DeleteFriend(const std::string&) override {}
  void AddBadMan(const std::string& name) override { add("AddBadMan " + name); }
  void DeleteBadMan(const std::string&) override {}
  void ChooseSeat(const std::string&, int32_t, int32_t) override {}
  void GenericLock() override { ++locks; }
  void GenericUnlock() override { --locks; }
  void HoldMessages() override {}
  void ReleaseMessages() override {}
  void UpdatePlayerMoney(const std::string&) override {}
  void UpdatePlayerGrade(const std::string&) override {}
  void JiaoFenSelect(const std::string&, int32_t, int32_t) override {}
  void BasePai(const std::string&, int32_t, const TCardNoArray&) override {}
  void JiaoZhuSelect(const std::string&, int32_t, uint8_t) override {}
  // The cards follow the trick number.
  void DaPai(const std::string& room, int32_t seat, int32_t trick, const TCardNoArray& cards) override {
    std::string line = "DaPai " + room + " " + std::to_string(seat) + " " + std::to_string(trick);
    for (TCardNo card : cards) line += " " + std::to_string(card);
    add(line);
  }
  void GiveUp(const std::string& room, int32_t seat) override { add("GiveUp " + room + " " + std::to_string(seat)); }
  void SvrReplace(const std::string&, int32_t, uint8_t) override {}
  void ConsortiaLeaguer(const std::string&, const std::string&) override {}
  void ConsortiaReplyInvite(const std::string&, const std::string&, const std::string&, bool) override {}
  void SecondLock() override {}
  void SecondUnlock() override {}
  void HoldGameMessages() override {}
  void ReleaseGameMessages() override {}

  int locks = 0;
  std::vector<std::string> actions;

 private:
  void add(std::string line) { actions.push_back(std::move(line)); }
};
