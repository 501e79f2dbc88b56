#pragma once
// What a piece of code made resident: the kernel's peak resident size of this process is
// reset when the scope starts (/proc/self/clear_refs), so the peak read later belongs to
// the code run since. Counts everything the process touched, whoever allocated it.

#include <cstdint>
#include <optional>

class TPeakMemoryScope {
 public:
  TPeakMemoryScope();
  // Bytes the peak resident size rose above the size at the start; nullopt when the
  // kernel's figures cannot be read or reset (the test then cannot bound anything).
  std::optional<uint64_t> Grown() const;

 private:
  std::optional<uint64_t> startResident_;
};

// A file of Size bytes that takes almost no disk: Head written at the start, the rest a hole.
void WriteSparseFile(const char* path, const void* head, uint64_t headSize, uint64_t size);
