/*
 * Files each business message under its lower-cased name in one process-wide map, where a repeated
 * message updates the entry already there.
 */
#include "protocol/ProtoDataContain.h"

#include "platform/TextCodec.h"

VProtocolData* VProtoDataContain::Find(std::string_view name) {
  auto it = entries_.find(GbkLowerAscii(name));
  return it == entries_.end() ? nullptr : it->second.get();
}

void VProtoDataContain::Put(std::string_view name, std::string_view text, uint32_t tick) {
  PutLines(name, SplitTextLines(text), tick);
}

void VProtoDataContain::PutLines(std::string_view name, const std::vector<std::string>& lines, uint32_t tick) {
  // A new name gets a null pointer here, filled in just below. A known entry is updated in place,
  // so pointers handed out by Find stay good.
  std::unique_ptr<VProtocolData>& entry = entries_[GbkLowerAscii(name)];
  if (!entry) entry = std::make_unique<VProtocolData>(lines, tick);
  else entry->UpdateLines(lines, tick);
}

VProtoDataContain& GetProtoDataContain() {
  static VProtoDataContain store;
  return store;
}
