/*
 * Serves bytes from a fixed memory range with a moving position, and brings whole files into such
 * a range. Reads and address requests go through check before they touch or move anything, so a
 * refused one leaves the position as it was. A file stream prefers a mapping of the file and falls
 * back to a copy in Buffer. In both cases cover points the cursor at the bytes, so it must come
 * after the memory has its final place.
 */
#include "graphics/Y_Stream.h"

#include <cstring>
#include <limits>

#include "foundation/VirtualFileSystem.h"

TGameReadStream::TGameReadStream(const uint8_t* start, const uint8_t* stop) { cover(start, stop); }

void TGameReadStream::cover(const uint8_t* start, const uint8_t* stop) {
  Start = start;
  Stop = stop;
  Position = 0;
}

uint32_t TGameReadStream::GetSize() const { return static_cast<uint32_t>(Stop - Start); }

void TGameReadStream::check(uint64_t offset, uint64_t count) const {
  // The sum is 64-bit: position 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits and pass.
  if (offset + count > static_cast<uint64_t>(Stop - Start)) throw EGameReadStreamError("read past the end of the stream");
}

void TGameReadStream::Read(void* Buffer, uint32_t Count) {
  check(Position, Count);
  // An empty range may have a null Start, which memcpy must not be given even for zero bytes.
  if (Count > 0) std::memcpy(Buffer, Start + Position, Count);
  Position += Count;
}

void TGameReadStream::ReadAt(uint32_t Offset, void* Buffer, uint32_t Count) const {
  check(Offset, Count);
  if (Count > 0) std::memcpy(Buffer, Start + Offset, Count);
}

// The pointer is good as long as the memory behind the stream, not longer.
const uint8_t* TGameReadStream::Take(uint32_t Count) {
  check(Position, Count);
  const uint8_t* at = Start + Position;
  Position += Count;
  return at;
}

const uint8_t* TGameReadStream::AddressAt(uint32_t Offset) const {
  check(Offset, 0);
  return Start + Offset;
}

void TGameReadStream::ReadProc(TGameReadStream& Stream, void* Buffer, uint32_t Count) { Stream.Read(Buffer, Count); }

std::unique_ptr<TGameFileReadStream> TGameFileReadStream::Create(const std::filesystem::path& FileName) {
  std::unique_ptr<TGameFileReadStream> stream(new TGameFileReadStream());
  stream->FileHandle = TReadOnlyFile::Open(FileName);
  if (!stream->FileHandle) throw EGameReadStreamError("cannot open " + FileName.string());
  const int64_t size = stream->FileHandle->Size();
  // Positions are 32-bit.
  if (size < 0 || size > std::numeric_limits<uint32_t>::max())
    throw EGameReadStreamError("cannot take the size of " + FileName.string());
  stream->Mapping = MapSharedMemory(stream->FileHandle->Descriptor(), stream->View, false, "", 0);
  // A mapping shorter than the file would let reads run past its end, so it is given up for the
  // copy.
  if (stream->Mapping && SharedMemorySize(stream->Mapping) >= static_cast<size_t>(size)) {
    const auto* view = static_cast<const uint8_t*>(stream->View);
    stream->cover(view, view + size);
    return stream;
  }
  UnmapSharedMemory(stream->Mapping, stream->View);
  // An empty file cannot be mapped; it and any file that failed to map is read whole.
  stream->Buffer.resize(static_cast<size_t>(size));
  if (stream->FileHandle->ReadAt(0, stream->Buffer.data(), stream->Buffer.size()) != size)
    throw EGameReadStreamError("cannot read " + FileName.string());
  // Buffer now holds the bytes, so the file need not stay open.
  stream->FileHandle.reset();
  stream->cover(stream->Buffer.data(), stream->Buffer.data() + stream->Buffer.size());
  return stream;
}

std::unique_ptr<TGameFileReadStream> TGameFileReadStream::CreateFromVirtualFile(TVirtualFile& File) {
  std::unique_ptr<TGameFileReadStream> stream(new TGameFileReadStream());
  // A file already read from would otherwise yield just its tail and fail the size test.
  File.Seek(0, soFromBeginning);
  const int64_t size = File.GetSize();
  if (size < 0 || size > std::numeric_limits<uint32_t>::max()) throw EGameReadStreamError("package file without a size");
  stream->Buffer.resize(static_cast<size_t>(size));
  if (size > 0 && File.Read(stream->Buffer.data(), size) != size)
    throw EGameReadStreamError("cannot read the package file whole");
  stream->cover(stream->Buffer.data(), stream->Buffer.data() + stream->Buffer.size());
  return stream;
}

TGameFileReadStream::~TGameFileReadStream() { UnmapSharedMemory(Mapping, View); }
