#pragma once
// Reading picture packages: one file holding many entries behind a directory of names,
// offsets and sizes. Entry bodies are read on demand by positioned reads; the package is
// never loaded whole.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ReadOnlyFile.h"

class EPkgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open file of one package, shared by all streams on its entries. Reads on it are
// serialised by its lock.
class TPkgPackageFile {
 public:
  explicit TPkgPackageFile(std::unique_ptr<TReadOnlyFile> file) : file_(std::move(file)) {}
  // The count read (short only at the end of the file), -1 on a read error.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count);

 private:
  std::mutex lock_;
  std::unique_ptr<TReadOnlyFile> file_;
};

// Where an entry lies; all -1 / none when not found.
struct TObjPkgFileInfo {
  int64_t Size = -1;
  int64_t Offset = -1;
  TPkgPackageFile* File = nullptr;
};

// name (as stored), value1, value2
using TPkgEntryCallback = std::function<void(const std::string& name, intptr_t value1, intptr_t value2)>;

// The form every name asked for is compared in: "\\" to "\", "/" to "\", lower case,
// relative to the program folder, picture extensions mapped to ".fhe". Works on GBK bytes:
// the second byte of a character is never changed or matched.
std::string NormalizePkgName(std::string_view gbkName);

class ITPkgReader {
 public:
  virtual ~ITPkgReader() = default;
  // Kept from the reader's interface; always raises "you can't call this function!".
  virtual void Unsupported() const;
  virtual bool Exists(std::string_view name) const = 0;
  virtual int64_t GetEntrySize(std::string_view name) const = 0;  // -1 when missing
  virtual bool FindEntry(std::string_view name, TObjPkgFileInfo& info) const = 0;
  virtual void ForEachEntry(const TPkgEntryCallback& callback, intptr_t value1, intptr_t value2) const = 0;
};

// One package file. A file that cannot be opened or is no valid package gives a reader
// without entries; entries that point past the end of the file are skipped and logged.
class TPkgReader : public ITPkgReader {
 public:
  explicit TPkgReader(const std::filesystem::path& path);

  bool Exists(std::string_view name) const override;
  int64_t GetEntrySize(std::string_view name) const override;
  bool FindEntry(std::string_view name, TObjPkgFileInfo& info) const override;
  void ForEachEntry(const TPkgEntryCallback& callback, intptr_t value1, intptr_t value2) const override;

  size_t Count() const { return entries_.size(); }
  // The key a name is looked up by, and the lookup by key (the set computes it once).
  static std::string LookupKey(std::string_view name);
  bool FindKey(const std::string& key, TObjPkgFileInfo& info) const;
  // The whole package file: the size its directory records, offset 0, its open file.
  const TObjPkgFileInfo& PackageInfo() const { return package_; }

 private:
  struct Entry {
    std::string Name;
    TObjPkgFileInfo Info;
  };
  bool open(const std::filesystem::path& path);
  const Entry* find(std::string_view name) const;
  const Entry* findKey(const std::string& key) const;

  std::shared_ptr<TPkgPackageFile> file_;
  TObjPkgFileInfo package_;
  std::vector<Entry> entries_;                       // directory order
  std::unordered_map<std::string, size_t> index_;    // lower-cased name -> entry
};

// The set of mounted packages; the first added that holds a name answers for it.
class TDynamicPkgReader : public ITPkgReader {
 public:
  // False when the path is already in the set (compared without regard to case), when the
  // file is no valid package or when it holds no entry.
  bool Add(const std::filesystem::path& path);

  bool Exists(std::string_view name) const override;
  int64_t GetEntrySize(std::string_view name) const override;
  bool FindEntry(std::string_view name, TObjPkgFileInfo& info) const override;
  void ForEachEntry(const TPkgEntryCallback& callback, intptr_t value1, intptr_t value2) const override;

  size_t Count() const { return readers_.size(); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TPkgReader>>> readers_;  // lower-cased path, reader
};

// A cursor over a byte array; never reads outside it.
class TBinaryDataReader {
 public:
  explicit TBinaryDataReader(std::span<const uint8_t> data) : data_(data) {}
  bool ReadU32(uint32_t& value);        // false (cursor kept) when fewer than 4 bytes remain
  bool ReadText(std::string& text);     // up to the next zero byte, which is skipped; false when the array ended first
  bool SkipText();                      // the same without keeping the text
  bool Skip(size_t count);              // false (cursor at the end) when fewer remain
  void SetPosition(size_t position) { position_ = position; }
  size_t GetPosition() const { return position_; }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
};
