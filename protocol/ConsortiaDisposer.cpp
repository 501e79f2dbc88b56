/*
 * Reads guild invitation and guild match messages and passes their values to the table document.
 * RegisterHandlers ties each message name to a small function; the parsers above it turn repeated
 * fields into lists. A field that is missing or not a number throws before the document is called,
 * so the document never gets half a message. The command class at the end sends the answers
 * through the hall's own functions.
 */
#include "protocol/ConsortiaDisposer.h"

#include "protocol/HallCommand.h"

TArrayMatchTag ParseMatchTags(const TMsgFields& fields) {
  TArrayMatchTag tags;
  tags.reserve(fields.size() / 2);
  // Adding to i avoids subtracting from an unsigned size, which would wrap for an empty message.
  // Five fields give two tags.
  for (size_t i = 0; i + 2 <= fields.size(); i += 2) tags.push_back({fields[i], fields[i + 1]});
  return tags;
}

TArrayMatchCupTag ParseMatchCupTags(const TMsgFields& fields) {
  TArrayMatchCupTag tags;
  tags.reserve(fields.size() / 3);
  // A third field that is not a number throws and discards the whole list, entries already parsed
  // included.
  for (size_t i = 0; i + 3 <= fields.size(); i += 3) tags.push_back({fields[i], fields[i + 1], TextToInt32(fields[i + 2])});
  return tags;
}

TConsortiaMatchScore ParseMatchScore(std::string_view field) {
  size_t first = field.find(',');
  // For "A,10,3" rest is "10,3", giving score 10 and rank 3. Without a comma rest is empty and the
  // score conversion throws.
  std::string_view rest = first == std::string_view::npos ? std::string_view() : field.substr(first + 1);
  size_t second = rest.find(',');
  TConsortiaMatchScore score;
  score.Name = field.substr(0, first);
  score.Score = TextToInt32(rest.substr(0, second));
  // "A,10" leaves the rank empty and throws; "A,10,3,4" throws as well, because the rank is then
  // "3,4".
  score.Rank = TextToInt32(second == std::string_view::npos ? std::string_view() : rest.substr(second + 1));
  return score;
}

void TConsortiaDisposer::RegisterHandlers() {
  // Each handler reads all it needs before it calls the document.
  auto on = [this](std::string_view name, auto&& handle) {
    // The document is tested before any field is read, so without one even a malformed message
    // passes without an exception. The handler is copied into the routine because it outlives this
    // call.
    RegisterSecondLock(name, [this, handle](const TMsgFields& f, uint32_t) {
      if (doc_) handle(*doc_, f);
    });
  };
  on("[s_Consortia_AutoReplyInvite]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    // Separate statements fix the order of the reads, which C++ leaves open for call arguments; a
    // short message therefore reports its lowest missing index.
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    const std::string& text2 = FieldAt(f, 2);
    doc.ConsortiaAutoReplyInvite(text0, text1, text2, FieldToInt32(f, 3));
  });
  on("[s_Consortia_Invite]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    const std::string& text2 = FieldAt(f, 2);
    doc.ConsortiaInvite(text0, text1, text2, FieldAt(f, 3));
  });
  on("[sg_Consortia_MatchInfo]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    const std::string& text = FieldAt(f, 0);
    int32_t value1 = FieldToInt32(f, 1);
    int32_t value2 = FieldToInt32(f, 2);
    // Only four fields are read; the fifth argument is a constant 0 here.
    doc.MatchInfo(text, value1, value2, FieldToInt32(f, 3), 0);
  });
  on("[sg_Consortia_MatchStart]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) { doc.MatchStart(FieldAt(f, 0)); });
  on("[sg_Consortia_MatchEvolve]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    doc.MatchEvolve(FieldAt(f, 0));
  });
  on("[sg_Consortia_MatchComplete]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text2 = FieldAt(f, 2);
    // The document's order differs from the wire's: fields 0 and 2 are the texts, field 1 the
    // seconds.
    doc.MatchComplete(text0, text2, FieldToInt32(f, 1));
  });
  on("[sg_Consortia_MatchEnd]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) { doc.MatchEnd(FieldAt(f, 0)); });
  on("[sg_Consortia_MatchCountDown]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    // The seconds are in field 1; field 0 is not looked at, yet a message with one field throws.
    doc.MatchCountDown(FieldToInt32(f, 1));
  });
  on("[sg_Consortia_GainPoint]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    doc.GainPoint(FieldToInt32(f, 0));
  });
  on("[sg_Consortia_MatchCupTag]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    doc.MatchCupTag(ParseMatchCupTags(f));
  });
  on("[sg_Consortia_MatchTag]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) { doc.MatchTag(ParseMatchTags(f)); });
  on("[sg_Consortia_Repute]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) { doc.Repute(FieldToInt32(f, 0)); });
  on("[sg_Consortia_MatchScoreTable]", [](IConsortiaDisposerDoc& doc, const TMsgFields& f) {
    TArrayConsortiaMatchScore scores;
    scores.reserve(f.size());
    // One bad row throws, so the document gets the complete table or nothing.
    for (const std::string& field : f) scores.push_back(ParseMatchScore(field));
    doc.MatchScoreTable(scores);
  });
}

void TConsortiaCommand::SendLeaguer(std::string_view text1, std::string_view text2) {
  SendConsortiaLeaguer(*this, text1, text2);
}

void TConsortiaCommand::SendReplyInvite(std::string_view text1, std::string_view text2, std::string_view text3,
                                        bool accept) {
  SendConsortiaReplyInvite(*this, text1, text2, text3, accept);
}
