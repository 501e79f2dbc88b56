#pragma once
// The shape of every text between the client and its servers: a four-character flag, the
// bracketed message name, then the fields separated by carriage returns. Texts are GBK
// bytes and all lengths count bytes.

#include <string>
#include <string_view>
#include <vector>

inline constexpr char kFieldSeparator = '\r';
inline constexpr char kSubFieldSeparator = ';';
inline constexpr std::string_view kPlainFlag = "0000";
inline constexpr std::string_view kCipherFlag = "1111";
inline constexpr size_t kFlagLength = 4;

// Flag "0000", the name (brackets included) and the fields, one carriage return between
// consecutive fields.
std::string BuildGameMessage(std::string_view name, const std::vector<std::string>& fields);
// The same without the flag: what the enciphered logon is made of.
std::string BuildGameMessageBody(std::string_view name, const std::vector<std::string>& fields);

struct TParsedGameMessage {
  std::string Name;  // brackets included; empty when the text has no complete bracketed name
  std::vector<std::string> Fields;
};

// The name runs from the first "[" through the next "]"; whatever stands in front (length
// digits, flag) is skipped. The rest is split at each carriage return; a text ending in a
// carriage return has one further empty field. Without a complete name: empty name, no
// fields.
TParsedGameMessage ParseGameMessage(std::string_view text);

std::string JoinSubFields(const std::vector<std::string>& items);
// "" gives no items; otherwise the pieces between the ";" in order, empty ones included.
std::vector<std::string> SplitSubFields(std::string_view field);
