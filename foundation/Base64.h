#pragma once
// Base64 with the standard alphabet and "=" padding.

#include <cstddef>
#include <string>
#include <string_view>

// With lineBreaks, CR LF follows every full line of 76 characters except the last line.
std::string Base64Encode(std::string_view data, bool lineBreaks);
std::string Base64EncodeBuffer(const void* source, size_t count, bool lineBreaks);

// True and the bytes, or false and empty data. CR, LF and blanks are skipped only where a
// group of four would start, so the line breaks of Base64Encode are read back; one padded
// group at most.
bool Base64Decode(std::string_view text, std::string& data);
bool Base64DecodeBuffer(const void* source, size_t count, std::string& data);
