#pragma once
// The record header a fixture stands for, as the replay file unit takes it: what a test
// hands to LoadGame, KeepGame or DeleteGame to name the fixture's game.

#include "model/ReplayFile.h"
#include "tests/support/ReplayFileWriter.h"

TReplayRecordHeader ReplayFixtureRecordHeader(const ReplayRecordFixture& r);
