/*
 * Enciphers and deciphers byte buffers with a 16-byte state that each non-empty call advances, and
 * derives such states from text. Both directions go through one template, which loads the state
 * into four words, handles the odd leading bytes singly and the rest in fours, then stores the
 * words back. The constants come from one shared settings object unless the caller passes others;
 * it is replaced only by values that pass the range check.
 */
#include "net/PacketCipher.h"

#include <bit>
#include <vector>

#include "foundation/NumberText.h"
#include "net/WireSettings.h"
#include "platform/DebugOutput.h"

namespace {

TCipherSettings& current() {
  static TCipherSettings settings;
  return settings;
}

struct Words {
  uint32_t w[4];

  explicit Words(const TCipherState& state) {
    // Assembling the words by shifts gives the same result on any host byte order: bytes 01 02 03
    // 04 become 0x04030201. store is the exact inverse.
    for (int i = 0; i < 4; ++i)
      w[i] = uint32_t(state[4 * i]) | uint32_t(state[4 * i + 1]) << 8 | uint32_t(state[4 * i + 2]) << 16 |
             uint32_t(state[4 * i + 3]) << 24;
  }
  void store(TCipherState& state) const {
    for (int i = 0; i < 16; ++i) state[i] = uint8_t(w[i / 4] >> (8 * (i % 4)));
  }
  uint8_t low(int i) const { return uint8_t(w[i]); }
};

// Sums wrap at 32 bits, as the cipher expects. For w = 1, v = 2, r = 5: 2 ^ 1 is 3, rotated it is
// 96, and the result is 98.
uint32_t mix(uint32_t w, uint32_t v, uint32_t r) { return v + std::rotl(v ^ w, int(r)); }

// Each step sees the words as already updated.
void stir(Words& s, uint32_t a, const TCipherSettings& k) {
  s.w[0] = mix(s.w[0], s.w[1] ^ a, k.R0);
  s.w[1] = mix(s.w[1], s.w[2] - (a + k.K1), k.R1);
  s.w[2] = mix(s.w[2], s.w[3] ^ (a + k.K1 + k.K2), k.R2);
  // Closes the ring with the w[0] changed in the first step, so these four lines cannot be
  // reordered.
  s.w[3] = mix(s.w[3], s.w[0] + (a + k.K1 + k.K2 + k.K3), k.R3);
}

// Widens the byte with its sign: 0x7F stays 0x7F, but 0x80 becomes 0xFFFFFF80. Plain zero
// extension would change every feedback value after a high byte.
uint32_t sx(uint8_t b) { return uint32_t(int32_t(int8_t(b))); }

// Both directions run the same stirs and feed the running value with the enciphered
// bytes; only the byte steps are inverted.
template <bool Encipher>
void run(const uint8_t* in, uint8_t* out, size_t n, TCipherState& state, const TCipherSettings& k) {
  if (n == 0) return;
  Words s(state);
  const uint32_t shift = k.S;
  // The odd bytes come first, not last: of 10 bytes, two go singly and the blocks start at 2 and
  // 6.
  size_t lead = n % 4;
  // The running value is made anew for each call and is not part of the state. Cutting one buffer
  // into two calls therefore gives other bytes in general, and both ends must cut alike.
  uint32_t a = s.w[0] ^ k.M;
  if (lead > 0) stir(s, a, k);
  for (size_t i = 0; i < lead; ++i) {
    uint8_t c;
    if constexpr (Encipher) {
      c = uint8_t((in[i] + s.low(int(i))) ^ s.low(3 - int(i)));
      out[i] = c;
    } else {
      // The enciphered byte is saved before out is written, because the two may be the same buffer
      // and the feedback below needs it.
      c = in[i];
      out[i] = uint8_t((c ^ s.low(3 - int(i))) - s.low(int(i)));
    }
    // The low two bits of the old running value choose which word is mixed in.
    a = ((a << shift) + sx(c)) ^ s.w[a & 3];
  }
  for (size_t at = lead; at < n; at += 4) {
    stir(s, a, k);
    // The words stay fixed until the next stir, so these four low bytes serve the whole block.
    const uint8_t l0 = s.low(0), l1 = s.low(1), l2 = s.low(2), l3 = s.low(3);
    uint8_t c0, c1, c2, c3;
    uint32_t t;
    if constexpr (Encipher) {
      const uint8_t p0 = in[at], p1 = in[at + 1], p2 = in[at + 2], p3 = in[at + 3];
      // Byte arithmetic wraps at 256, which makes each step reversible: the other branch undoes
      // the xor first, then the additions and subtractions. The t lines must stay identical in
      // both branches.
      c0 = uint8_t((uint8_t(a) + p0 + l0) ^ l1);
      t = ((a << shift) - sx(c0)) ^ s.w[3];
      c1 = uint8_t((p1 - uint8_t(t) + l1) ^ l2);
      t = (t << shift) + sx(c1) - s.w[2];
      c2 = uint8_t((uint8_t(t) + p2 - l2) ^ l3);
      t = ((t << shift) - sx(c2)) ^ s.w[1];
      c3 = uint8_t((p3 - uint8_t(t) - l3) ^ l0);
      out[at] = c0, out[at + 1] = c1, out[at + 2] = c2, out[at + 3] = c3;
    } else {
      // All four bytes are read before any is written, for buffers that are the same.
      c0 = in[at], c1 = in[at + 1], c2 = in[at + 2], c3 = in[at + 3];
      out[at] = uint8_t((c0 ^ l1) - uint8_t(a) - l0);
      t = ((a << shift) - sx(c0)) ^ s.w[3];
      out[at + 1] = uint8_t((c1 ^ l2) + uint8_t(t) - l1);
      t = (t << shift) + sx(c1) - s.w[2];
      out[at + 2] = uint8_t((c2 ^ l3) - uint8_t(t) + l2);
      t = ((t << shift) - sx(c2)) ^ s.w[1];
      out[at + 3] = uint8_t((c3 ^ l0) + uint8_t(t) + l3);
    }
    a = (t << shift) + sx(c3) + s.w[0];
  }
  s.store(state);
}

}  // namespace

