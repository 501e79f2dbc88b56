#pragma once
// Hexadecimal text and the keyed byte scrambler. The scrambler only obscures bytes (replay
// bodies, stored texts) from a casual look; anyone with the program can undo it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Two upper-case hex digits per byte, high nibble first.
std::string StrToHex(std::string_view data);
std::string BytesToHex(const void* bytes, size_t count);

// Length(text) div 2 bytes, each from two characters; an odd last character is dropped.
// Digits decode in either case; any other letter counts 10-35 and any other character 0,
// as texts written by older clients were read that way. The result says whether the text
// was proper hex (even length, digits only); data is filled either way.
bool HexToStr(std::string_view text, std::string& data);

// The same into the caller's buffer of bufferSize bytes. When Length(text) div 2 bytes do
// not fit, nothing is written and the result is false; otherwise as HexToStr.
bool HexToBytes(uint8_t* buffer, size_t bufferSize, std::string_view text);

// The scrambler's key schedule: an even number of bytes, at least 2.
std::string MakeScrambleKey(std::string_view key);

// Scrambled and unscrambled data have the length of their input; each undoes the other
// under the same key.
std::string ScrambleString(std::string_view data, std::string_view key);
std::string UnscrambleString(std::string_view data, std::string_view key);
// target may be source itself.
void UnscrambleBuffer(const void* source, size_t count, std::string_view key, void* target);
