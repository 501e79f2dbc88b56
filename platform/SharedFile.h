#pragma once
// Files that two running instances (or another program) may write at the same time.
// Every access takes flock on the file; a rewrite goes through a temporary file in the same
// folder and a rename, so a reader sees the old or the new bytes, never a half-written file,
// and a failed write leaves the old file as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class SharedReadStatus { Ok, Missing, Failed };

struct SharedFileText {
  SharedReadStatus status = SharedReadStatus::Missing;
  std::string bytes;
  std::string error;  // UTF-8, set when Failed
};

// The whole file under a shared lock. A file larger than maxBytes fails without being read.
SharedFileText ReadSharedFile(const std::filesystem::path& path, uint64_t maxBytes);

// Under an exclusive lock, edit gets the current bytes (nullopt when the file does not
// exist) and returns the new bytes, or nullopt to leave the file alone. The new bytes
// replace the file (its mode kept) through a temporary file and a rename. Returns an
// error text (UTF-8) or nullopt on success; a file larger than maxBytes is not touched, and
// new bytes larger than maxBytes are not written (the old file stays). Temporaries of the
// file left by a process that is gone (a rewrite killed before its rename) are removed.
using SharedFileEdit = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;
std::optional<std::string> RewriteSharedFile(const std::filesystem::path& path, uint64_t maxBytes,
                                             const SharedFileEdit& edit);

// RewriteSharedFile whose edit may also remove the file, still under its lock: a writer
// waiting for the lock then finds the file gone and creates it anew.
struct SharedFileChange {
  enum class Action { Keep, Replace, Remove };
  Action action = Action::Keep;
  std::string bytes;  // Replace: the new content
};
using SharedFileChangeEdit = std::function<SharedFileChange(const std::optional<std::string>& current)>;
std::optional<std::string> ChangeSharedFile(const std::filesystem::path& path, uint64_t maxBytes,
                                            const SharedFileChangeEdit& edit);

// Appends bytes under an exclusive lock, creating the file when missing; a file already
// larger than restartAbove bytes is emptied first. Returns an error text or nullopt.
std::optional<std::string> AppendToSharedFile(const std::filesystem::path& path, std::string_view bytes,
                                              uint64_t restartAbove);
