#include "graphics/Y_RLE.h"

#include "platform/TextCodec.h"

namespace {

// Where the extension starts (its dot), or npos: the last "." after the last "\", "/" or
// ":", found character by character so a second byte 0x5C is no separator.
size_t extensionStart(std::string_view name) {
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size();) {
    const size_t n = GbkCharLength(name, i);
    if (n == 1) {
      if (name[i] == '\\' || name[i] == '/' || name[i] == ':') dot = std::string_view::npos;
      else if (name[i] == '.') dot = i;
    }
    i += n;
  }
  return dot;
}

}  // namespace

std::string MakeFhFileName(std::string_view FileName) {
  const size_t dot = extensionStart(FileName);
  if (dot == std::string_view::npos) return std::string(FileName) + ".fh";
  const std::string ext = GbkLowerAscii(FileName.substr(dot));
  if (ext == ".fh") return std::string(FileName);
  return std::string(FileName.substr(0, dot)) + "_" + ext.substr(1) + ".fh";
}

std::string ChangeFileExtToFhe(std::string_view FileName) {
  const size_t dot = extensionStart(FileName);
  if (dot == std::string_view::npos) return std::string(FileName) + ".fhe";
  if (GbkLowerAscii(FileName.substr(dot)) == ".fhe") return std::string(FileName);
  return std::string(FileName.substr(0, dot)) + ".fhe";
}
