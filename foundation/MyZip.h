#pragma once
// Packed strings: the length of the data as a 4-byte little-endian integer, then the data
// as a zlib stream at compression level 9.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length a packed string may announce. Packed strings arrive from outside (shared
// replays), so the announced length is never trusted to size memory up front.
constexpr uint32_t MaxUnzipLength = 64u << 20;

// Throws std::length_error for data of 4 GiB or more, which the length field cannot hold.
std::string ZipString(std::string_view data);
std::string ZipBuffer(const void* source, size_t count);

// True and exactly the bytes that were packed. False on a short, damaged, missing or
// over-long stream, a stream whose size differs from its length field, or a length
// above MaxUnzipLength; data is then not to be used.
bool UnzipString(std::string_view packed, std::string& data);
bool UnzipBuffer(const void* source, size_t count, std::string& data);
