/*
 * Asks the kernel or the dynamic loader afresh on each call and keeps no state. A failed query
 * gives nullopt, except that MachineSerial turns it into a fixed number so that its callers have a
 * value in either case.
 */
#include "platform/SystemInfo.h"

#include <dlfcn.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/DebugOutput.h"

std::optional<OperatingSystemInfo> CurrentOperatingSystem() {
  utsname names {};
  if (uname(&names) != 0) return std::nullopt;
  return OperatingSystemInfo{names.sysname, names.release, names.machine};
}

std::optional<uint32_t> VolumeSerialNumber(const std::filesystem::path& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // Copied as raw bytes because f_fsid is not a plain integer type everywhere; starting at 0 keeps
  // the bytes that are not copied defined.
  unsigned long id = 0;
  static_assert(sizeof(info.f_fsid) >= sizeof(uint32_t));
  std::memcpy(&id, &info.f_fsid, std::min(sizeof(id), sizeof(info.f_fsid)));
  return static_cast<uint32_t>(id);
}

uint32_t MachineSerial() {
  if (std::optional<uint32_t> serial = VolumeSerialNumber("/")) return *serial;
  DebugOutput("The volume serial cannot be read; the machine serial is " + std::to_string(kUnreadableMachineSerial));
  return kUnreadableMachineSerial;
}

std::optional<ModuleAddress> FindModuleOfAddress(const void* address) {
  Dl_info info {};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fbase) return std::nullopt;
  ModuleAddress module;
  // The program itself may be listed without a file name.
  if (info.dli_fname && info.dli_fname[0]) module.File = info.dli_fname;
  else {
    // With an error_code a failed read leaves File empty instead of throwing.
    std::error_code ignored;
    module.File = std::filesystem::read_symlink("/proc/self/exe", ignored);
  }
  // For example, address 0x7f0000001234 in a file loaded at 0x7f0000000000 gives 0x1234, which
  // stays the same when the load base moves between runs.
  module.Offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  return module;
}

uint32_t BootTickCount32() {
  timespec now {};
  // CLOCK_MONOTONIC is the fallback; on Linux it leaves out time asleep.
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}
