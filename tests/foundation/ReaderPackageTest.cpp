/*
 * Pins how entry names reach one common form, how raw directory bytes are read within their
 * bounds, and how a package file is mounted, refused or partly kept. Most tests build an image in
 * memory with BuildPackage, bend some of its fields, write it to a temporary folder and open the
 * result with TPkgReader. Where log lines matter, the debug output is hooked around the
 * constructor alone, because complaints are expected while mounting. The last test adds several
 * packages to a TDynamicPkgReader and checks which of them answers.
 */
#include "foundation/ReaderPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFolder.h"

namespace {

// The program folder is state of the whole process. The initializer list saves the old folder
// before the body replaces it, and the destructor puts it back even when an ASSERT leaves the test
// early.
class ProgramFolderScope {
 public:
  explicit ProgramFolderScope(std::filesystem::path folder) : saved_(ProgramFolder()) { SetProgramFolder(std::move(folder)); }
  ~ProgramFolderScope() { SetProgramFolder(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(NormalizePkgName, NamesOfOnePictureMeetInOneForm) {
  // The third case is an absolute path under this folder, and is expected to lose that prefix and
  // end as the same relative name as the others.
  ProgramFolderScope folder("/opt/Korvath");
  struct Case { std::string in, out; };
  // Picture names end in ".fhe" whether they came as ".png", ".bmp" or the "_png.fh" form, while a
  // bare ".fh" and other endings such as ".xml" stay as they are.
  const Case cases[] = {
      {"Pic/Hall/Button.PNG", "pic\\hall\\button.fhe"},
      {"pic\\hall\\button_png.fh", "pic\\hall\\button.fhe"},
      {"/opt/Korvath/Pic/Hall/Button.png", "pic\\hall\\button.fhe"},
      {"pic\\\\hall\\button.bmp", "pic\\hall\\button.fhe"},
      {"pic\\a_BMP.fh", "pic\\a.fhe"},
      {"pic\\a.fhe", "pic\\a.fhe"},
      {"pic\\a.fh", "pic\\a.fh"},
      {"ui\\list.xml", "ui\\list.xml"},
      // 0xD5 0x5C and 0x81 0x41 are characters whose second bytes look like "\" and "A".
      {"\xD5\x5C/\x81\x41.PNG", "\xD5\x5C\\\x81\x41.fhe"},
      {"\xD5\x5C\x5C" "a", "\xD5\x5C\\a"},      // the second byte never pairs with a real "\"
      {"x\x81_png.fh", "x\x81_png.fh"},          // "_" as a second byte starts no match
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePkgName(c.in), c.out) << c.in;
}

TEST(TBinaryDataReader, NeverLeavesItsArray) {
  // A little-endian 1 in four bytes, "ab" with its zero at offsets 4 to 6, then "cd" with no zero.
  // After the first text the position is 7 of 9.
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 'a', 'b', 0, 'c', 'd'};
  TBinaryDataReader r(bytes);
  uint32_t v = 0;
  ASSERT_TRUE(r.ReadU32(v));
  EXPECT_EQ(v, 1u);
  std::string text;
  EXPECT_TRUE(r.ReadText(text));
  EXPECT_EQ(text, "ab");
  EXPECT_FALSE(r.ReadU32(v));  // two bytes left
  // The refused number must not move the position, or the text read next would lose its first
  // letters.
  EXPECT_EQ(r.GetPosition(), 7u);
  EXPECT_FALSE(r.ReadText(text));  // ends at the array's end, not at a zero
  EXPECT_EQ(text, "cd");
  // The unterminated text has still used up the last two bytes, so nothing is left to skip.
  EXPECT_FALSE(r.Skip(1));
  EXPECT_FALSE(r.SkipText());
}

class PackageTest : public ::testing::Test {
 protected:
  // Only the bytes reach the disk; fields such as DirEnd stay with the test, which uses them to
  // work out expected offsets.
  std::filesystem::path write(const std::string& name, const TPackageImage& image) {
    return temp.Write(name, image.Bytes);
  }
  TTempFolder temp;
};

TEST_F(PackageTest, EntriesAreFoundByAnyFormOfTheirName) {
  ProgramFolderScope folder(temp.Path());
  const auto image = BuildPackage({{"pic\\card.fhe", "CARD"}, {"ui\\list.xml", "<a/>"}, {"pic\\empty.fhe", ""}});
  TPkgReader reader(write("p.pak", image));
  ASSERT_EQ(reader.Count(), 3u);
  EXPECT_TRUE(reader.Exists("Pic/Card.PNG"));
  EXPECT_TRUE(reader.Exists("pic\\card_png.fh"));
  EXPECT_TRUE(reader.Exists((temp.Path() / "PIC" / "card.bmp").string()));
  EXPECT_FALSE(reader.Exists("pic\\card.fh"));
  EXPECT_EQ(reader.GetEntrySize("UI\\List.XML"), 4);
  // An empty entry has size 0, which keeps it apart from a missing one with -1.
  EXPECT_EQ(reader.GetEntrySize("pic\\empty.png"), 0);
  EXPECT_EQ(reader.GetEntrySize("missing"), -1);

  TObjPkgFileInfo info;
  ASSERT_TRUE(reader.FindEntry("ui\\list.xml", info));
  // Bodies follow the directory in entry order: "CARD" fills the four bytes at DirEnd, so this one
  // starts at DirEnd + 4.
  EXPECT_EQ(info.Offset, static_cast<int64_t>(image.DirEnd + 4));
  EXPECT_EQ(info.Size, 4);
  EXPECT_NE(info.File, nullptr);
  // A miss also resets info, so nothing of the hit above can be mistaken for a new result.
  EXPECT_FALSE(reader.FindEntry("nothing", info));
  EXPECT_EQ(info.Size, -1);
  EXPECT_EQ(info.Offset, -1);
  EXPECT_EQ(info.File, nullptr);
  EXPECT_EQ(reader.PackageInfo().Size, static_cast<int64_t>(image.Bytes.size()));

  std::vector<std::string> names;
  // Both numbers are handed through to the callback, so 1 + 2 puts a 3 behind each name; the names
  // come in directory order.
  reader.ForEachEntry([&](const std::string& n, intptr_t a, intptr_t b) { names.push_back(n + std::to_string(a + b)); }, 1, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"pic\\card.fhe3", "ui\\list.xml3", "pic\\empty.fhe3"}));
  EXPECT_THROW(reader.Unsupported(), EPkgError);
}

TEST_F(PackageTest, BrokenDirectoriesAreRefused) {
  struct Case {
    const char* what;
    void (*breakIt)(TPackageImage&);
  };
  // The image is sound before each change, so a case fails for its own reason. For the wrapping
  // count, a table of four-byte values for 0x40000001 entries takes 0x100000004 bytes, which is
  // just 4 when cut to 32 bits.
  const Case cases[] = {
      {"16 bytes", [](TPackageImage& p) { p.Bytes.resize(16); }},
      {"directory end below the head", [](TPackageImage& p) { p.SetDirEnd(16); }},
      {"total below the directory end", [](TPackageImage& p) { p.SetTotal(static_cast<uint32_t>(p.DirEnd - 1)); }},
      {"negative count", [](TPackageImage& p) { p.SetCount(0x80000000u); }},
      {"directory end past the file", [](TPackageImage& p) { p.SetDirEnd(0xFFFFFFF0u); p.SetTotal(0xFFFFFFF0u); }},
      {"count whose tables wrap 32 bits", [](TPackageImage& p) { p.SetCount(0x40000001u); }},
      {"more names than the directory holds", [](TPackageImage& p) { p.SetCount(3); }},
      {"tables running past the directory", [](TPackageImage& p) { p.SetDirEnd(static_cast<uint32_t>(p.DirEnd - 1)); }},
      {"names without their zero", [](TPackageImage& p) {
         // The 17-byte head is followed by 13 bytes of "x". End and total are set to 30 to match
         // the shortened file, leaving the missing zero as what is wrong.
         p.Bytes.resize(30);
         p.SetDirEnd(30);
         p.SetTotal(30);
         p.SetCount(1);
         for (size_t i = 17; i < 30; ++i) p.Bytes[i] = 'x';
       }},
      {"every entry past the end", [](TPackageImage& p) { p.SetEntrySize(0, 1000); p.SetEntrySize(1, 1000); }},
  };
  for (const Case& c : cases) {
    auto image = BuildPackage({{"a.xml", "AAAA"}, {"b.xml", "BB"}});
    c.breakIt(image);
    std::vector<std::string> log;
    SetDebugOutputHook([&](std::string_view l) { log.emplace_back(l); });
    TPkgReader reader(write("broken.pak", image));
    // The hook refers to the local log, so it has to be taken off before log goes out of scope.
    SetDebugOutputHook(nullptr);
    EXPECT_EQ(reader.Count(), 0u) << c.what;
    EXPECT_FALSE(reader.Exists("a.xml")) << c.what;
    TDynamicPkgReader set;
    // The set turns down a package left with no entries, even in the last case, where the entries
    // rather than the head are at fault.
    EXPECT_FALSE(set.Add(temp.Path() / "broken.pak")) << c.what;
  }
}

// Directories that only claim their size: sparse files of up to 1 GiB (a few KiB on disk)
// whose heads promise entries the bytes do not hold.
TEST_F(PackageTest, ClaimedDirectoriesCostOnlyWhatIsParsed) {
  struct Case {
    const char* what;
    uint64_t fileSize;
    uint32_t count, dirEnd;
    std::string names;  // after the 17-byte head; the rest of the file is a hole
  };
  // 60 MiB over 6000000 entries is about 10 bytes each. The explicit 12 keeps the zeros inside the
  // literal: five letters and a zero, twice.
  const Case cases[] = {
      {"1 GiB directory over the cap", 1u << 30, 119304645, (1u << 30) - 1, ""},
      {"60 MiB directory of empty names", 60u << 20, 6000000, 60u << 20, ""},
      {"two names, then empty ones", 60u << 20, 6000000, 60u << 20, std::string("a.xml\0b.xml\0", 12)},
  };
  for (const Case& c : cases) {
    auto image = BuildPackage({});
    image.Bytes += c.names;
    image.SetCount(c.count);
    image.SetDirEnd(c.dirEnd);
    image.SetTotal(static_cast<uint32_t>(std::min<uint64_t>(c.fileSize, 0xFFFFFFFFu)));
    const auto path = temp.Path() / "claimed.pak";
    WriteSparseFile(path.c_str(), image.Bytes.data(), image.Bytes.size(), c.fileSize);
    std::vector<std::string> log;
    SetDebugOutputHook([&](std::string_view l) { log.emplace_back(l); });
    // Started last and read right after the constructor, so the growth is that of mounting alone.
    TPeakMemoryScope peak;
    TPkgReader reader(path);
    const auto grown = peak.Grown();
    SetDebugOutputHook(nullptr);
    EXPECT_EQ(reader.Count(), 0u) << c.what;
    ASSERT_EQ(log.size(), 1u) << c.what;
    EXPECT_NE(log[0].find("package refused"), std::string::npos) << log[0];
    if (grown) {
      // 8 MiB is far below the 60 MiB that loading the smaller claimed directories whole would
      // take.
      EXPECT_LT(*grown, 8u << 20) << c.what;
    }
  }
}

TEST_F(PackageTest, EntriesOutsideTheFileAreSkippedAndTheRestKept) {
  auto image = BuildPackage({{"a.xml", "AAAA"}, {"b.xml", "BB"}, {"c.xml", "C"}});
  // With the size 2 of "BB" the sum is 1 in 32 bits, which would slip through a check against the
  // file's end.
  image.SetEntryOffset(1, 0xFFFFFFFFu);  // offset + size wraps 32 bits
  image.SetEntrySize(2, 2);              // one byte past the end
  std::vector<std::string> log;
  SetDebugOutputHook([&](std::string_view l) { log.emplace_back(l); });
  TPkgReader reader(write("p.pak", image));
  SetDebugOutputHook(nullptr);
  EXPECT_EQ(reader.Count(), 1u);
  EXPECT_TRUE(reader.Exists("a.xml"));
  EXPECT_FALSE(reader.Exists("b.xml"));
  EXPECT_FALSE(reader.Exists("c.xml"));
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(PackageTest, SharedAndOverlappingBodiesAreAccepted) {
  // A packer may store identical files once; both names then read the same bytes.
  auto image = BuildPackage({{"a.xml", "ABCD"}, {"b.xml", ""}});
  // The second entry starts one byte into "ABCD" and takes two, so it covers "BC".
  image.SetEntryOffset(1, static_cast<uint32_t>(image.DirEnd + 1));
  image.SetEntrySize(1, 2);
  TPkgReader reader(write("p.pak", image));
  EXPECT_EQ(reader.Count(), 2u);
  EXPECT_EQ(reader.GetEntrySize("b.xml"), 2);
}

TEST_F(PackageTest, TwentyThousandEntriesMountAndAreAllFound) {
  std::vector<TPackageEntry> entries;
  // Each body is its own number in digits, so the expected size follows from the index: entry
  // 14007 has size 5.
  for (int i = 0; i < 20000; ++i) entries.push_back({"pic\\n" + std::to_string(i) + ".fhe", std::to_string(i)});
  TPkgReader reader(write("big.pak", BuildPackage(entries)));
  ASSERT_EQ(reader.Count(), 20000u);
  for (int i = 0; i < 20000; i += 7)
    EXPECT_EQ(reader.GetEntrySize("Pic/N" + std::to_string(i) + ".png"), static_cast<int64_t>(std::to_string(i).size()));
}

TEST_F(PackageTest, TheSetAsksItsPackagesInTheOrderAdded) {
  auto first = write("First.pak", BuildPackage({{"same.xml", "1"}, {"only1.xml", "x"}}));
  auto second = write("second.pak", BuildPackage({{"same.xml", "22"}, {"only2.xml", "yyy"}}));
  write("junk.pak", TPackageImage{"not a package", 0, 0, 0});
  TDynamicPkgReader set;
  EXPECT_TRUE(set.Add(first));
  EXPECT_FALSE(set.Add(temp.Path() / "FIRST.PAK"));  // the same path in another case
  EXPECT_TRUE(set.Add(second));
  EXPECT_FALSE(set.Add(temp.Path() / "junk.pak"));
  EXPECT_FALSE(set.Add(temp.Path() / "missing.pak"));
  // Count gives packages, not entries; the refused ones leave no trace in it.
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.GetEntrySize("same.xml"), 1);
  EXPECT_EQ(set.GetEntrySize("only2.xml"), 3);
  EXPECT_TRUE(set.Exists("ONLY1.XML"));
  EXPECT_EQ(set.GetEntrySize("none.xml"), -1);
  int calls = 0;
  set.ForEachEntry([&](const std::string&, intptr_t, intptr_t) { ++calls; }, 0, 0);
  // "same.xml" is reported once by each package, although a lookup reaches just the first: 2 + 2
  // calls.
  EXPECT_EQ(calls, 4);
}

}  // namespace
