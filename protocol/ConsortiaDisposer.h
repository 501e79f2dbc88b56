#pragma once
// Guild invitations and the guild match while a table is open: the table shares the hall
// link, and these messages reach the table document through IConsortiaDisposerDoc. All of
// them wait while a table step holds the dispatcher's second lock.

#include <cstdint>
#include <string_view>

#include "protocol/ClientCommandBase.h"
#include "protocol/DisposerBase.h"

class IConsortiaDisposerDoc {
 public:
  virtual void ConsortiaInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                               std::string_view text3) = 0;
  virtual void ConsortiaAutoReplyInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                                        int32_t value) = 0;
  virtual void MatchInfo(std::string_view text, int32_t value1, int32_t value2, int32_t value3, int32_t value4) = 0;
  virtual void MatchStart(std::string_view text) = 0;
  virtual void MatchEvolve(std::string_view text) = 0;
  virtual void MatchComplete(std::string_view text0, std::string_view text2, int64_t seconds) = 0;
  virtual void MatchEnd(std::string_view text) = 0;
  virtual void MatchCountDown(int64_t seconds) = 0;
  virtual void GainPoint(int32_t points) = 0;
  virtual void MatchTag(const TArrayMatchTag& tags) = 0;
  virtual void MatchCupTag(const TArrayMatchCupTag& tags) = 0;
  virtual void Repute(int32_t repute) = 0;
  virtual void MatchScoreTable(const TArrayConsortiaMatchScore& scores) = 0;

 protected:
  ~IConsortiaDisposerDoc() = default;
};

// One entry per pair of fields; a trailing single field is ignored.
TArrayMatchTag ParseMatchTags(const TMsgFields& fields);
// One entry per three fields (text, text, integer); a trailing incomplete group is ignored.
TArrayMatchCupTag ParseMatchCupTags(const TMsgFields& fields);
// "name,score,rank": split at the first two commas, the rest is the rank; a missing or
// non-numeric number throws EConvertError.
TConsortiaMatchScore ParseMatchScore(std::string_view field);

class TConsortiaDisposer : public TDisposerBase {
 public:
  // Made through CreateDisposer; doc is borrowed and must outlive the disposer. Without a
  // document every message is consumed and nothing happens.
  TConsortiaDisposer(IMsgRegister& dispatcher, IConsortiaDisposerDoc* doc) : TDisposerBase(dispatcher), doc_(doc) {}

 protected:
  void RegisterHandlers() override;

 private:
  IConsortiaDisposerDoc* doc_;
};

// The two guild answers a table can give, byte for byte what the hall's builder sends.
class TConsortiaCommand : public TClientCommandBase {
 public:
  void SendLeaguer(std::string_view text1, std::string_view text2);
  void SendReplyInvite(std::string_view text1, std::string_view text2, std::string_view text3, bool accept);
};
