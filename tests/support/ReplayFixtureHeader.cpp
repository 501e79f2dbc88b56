/*
 * Copies the fixture's fields one for one into the unit's record header; the game text is left
 * out, and a header field not assigned here keeps its default-constructed state.
 */
#include "tests/support/ReplayFixtureHeader.h"

TReplayRecordHeader ReplayFixtureRecordHeader(const ReplayRecordFixture& r) {
  TReplayRecordHeader h;
  h.GameCode = r.GameCode;
  h.ClientVersion = r.ClientVersion;
  h.IdPart1 = r.IdPart1;
  h.IdPart2 = r.IdPart2;
  h.IdPart3 = r.IdPart3;
  h.RecorderName = r.RecorderName;
  h.IdPart5 = r.IdPart5;
  h.JoinValue = r.JoinValue;
  h.IdPart6 = r.IdPart6;
  h.MoneyChange = r.MoneyChange;
  h.Seat = r.Seat;
  h.WonBidding = r.WonBidding;
  h.Kept = r.Kept;
  h.Multiple = r.Multiple;
  h.LevelChange = r.LevelChange;
  h.SeatCount = r.SeatCount;
  return h;
}
