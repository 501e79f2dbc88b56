/*
 * Serialises entries into one package image: BuildPackage writes the head with placeholders, then
 * names, tables and bodies, and patches the total and directory end once they are known.
 * TPackageImage keeps the table positions, which its setters need for later patches.
 */
#include "tools/writers/PackageWriter.h"

#include "platform/TextCodec.h"

namespace {

void appendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string packerName(const std::string& name) {
  std::string out;
  // Steps by whole GBK characters, so a byte inside a two-byte character is not taken for a slash.
  for (size_t i = 0; i < name.size();) {
    size_t n = GbkCharLength(name, i);
    out += (n == 1 && name[i] == '/') ? std::string("\\") : name.substr(i, n);
    i += n;
  }
  return GbkLowerAscii(out);
}

}  // namespace

// Overwrites four bytes that must already exist, low byte first.
void TPackageImage::PutU32(size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) Bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TPackageImage BuildPackage(const std::vector<TPackageEntry>& entries) {
  TPackageImage image;
  std::string& out = image.Bytes;
  out = "KPAK";
  out.push_back('\x01');
  appendU32(out, 0);  // total, set below
  appendU32(out, static_cast<uint32_t>(entries.size()));
  appendU32(out, 0);  // directory end, set below
  for (const auto& entry : entries) {
    out += packerName(entry.Name);
    out.push_back('\0');
  }
  while (out.size() % 4 != 0) out.push_back('\0');
  // With one entry named a/b, 17 + 4 = 21 is padded to 24: offsets start at 24, sizes at 28, the
  // body at 32.
  image.OffsetsAt = out.size();
  image.SizesAt = image.OffsetsAt + 4 * entries.size();
  image.DirEnd = image.SizesAt + 4 * entries.size();
  uint64_t offset = image.DirEnd;
  for (const auto& entry : entries) {
    appendU32(out, static_cast<uint32_t>(offset));
    offset += entry.Body.size();
  }
  for (const auto& entry : entries) appendU32(out, static_cast<uint32_t>(entry.Body.size()));
  for (const auto& entry : entries) out += entry.Body;
  image.SetTotal(static_cast<uint32_t>(out.size()));
  image.SetDirEnd(static_cast<uint32_t>(image.DirEnd));
  return image;
}
