#pragma once
// Overwriting secrets (passwords, digests, key material) before their memory is freed.

#include <cstddef>
#include <string>

// Zeroes the bytes in a way the compiler may not leave out.
void WipeBytes(void* data, size_t size);
// Zeroes the text's bytes, then empties it, so the secret does not linger in freed memory.
void WipeSecret(std::string& text);
