#pragma once
// Facts about the running system and program that reports and hand-overs name: the
// operating system, a volume's identity, uptime and which loaded file holds an address.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct OperatingSystemInfo {
  std::string Name;     // uname sysname, "Linux"
  std::string Release;  // uname release, "6.1.0-18-amd64"
  std::string Machine;  // uname machine, "x86_64"
};
std::optional<OperatingSystemInfo> CurrentOperatingSystem();

// The file-system id of the volume holding path (statvfs f_fsid), cut to 32 bits.
std::optional<uint32_t> VolumeSerialNumber(const std::filesystem::path& path);

// The serial the logons and the stored password's key name this machine by: the volume
// serial of the root file system. When it cannot be read, kUnreadableMachineSerial, and a
// line to the debugger output says so.
inline constexpr uint32_t kUnreadableMachineSerial = 123456789;  // "075BCD15"
uint32_t MachineSerial();

// The loaded file (the program or a shared library) whose mapping holds an address, and
// the address's offset from that file's load base.
struct ModuleAddress {
  std::filesystem::path File;
  uintptr_t Offset = 0;
};
std::optional<ModuleAddress> FindModuleOfAddress(const void* address);

// Milliseconds since the computer started, sleep included, as an unsigned 32-bit value
// (it wraps after 49.7 days, as the platform's own tick count does).
uint32_t BootTickCount32();