bool LoadCipherSettings(std::string_view text, TCipherSettings& settings, std::string& error) {
  // Loading goes into a copy, so a failure partway leaves the caller's settings untouched.
  TCipherSettings loaded = settings;
  const TNumberSetting table[] = {
      {"M", &loaded.M, UINT32_MAX},
      {"K1", &loaded.K1, UINT32_MAX},
      {"K2", &loaded.K2, UINT32_MAX},
      {"K3", &loaded.K3, UINT32_MAX},
      {"R0", &loaded.R0, kMaxCipherShift},
      {"R1", &loaded.R1, kMaxCipherShift},
      {"R2", &loaded.R2, kMaxCipherShift},
      {"R3", &loaded.R3, kMaxCipherShift},
      {"S", &loaded.S, kMaxCipherShift},
      {"State0", &loaded.InitialState[0], UINT32_MAX},
      {"State1", &loaded.InitialState[1], UINT32_MAX},
      {"State2", &loaded.InitialState[2], UINT32_MAX},
      {"State3", &loaded.InitialState[3], UINT32_MAX},
  };
  if (!LoadNumberSettings(text, table, error)) return false;
  settings = loaded;
  return true;
}

// The reference is to the shared object, so a later SetCipherSettings shows through it.
const TCipherSettings& CurrentCipherSettings() { return current(); }

bool CipherSettingsAreValid(const TCipherSettings& settings) {
  // A shift of a 32-bit value by 32 or more is undefined in C++, so S has to stay within the
  // bound.
  for (uint32_t r : {settings.R0, settings.R1, settings.R2, settings.R3, settings.S})
    if (r > kMaxCipherShift) return false;
  return true;
}

bool SetCipherSettings(const TCipherSettings& settings) {
  if (!CipherSettingsAreValid(settings)) {
    DebugOutput("Cipher settings refused: a rotation or shift is 32 or more");
    return false;
  }
  current() = settings;
  return true;
}

void EncipherBuffer(const void* source, void* dest, size_t length, TCipherState& state,
                    const TCipherSettings& settings) {
  run<true>(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(dest), length, state, settings);
}

void DecipherBuffer(const void* source, void* dest, size_t length, TCipherState& state,
                    const TCipherSettings& settings) {
  run<false>(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(dest), length, state, settings);
}

TCipherState CipherKeyFromString(std::string_view text, const TCipherSettings& settings) {
  std::vector<uint8_t> buffer(text.begin(), text.end());
  // Only the low 8 bits of the length are kept: a text of 300 bytes adds 44.
  buffer.push_back(uint8_t(text.size()));
  // "abc" makes 3 + 1 + 15 = 19 bytes, that is three single bytes and four blocks. Even empty text
  // runs four blocks.
  buffer.resize(buffer.size() + 15, 0);
  TCipherState state;
  for (int i = 0; i < 16; ++i) state[i] = uint8_t(settings.InitialState[i / 4] >> (8 * (i % 4)));
  // The enciphered bytes are thrown away; the call is made for what it does to state.
  EncipherBuffer(buffer.data(), buffer.data(), buffer.size(), state, settings);
  return state;
}

TCipherState CipherKeyFromList(std::string_view text) {
  TCipherState key{};
  if (text.empty()) return key;
  size_t index = 0;
  for (;;) {
    size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    std::string_view digits = piece;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    const std::optional<int32_t> value = ParseInt32(digits);
    // The error names the piece with its spaces, as it stood in the list.
    if (!value) RaiseNotAnInteger(piece);
    // Numbers are reduced to their low byte, so 300 gives 44 and -1 gives 255. Pieces beyond the
    // sixteenth are still parsed, so a bad one there throws too.
    if (index < key.size()) key[index] = uint8_t(uint32_t(*value));
    ++index;
    if (comma == std::string_view::npos) return key;
    text.remove_prefix(comma + 1);
  }
}
