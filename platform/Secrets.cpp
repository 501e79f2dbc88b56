/*
 * Wipes memory by writing zeros through a volatile pointer, whose stores must really happen.
 */
#include "platform/Secrets.h"

#include <cstdint>

void WipeBytes(void* data, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void WipeSecret(std::string& text) {
  WipeBytes(text.data(), text.size());
  text.clear();
}
