#pragma once
// The one store of business messages for the whole run: message name (compared without
// regard to ASCII case) to the latest message of that name and the one before it.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/ProtocolData.h"

class VProtoDataContain {
 public:
  // The stored message, or nullptr when none of that name arrived yet. The pointer stays
  // good until Clear.
  VProtocolData* Find(std::string_view name);
  // Creates the entry from the text (split into lines) or updates it.
  void Put(std::string_view name, std::string_view text, uint32_t tick);
  // The same with the lines kept as they are, so an empty last field or a line break inside
  // a field does not move the fields after it.
  void PutLines(std::string_view name, const std::vector<std::string>& lines, uint32_t tick);
  void Clear() { entries_.clear(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<VProtocolData>> entries_;
};

VProtoDataContain& GetProtoDataContain();
