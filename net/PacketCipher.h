#pragma once
// The stream cipher of the logon and of every text a server sends behind the flag "1111".
// A 16-byte state (four little-endian words) advances with every call, so both ends stay
// in step only while they process the same lengths in the same order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/Errors.h"

using TCipherState = std::array<uint8_t, 16>;

// The cipher's constants. They must equal the server's; these defaults are the client's
// own and a deployment loads the server's values over them.
struct TCipherSettings {
  uint32_t M = 0xA53C9E17u;  // mixed into W0 to start each call's running value
  uint32_t K1 = 0x6B43A9B5u, K2 = 0x2F1D8C3Bu, K3 = 0xD51E6A49u;  // addends of the stir
  uint32_t R0 = 5, R1 = 9, R2 = 13, R3 = 19;                        // rotations, each < 32
  uint32_t S = 3;                                                    // feedback shift, < 32
  std::array<uint32_t, 4> InitialState = {0x1F83D9ABu, 0x5BE0CD19u, 0x7A3C52E1u, 0xC8916D04u};
};

// Keys "M", "K1".."K3", "R0".."R3", "S", "State0".."State3" (see LoadNumberSettings).
bool LoadCipherSettings(std::string_view text, TCipherSettings& settings, std::string& error);

inline constexpr uint32_t kMaxCipherShift = 31;
// True when every rotation and the shift is at most kMaxCipherShift, as the cipher needs.
bool CipherSettingsAreValid(const TCipherSettings& settings);

// The settings the client runs with (GUI thread, like every cipher call). Settings that
// are not valid are refused with a debugger line (false) and the current ones kept.
const TCipherSettings& CurrentCipherSettings();
bool SetCipherSettings(const TCipherSettings& settings);

// source and dest may be the same buffer.
void EncipherBuffer(const void* source, void* dest, size_t length, TCipherState& state,
                    const TCipherSettings& settings = CurrentCipherSettings());
void DecipherBuffer(const void* source, void* dest, size_t length, TCipherState& state,
                    const TCipherSettings& settings = CurrentCipherSettings());

// The key made from a text: the text, its length byte and 15 zero bytes enciphered from
// the initial state; the result is the state that leaves.
TCipherState CipherKeyFromString(std::string_view text, const TCipherSettings& settings = CurrentCipherSettings());

// Comma-separated decimal numbers, the low 8 bits of each giving one byte; the first 16
// count, missing ones are 0. A piece that is not a number throws EConvertError.
TCipherState CipherKeyFromList(std::string_view text);
