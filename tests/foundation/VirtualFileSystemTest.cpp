/*
 * Checks how client files are read from mounted packages with the disk behind them, and the
 * streams and string lists built on that. InitializeVFS mounts a set shared by the whole process
 * and FinalizeVFS drops it, so the fixture finalizes after each test. TVirtualFile,
 * VFS_TStringList and ReadClientFile go through the mounted set, while TPkgFile and TStringListPkg
 * work on a reader handed to them and need no mount. The fixture tests share one package layout of
 * four entries.
 */
#include "foundation/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tools/writers/PackageWriter.h"

namespace {

class VfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string big(100000, '\0');
    // i * 7 alone repeats every 256 bytes; i / 251 grows by 1 or 2 over that distance, so a read
    // that lands 256 bytes off does not match.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    // The large body comes last, so cutting the file's tail damages this entry and leaves the
    // others whole.
    image = BuildPackage({{"data\\abc.bin", "abcdefghij"},
                          {"data\\empty.bin", ""},
                          {"ui\\lines.txt", "one\r\ntwo\rthree\nfour"},
                          {"data\\big.bin", big}});
    bigBody = big;
    package = temp.Write("pic.pak", image.Bytes);
  }
  // Also runs after tests that have already finalized or never mounted, so a repeated call has to
  // do no harm. The temporary folder is still there, as members are destroyed later.
  void TearDown() override { FinalizeVFS(); }

  TTempFolder temp;
  TPackageImage image;
  std::string bigBody;
  std::filesystem::path package;
};

TEST_F(VfsTest, MountingLogsAndSkipsBadPackages) {
  // With nothing mounted, lookups answer false or null instead of throwing.
  EXPECT_FALSE(VFSFileExists("data\\abc.bin"));
  EXPECT_EQ(MountedPkgReader(), nullptr);
  std::vector<std::string> log;
  SetDebugOutputHook([&](std::string_view l) { log.emplace_back(l); });
  const auto missing = temp.Path() / "none.pak";
  // The missing package stands first to show that its failure does not keep the next from being
  // mounted. Success logs nothing.
  InitializeVFS({missing, package});
  SetDebugOutputHook(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{missing.string() + " , load package fail."}));
  EXPECT_TRUE(VFSFileExists("Data/ABC.bin"));
  EXPECT_FALSE(VFSFileExists("data\\none.bin"));
  FinalizeVFS();
  EXPECT_FALSE(VFSFileExists("data\\abc.bin"));
}

TEST_F(VfsTest, ClientFilesComeFromThePackageFirstThenTheDisk) {
  const std::filesystem::path savedFolder = ProgramFolder();
  SetProgramFolder(temp.Path());
  // The same name is in the package with other content, so the bytes tell which source answered.
  temp.Write("data/abc.bin", "on disk");
  temp.Write("data/disk.bin", "only on disk");
  temp.Write("data/large.bin", std::string(20, 'x'));
  const std::string absolute = (temp.Path() / "data" / "disk.bin").string();
  auto text = [](const TClientFile& f) { return std::string(f.Bytes.begin(), f.Bytes.end()); };

  // Nothing mounted: the disk answers.
  EXPECT_EQ(text(ReadClientFile("data\\abc.bin", 100)), "on disk");
  InitializeVFS({package});
  // The entry "abc.bin" has 10 bytes, over the limit of 9. The 7-byte copy on disk would fit, yet
  // the result is TooLarge from the package: a found entry ends the search.
  struct Case {
    std::string name;
    uint64_t maxBytes;
    TClientFileStatus status;
    bool inPackage;
    std::string bytes;
  } cases[] = {
      {"DATA/Abc.bin", 100, TClientFileStatus::Read, true, "abcdefghij"},
      {"data\\empty.bin", 100, TClientFileStatus::Read, true, ""},
      {"data\\abc.bin", 9, TClientFileStatus::TooLarge, true, ""},
      {"data\\disk.bin", 100, TClientFileStatus::Read, false, "only on disk"},
      {absolute, 100, TClientFileStatus::Read, false, "only on disk"},
      {"data\\large.bin", 19, TClientFileStatus::TooLarge, false, ""},
      {"data\\none.bin", 100, TClientFileStatus::Missing, false, ""},
      {"data", 100, TClientFileStatus::Missing, false, ""},  // a folder is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TClientFile f = ReadClientFile(c.name, c.maxBytes);
    EXPECT_EQ(f.Status, c.status);
    EXPECT_EQ(f.InPackage, c.inPackage);
    EXPECT_EQ(text(f), c.bytes);
  }
  EXPECT_TRUE(ClientFileExists("data\\big.bin"));
  // The disk lookup ignores case and takes backslashes, as the package lookup does.
  EXPECT_TRUE(ClientFileExists("Data\\Disk.bin"));
  EXPECT_FALSE(ClientFileExists("data"));
  EXPECT_FALSE(ClientFileExists("data\\none.bin"));
  TVirtualFile file;
  EXPECT_TRUE(file.TryOpen("data\\abc.bin"));
  // TVirtualFile sees only the mounted set, so a file that is just on disk does not open.
  EXPECT_FALSE(file.TryOpen("data\\disk.bin"));
  FinalizeVFS();
  EXPECT_FALSE(TVirtualFile().TryOpen("data\\abc.bin"));
  SetProgramFolder(savedFolder);
}

