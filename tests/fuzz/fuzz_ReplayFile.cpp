// fuzz-deps: model
// The replay file is written by two clients and by hand: any bytes must scan, load, keep,
// delete and append without a crash or a large allocation, and whatever the operations
// write must scan again without anything cut off.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/ReplayFile.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

TReplayRecordHeader sample(int32_t id, bool kept) {
  TReplayRecordHeader h;
  h.GameCode = "KRT";
  h.ClientVersion = "1.26";
  h.IdPart1 = "20261219";
  h.IdPart3 = "A1B2";
  h.RecorderName = "player";
  h.IdPart5 = "T1";
  h.JoinValue = 3;
  h.IdPart6 = id;
  h.Kept = kept;
  h.SeatCount = 4;
  return h;
}

const std::filesystem::path& folder() { return FuzzScratchFolder("fuzz-replay-"); }

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  folder();
  const auto file = folder() / "seed.rpy";
  std::filesystem::remove(file);
  TReplayWriteFile w("KRT", 2, 2, file);
  w.AppendRecord("2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]a", sample(1, false));
  w.AppendRecord("2026-12-19 10:00:01 Received: 003D[sg_Begin_Play]", sample(2, true));
  w.AppendRecord("", sample(3, false));
  const std::string bytes = read(file);
  std::filesystem::remove(file);
  return {std::string(1, '\0') + bytes, std::string(1, '\x01') + bytes, std::string(1, '\x01') + bytes.substr(0, 38),
          std::string(1, '\x02') + bytes.substr(0, bytes.size() - 3)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const auto file = folder() / "KRTReplay.rpy";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

  TReplayReadFile reader("KRT", 2, 2, file);
  reader.SetCheckHeader(flags & 1);
  reader.Refresh();
  std::vector<TReplayRecordHeader> headers;
  TReplayDataEntry entry;
  for (int i = 0; i < reader.Count() && reader.GetEntry(i, entry); ++i) headers.push_back(entry.Header);
  for (const TReplayRecordHeader& h : headers) {
    if (!reader.LoadGame(h)) std::abort();  // every scanned record is found again
    // Of records that are the same game the first is loaded: its body is what was read.
    if (reader.GameText().size() > static_cast<size_t>(reader.LoadedHeader().BodyLength)) std::abort();
    std::string share;
    reader.GetShareText(flags & 2, share);
  }
  if (!headers.empty()) {
    reader.KeepGame(headers.front());
    reader.DeleteGame(headers.back());
  }
  TReplayWriteFile writer("KRT", 2, 2, file);
  writer.SetCheckHeader(flags & 1);
  if (!writer.AppendRecord("2026-12-19 10:00:00 Received: x", sample(static_cast<int32_t>(flags) << 8, flags & 4)))
    std::abort();

  // What was written scans whole: a second scan cuts nothing and finds the new game.
  const std::string written = read(file);
  TReplayReadFile again("KRT", 2, 2, file);
  again.SetCheckHeader(flags & 1);
  again.Refresh();
  if (read(file) != written) std::abort();
  if (again.FindEntry(sample(static_cast<int32_t>(flags) << 8, false)) < 0) std::abort();
  return 0;
}
