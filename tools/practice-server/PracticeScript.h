#pragma once
// Scripts of the practice server, in the line form of the client's debug log, so a session
// the client recorded plays back as it was:
//   <time stamp> Received:<text>   the server sends text (four length digits before the flag
//                                  may stand there or not; "{/#13/}" is a carriage return)
//   <time stamp> Send    : <text>  the server waits until the client sends a matching text
// A line with neither continues the message above it (the log writes a sent text's carriage
// returns as they are, so those lines join with one). Lines starting with "#" are comments,
// except "#set NAME=VALUE" (a placeholder's value), "#timeout MS" (the wait of later
// expectations) and "#otherwise <text>" after an expectation (a text, as a "Received:"
// line holds it, that the server sends each time the client sends a text of the awaited
// name that does not match; the wait then goes on). The logon exchange itself ("[ch_Logon]", "[sh_Logon_Validate]", "[sh_Logon]"
// and the masked enciphered logon) is the server's own work and is skipped in scripts.
//
// Placeholders "{name}" (the logged-on user), "{seat}" and "{room}" are replaced in texts
// sent and expected. In an expectation a field "*" matches any field and a last field "**"
// any number of further fields; the flag is not compared.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TScriptStep {
  enum class Kind { Send, Expect };
  Kind What = Kind::Send;
  std::string Text;     // Send: flag and text; Expect: the pattern from its name on
  int LineNumber = 0;   // of the step's first line, from 1
  std::string Line;     // that line as written, for the report
  uint32_t TimeoutMs = 0;
  std::vector<std::string> Otherwise;  // Expect: the answers to a text of its name that does not match
};

struct TScript {
  std::vector<TScriptStep> Steps;
  std::map<std::string, std::string> Values;  // from "#set"
};

inline constexpr uint32_t kDefaultExpectTimeoutMs = 10000;

// Bad lines are not an error: what cannot be read is skipped (an expectation with no
// bracketed name, a "#timeout" that is no number) and noted in skipped.
TScript ParseScript(std::string_view text, std::vector<std::string>* skipped = nullptr);

// Every "{key}" of values in text replaced by its value; other braces stay.
std::string ExpandPlaceholders(std::string_view text, const std::map<std::string, std::string>& values);

// An "#otherwise" answer to the client's text: the placeholders of values, then "{sent0}",
// "{sent1}"... for the client's fields in order (0 is the first after the name).
std::string ExpandAnswer(std::string_view reply, const std::map<std::string, std::string>& values,
                         std::string_view clientText);

// Whether the client's text (flag, name, fields) matches the expanded pattern.
bool MatchesExpectation(std::string_view pattern, std::string_view clientText);

// The text of a "Received:" log line's message as it went over the wire: flag, name and
// fields, without length digits or anything else before the flag ("0000" when no flag).
std::string ReceivedMessageText(std::string_view afterMarker);