TEST_F(VfsTest, PkgFileReadsSeeksAndStopsAtTheEntryEnd) {
  TPkgReader reader(package);
  TPkgFile file(&reader);
  ASSERT_TRUE(file.Open("data\\abc.bin"));
  char buf[16] = {};
  EXPECT_EQ(file.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  // The entry has 10 bytes, so three back from the end is 7 and a read of 16 then yields 3.
  EXPECT_EQ(file.Seek(-3, soFromEnd), 7);
  EXPECT_EQ(file.Read(buf, 16), 3);  // cut at the end
  EXPECT_EQ(std::string(buf, 3), "hij");
  // A read at the end gives -1, not the 0 that TFileStream gives.
  EXPECT_EQ(file.Read(buf, 1), -1);  // at the end
  EXPECT_EQ(file.Seek(2, soFromBeginning), 2);
  EXPECT_EQ(file.Seek(1, soFromCurrent), 3);
  EXPECT_EQ(file.Seek(100, 7), 3);  // unknown origin keeps the position
  // A position below 0 is taken and returned as it is; the read that follows is what fails.
  EXPECT_EQ(file.Seek(-5, soFromBeginning), -5);
  EXPECT_EQ(file.Read(buf, 1), -1);  // below 0
  EXPECT_EQ(file.GetSize(), 10);

  ASSERT_TRUE(file.Open("data\\empty.bin"));
  EXPECT_EQ(file.Read(buf, 1), -1);
  EXPECT_FALSE(file.Open("data\\missing.bin"));
  EXPECT_EQ(file.Read(buf, 1), -1);
  EXPECT_THROW(file.Write(buf, 1), EPkgError);
  EXPECT_THROW(file.SetSize(0), EPkgError);

  // A file without a reader can be created, and throws only when opened.
  TPkgFile detached(nullptr);
  EXPECT_THROW(detached.Open("x"), EPkgError);
}

TEST_F(VfsTest, StreamsOnOnePackageReadInParallel) {
  TPkgReader reader(package);
  std::vector<std::thread> threads;
  // Each thread changes only its own element, and the results are read after all threads have been
  // joined, so no lock is needed.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Threads share the reader, but each has its own file object and so its own position.
      TPkgFile file(&reader);
      if (!file.Open("data\\big.bin")) {
        bad[t] = -1;
        return;
      }
      char chunk[997];
      for (int round = 0; round < 20; ++round) {
        // The remainder keeps each chunk inside the body: at most 98999 + 997 = 99996 of 100000
        // bytes.
        int64_t at = (round * 4099 + t * 131) % 99000;
        file.Seek(at, soFromBeginning);
        if (file.Read(chunk, sizeof chunk) != sizeof chunk || std::string(chunk, sizeof chunk) != bigBody.substr(at, sizeof chunk))
          ++bad[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(VfsTest, VirtualFileAndStringListsReadTheMountedSet) {
  TVirtualFile unmounted;
  // Open throws when nothing is mounted, where TryOpen returns false.
  EXPECT_THROW(unmounted.Open("data\\abc.bin"), EPkgError);
  VFS_TStringList unmountedList;
  EXPECT_THROW(unmountedList.LoadFromFile("ui\\lines.txt"), EPkgError);

  InitializeVFS({package});
  TVirtualFile file;
  ASSERT_TRUE(file.Open("DATA\\abc.bin"));
  char buf[10];
  file.ReadBuffer(buf, 10);
  EXPECT_EQ(std::string(buf, 10), "abcdefghij");
  // ReadBuffer wants the full amount and throws at the end, where Read would return -1.
  EXPECT_THROW(file.ReadBuffer(buf, 1), EStreamError);
  EXPECT_THROW(file.Write(buf, 1), EPkgError);

  VFS_TStringList list;
  list.LoadFromFile("ui/lines.txt");
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "two", "three", "four"}));
  // CRLF, a lone "\r" and a lone "\n" each end a line when read. Text joins with CRLF and puts one
  // after the last line too, which the entry does not have.
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
  try {
    list.LoadFromFile("ui\\none.txt");
    ADD_FAILURE();
  } catch (const EPkgError& e) {
    // The text is compared letter for letter, spelling included.
    EXPECT_STREQ(e.what(), "packge open file fail!");
  }
  TStringListPkg detached(nullptr);
  try {
    detached.LoadFromFile("ui\\lines.txt");
    ADD_FAILURE();
  } catch (const EPkgError& e) {
    EXPECT_STREQ(e.what(), "package not Attached!");
  }
}

TEST_F(VfsTest, AnEntryCutShortAfterMountingFailsItsReadsInsteadOfReturningGarbage) {
  TPkgReader reader(package);
  // Half of the last body is gone while the reader still holds the directory from mounting, so
  // Open succeeds and the loss appears only when the body is read.
  std::filesystem::resize_file(package, image.Bytes.size() - 50000);
  TPkgFile file(&reader);
  ASSERT_TRUE(file.Open("data\\big.bin"));
  std::string buf(100000, '\0');
  EXPECT_LT(file.Read(buf.data(), 100000), 100000);
  TStringListPkg list(&reader);
  EXPECT_THROW(list.LoadFromFile("data\\big.bin"), EPkgError);
}

TEST(FileStream, ReadsAFileAndRefusesWrites) {
  TTempFolder temp;
  auto path = temp.Write("f.bin", "hello");
  TFileStream stream(path);
  EXPECT_EQ(stream.GetSize(), 5);
  char buf[8];
  EXPECT_EQ(stream.Read(buf, 8), 5);
  EXPECT_EQ(stream.Read(buf, 8), 0);
  EXPECT_THROW(stream.Write(buf, 1), EStreamError);
  EXPECT_THROW(TFileStream(temp.Path() / "none"), EStreamError);
}

}  // namespace
