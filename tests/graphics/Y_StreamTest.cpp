/*
 * Checks bounded reads over a byte range, then the file-backed stream made from disk files and
 * package entries. In the first test every step starts from the position the previous one left, so
 * the calls cannot be reordered. The second test maps a disk file, then takes package entries
 * through the virtual file system, which has to be set up before an entry is opened.
 */
#include "graphics/Y_Stream.h"

#include <gtest/gtest.h>

#include "foundation/VirtualFileSystem.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(TGameReadStream, ReadsTakesAndNeverPassesItsEnd) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  TGameReadStream s(bytes, bytes + 6);
  EXPECT_EQ(s.GetSize(), 6u);
  uint8_t out[4] = {};
  s.Read(out, 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(s.GetPosition(), 2u);
  s.ReadAt(4, out, 2);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(s.GetPosition(), 2u);
  EXPECT_EQ(s.Take(0), bytes + 2);
  EXPECT_EQ(s.GetPosition(), 2u);
  EXPECT_EQ(s.Take(3), bytes + 2);
  EXPECT_EQ(s.AddressAt(6), bytes + 6);
  EXPECT_THROW(s.Read(out, 2), EGameReadStreamError);  // one byte left
  EXPECT_EQ(s.GetPosition(), 5u);
  EXPECT_THROW(s.ReadAt(5, out, 2), EGameReadStreamError);
  // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, which a plain end check would accept.
  EXPECT_THROW(s.ReadAt(0xFFFFFFFFu, out, 2), EGameReadStreamError);
  EXPECT_THROW(s.Take(2), EGameReadStreamError);
  EXPECT_THROW(s.AddressAt(7), EGameReadStreamError);
  // Moving past the end is accepted; the next read reports it, even one of zero bytes.
  s.SetPosition(100);
  EXPECT_THROW(s.Read(out, 0), EGameReadStreamError);
  s.SetPosition(0);
  TGameReadStream::ReadProc(s, out, 4);
  EXPECT_EQ(out[3], 4);
}

TEST(TGameFileReadStream, MapsFilesAndCopiesPackageFiles) {
  TTempFolder temp;
  std::string body(70000, 'q');
  body[69999] = 'z';
  auto path = temp.Write("pic.bin", body);
  auto mapped = TGameFileReadStream::Create(path);
  EXPECT_TRUE(mapped->IsMapped());
  ASSERT_EQ(mapped->GetSize(), 70000u);
  EXPECT_EQ(*mapped->AddressAt(69999), 'z');

  auto empty = TGameFileReadStream::Create(temp.Write("empty.bin", ""));
  EXPECT_EQ(empty->GetSize(), 0u);
  EXPECT_FALSE(empty->IsMapped());
  EXPECT_THROW(TGameFileReadStream::Create(temp.Path() / "missing.bin"), EGameReadStreamError);

  InitializeVFS({temp.Write("p.pak", BuildPackage({{"a.fhe", body}, {"e.fhe", ""}}).Bytes)});
  TVirtualFile file;
  ASSERT_TRUE(file.Open("a.png"));
  // The copy must hold all 70000 bytes although the file stands at 10.
  file.Seek(10, soFromBeginning);
  auto copy = TGameFileReadStream::CreateFromVirtualFile(file);
  ASSERT_EQ(copy->GetSize(), 70000u);
  EXPECT_EQ(*copy->AddressAt(69999), 'z');
  ASSERT_TRUE(file.Open("e.png"));
  EXPECT_EQ(TGameFileReadStream::CreateFromVirtualFile(file)->GetSize(), 0u);
  FinalizeVFS();
}

}  // namespace
