#pragma once
// The sample log of the program folder, "MsgTestSample.Log": what the practice hall sends
// a user after the logon and its answer to one chat line, as the client's own debug log
// records it (the chat line sent between them), so the message test server has a log to
// play into the hall. Its time stamps are fixed, so every kit is the same.

#include <string>

inline constexpr const char* kKitSampleLogName = "MsgTestSample.Log";

// The log's bytes.
std::string KitSampleLog();
