/*
 * Exercises INI files at three levels: the rules for single lines and names, a file object that
 * reads the file again on each call, and a snapshot that answers from one read. The fixture gives
 * each test its own folder, and tests write raw bytes, call the reader or writer, then compare the
 * bytes left on disk. Reads fall back to the caller's default, while a write that cannot be done
 * throws EIniFileError and must leave the old content whole. Writes are also checked for leaving
 * other lines untouched, for leaving no temporary file, and for keeping two writers from losing
 * each other's keys.
 */
#include "foundation/ProfileIniFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <thread>

#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

using namespace std::string_literals;

namespace {

TEST(IniRules, NumbersAndFlagsFollowOneRule) {
  struct Case { std::string text; std::optional<int32_t> value; };
  // Blanks around the number are dropped before parsing, so " 30 " is 30 and a text of blanks
  // counts as empty. A blank inside, as in "1 2", still refuses it.
  const Case cases[] = {
      {"0", 0}, {"60", 60}, {" 30 ", 30}, {"+7", 7}, {"-12", -12}, {"007", 7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
      {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"$10", std::nullopt}, {"+", std::nullopt},
      {"--1", std::nullopt}, {"1.5", std::nullopt}, {"2147483648", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IniTextToInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(IniRules, LinesSplitAndParseAlike) {
  // Each piece keeps its own line break, so mixed \r\n and \n can be written back unchanged; the
  // last line has none and reports an empty one.
  auto lines = SplitIniLines("a=1\r\n\n[S]\nlast");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "a=1");
  EXPECT_EQ(lines[0].lineBreak, "\r\n");
  EXPECT_EQ(lines[1].text, "");
  EXPECT_EQ(lines[3].lineBreak, "");

  struct Case { std::string line; IniLineKind kind; std::string name, value; };
  // A key line splits at its first '=', so the value of "Key = a = b" is "a = b". A NUL byte
  // outranks the rest: "k=v" with one behind it is Broken, not a Key. The explicit length 5 is
  // needed because a plain literal would end at the NUL.
  const Case cases[] = {
      {"  ", IniLineKind::Blank, "", ""},
      {" ; note", IniLineKind::Comment, "", ""},
      {" [ General ] ", IniLineKind::Section, "General", ""},
      {"  Key = a = b  ", IniLineKind::Key, "Key", "a = b"},
      {"Key=", IniLineKind::Key, "Key", ""},
      {"just words", IniLineKind::Bare, "just words", ""},
      {"[open", IniLineKind::Bare, "[open", ""},
      {std::string("k=v\0w", 5), IniLineKind::Broken, "", ""},
  };
  for (const Case& c : cases) {
    IniLine parsed = ParseIniLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.name, c.name) << c.line;
    EXPECT_EQ(parsed.value, c.value) << c.line;
  }
}

TEST(IniRules, CaseFoldingSparesGbkSecondBytes) {
  EXPECT_EQ(IniNameKey(" HostPort "), "hostport");
  // 0x81 0x41 and 0x81 0x61 are two different characters whose second bytes look like "A" and "a".
  EXPECT_NE(IniNameKey("\x81\x41"), IniNameKey("\x81\x61"));
  // The X on its own is folded, but the 0x41 behind lead byte 0x81 is kept, so folding has to step
  // by whole characters and not by bytes.
  EXPECT_EQ(IniNameKey("X\x81\x41"), "x\x81\x41");
}

class ProfileIni : public ::testing::Test {
 protected:
  // Members are built in declaration order: file needs dir, and ini needs file. No file exists yet
  // when ini is built, so constructing it must not require one.
  TTempFolder dir;
  std::filesystem::path file = dir.Path() / "LocalCfg.vol";
  TProfileIniFile ini{file};
};

TEST_F(ProfileIni, ReadsTrimmedValuesByNameInAnyCase) {
  WriteFileBytes(file,
                 "; settings\r\n[GENERAL]\r\n  HostPort = 3001  \r\nUserName=\xD5\xC5\xC8\xFD\r\nEmpty=\r\n"
                 "no equals here\r\n[Other]\r\nHostPort=9\r\n[general]\r\nLate=1\r\n");
  EXPECT_EQ(ini.ReadString("general", "hostport", "x"), "3001");
  EXPECT_EQ(ini.ReadInteger("General", "HOSTPORT", 0), 3001);
  EXPECT_EQ(ini.ReadString("general", "UserName", ""), "\xD5\xC5\xC8\xFD");
  // A key with nothing after '=' is present and reads as empty; the default is for keys that are
  // not found.
  EXPECT_EQ(ini.ReadString("general", "Empty", "dflt"), "");
  EXPECT_EQ(ini.ReadString("general", "no equals here", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("general", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "HostPort", "dflt"), "dflt");
  // Only the first section of a name counts, as the write below changes that one.
  EXPECT_EQ(ini.ReadString("general", "Late", "dflt"), "dflt");
}

// A bulk load's snapshot answers every lookup as the file itself does, from one read.
TEST_F(ProfileIni, ASnapshotAnswersAsTheFileAndReadsItOnce) {
  WriteFileBytes(file,
                 "Stray=1\r\n; settings\r\n[GENERAL]\r\n  HostPort = 3001  \r\nHostPort=2\r\nBad=x\0y\r\n"
                 "UserName=\xD5\xC5\xC8\xFD\r\nEmpty=\r\nno equals here\r\n[Other]\r\nHostPort=9\r\n"
                 "[general]\r\nLate=1\r\n"s);
  // Must be in place before the snapshot is built, because the read, and with it the report,
  // happens in the constructor.
  DebugOutputCapture log;
  TProfileIniSnapshot snapshot(file);
  EXPECT_EQ(log.Lines().size(), 1u);  // the broken line, reported once
  const std::pair<std::string, std::string> lookups[] = {
      {"general", "hostport"}, {"General", "HOSTPORT"}, {"general", "UserName"}, {"general", "Empty"},
      {"general", "no equals here"}, {"general", "Missing"}, {"Nowhere", "HostPort"}, {"other", "hostport"},
      {"general", "Late"}, {"general", "Stray"}, {"general", "Bad"},
  };
  // Compares against the file object's own answers, so the two must agree on duplicate keys,
  // repeated sections, keys before the first section and broken lines alike. For the duplicate
  // HostPort the first line wins, 3001 and not 2.
  for (const auto& [section, key] : lookups)
    EXPECT_EQ(snapshot.FindValue(section, key), ini.FindValue(section, key)) << section << " " << key;
  EXPECT_EQ(snapshot.ReadInteger("general", "HostPort", 0), 3001);

  // What the file says later is not seen: the one read was at the start.
  WriteFileBytes(file, "[general]\nHostPort=1\n");
  EXPECT_EQ(snapshot.ReadInteger("general", "HostPort", 0), 3001);
  // A snapshot is read-only: a write throws and the file keeps its bytes.
  EXPECT_THROW(snapshot.WriteString("general", "HostPort", "1"), EIniFileError);
  EXPECT_EQ(ReadFileBytes(file), "[general]\nHostPort=1\n");
}

TEST_F(ProfileIni, EveryCallReadsTheFileAgain) {
  WriteFileBytes(file, "[general]\nfps=30\n");
  EXPECT_EQ(ini.ReadInteger("general", "fps", 60), 30);
  WriteFileBytes(file, "[general]\nfps=45\n");
  EXPECT_EQ(ini.ReadInteger("general", "fps", 60), 45);
  // A file that has gone reads like one without the key, so the default 60 comes back and nothing
  // is thrown.
  std::filesystem::remove(file);
  EXPECT_EQ(ini.ReadInteger("general", "fps", 60), 60);
}

TEST_F(ProfileIni, NonNumbersGiveTheDefaultWithALogLine) {
  WriteFileBytes(file, "[general]\nfps=fast\nIsOnlyOne=0\n");
  DebugOutputCapture log;
  EXPECT_EQ(ini.ReadInteger("general", "fps", 60), 60);
  EXPECT_TRUE(log.Contains("fps = \"fast\" is not a number; using 60"));
  EXPECT_FALSE(ini.ReadBool("general", "IsOnlyOne", true));
  EXPECT_TRUE(ini.ReadBool("general", "Missing", true));
}

TEST_F(ProfileIni, WriteChangesOnlyTheValueBytesOfItsLine) {
  const std::string before =
      "; comment stays\r\n[general]\r\nUserName = old  \r\n;between\r\nHostPort=3000\r\n\r\n[Other]\r\nx=1";
  WriteFileBytes(file, before);
  // The key is found in any case, yet the file's own spelling, the blanks around '=' and the two
  // trailing blanks all survive.
  ini.WriteString("General", "username", "\xD5\xC5\xC8\xFD");
  EXPECT_EQ(ReadFileBytes(file),
            "; comment stays\r\n[general]\r\nUserName = \xD5\xC5\xC8\xFD  \r\n;between\r\nHostPort=3000\r\n\r\n[Other]\r\nx=1");
  // Emptying the value first makes the next write insert into "x=", where there are no value bytes
  // to replace, on a last line without a line break.
  ini.WriteString("Other", "x", "");
  ini.WriteString("Other", "x", "2");
  EXPECT_EQ(ReadFileBytes(file),
            "; comment stays\r\n[general]\r\nUserName = \xD5\xC5\xC8\xFD  \r\n;between\r\nHostPort=3000\r\n\r\n[Other]\r\nx=2");
}

TEST_F(ProfileIni, MissingKeysSectionsAndFilesAreCreated) {
  struct Case { std::string before, section, key, after; };
  // New lines take the line break the file already uses, and \r\n when it is empty. A last line
  // without a break gets one first, and a new section is set off by a blank line unless one is
  // already there.
  const Case cases[] = {
      // a new key follows the section's last key, before the blank line and the next section
      {"[a]\nk=1\n; about b\n\n[b]\nz=9\n", "a", "n", "[a]\nk=1\nn=v\n; about b\n\n[b]\nz=9\n"},
      {"[a]\n[b]\n", "a", "n", "[a]\nn=v\n[b]\n"},
      {"[a]\nk=1", "a", "n", "[a]\nk=1\nn=v\n"},
      {"[a]\r\nk=1\r\n", "b", "n", "[a]\r\nk=1\r\n\r\n[b]\r\nn=v\r\n"},
      {"[a]\nk=1\n\n", "b", "n", "[a]\nk=1\n\n[b]\nn=v\n"},
      {"", "general", "n", "[general]\r\nn=v\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(file, c.before);
    ini.WriteString(c.section, c.key, "v");
    EXPECT_EQ(ReadFileBytes(file), c.after) << c.before;
  }
  std::filesystem::remove(file);
  ini.WriteString("general", "UserName", "bob");
  EXPECT_EQ(ReadFileBytes(file), "[general]\r\nUserName=bob\r\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"LocalCfg.vol"});  // no temporary left
}

TEST_F(ProfileIni, RefusesTextThatWouldChangeOtherLines) {
  WriteFileBytes(file, "[general]\nUserName=bob\n");
  // Written as they are, these would read back as something else: the first value would add a
  // HostAddress key, and "; note" would turn the line into a comment. They are refused before the
  // file is touched.
  for (auto [key, value] : std::initializer_list<std::pair<std::string, std::string>>{
           {"UserName", "eve\r\nHostAddress=evil"}, {"UserName", "a\nb"}, {"UserName", std::string("a\0b", 3)},
           {"Host=Address", "x"}, {"; note", "x"}, {"[x", "y]"}, {"", "x"}})
    EXPECT_THROW(ini.WriteString("general", key, value), EIniFileError) << key;
  EXPECT_THROW(ini.WriteString("gen\neral", "k", "v"), EIniFileError);
  EXPECT_EQ(ReadFileBytes(file), "[general]\nUserName=bob\n");
}

TEST_F(ProfileIni, BrokenLinesAreSkippedAndReportedOnce) {
  WriteFileBytes(file, "[general]\nBad=x\0y\nGood=1\n"s);
  DebugOutputCapture log;
  EXPECT_EQ(ini.ReadString("general", "Bad", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("general", "Good", "dflt"), "1");
  ini.WriteString("general", "Good", "2");
  EXPECT_EQ(ReadFileBytes(file), "[general]\nBad=x\0y\nGood=2\n"s);
  // Two reads and a write pass over the broken line, yet it is reported once; the write also
  // copies its NUL byte through unchanged.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("line 2 holds a NUL byte"));
}

TEST_F(ProfileIni, AFailedWriteLeavesTheFileWhole) {
  // The 4000 filler bytes make sure that a full copy exceeds the 1000-byte limit set below.
  const std::string before = "[general]\nUserName=bob\n" + std::string(4000, ';') + "\n";
  WriteFileBytes(file, before);
  // The temporary copy cannot grow past 1000 bytes: the write fails half way.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowers the soft limit alone; the hard limit stays, which allows raising it again afterwards.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(ini.WriteString("general", "UserName", "alice"), EIniFileError);
  // The limit holds for the whole process, so it is lifted before later tests write files.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"LocalCfg.vol"});
}

TEST_F(ProfileIni, AnUnwritableFolderIsAnErrorAndCreatesNothing) {
  // The parent folder is missing: a write throws instead of creating it, and a read gives the
  // default as for a missing file.
  TProfileIniFile nowhere(dir.Path() / "missing-folder" / "x.vol");
  EXPECT_THROW(nowhere.WriteString("a", "b", "c"), EIniFileError);
  EXPECT_EQ(nowhere.ReadString("a", "b", "dflt"), "dflt");
}

TEST_F(ProfileIni, TwoWritersAtOnceLoseNoKey) {
  // Each thread's own file object opens the file itself, so flock excludes them as it
  // excludes two processes.
  WriteFileBytes(file, "[general]\n");
  auto writer = [&](std::string prefix) {
    TProfileIniFile own(file);
    for (int i = 0; i < 40; ++i) own.WriteString("general", prefix + std::to_string(i), "x");
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  // A writer working from bytes read before the other's change would erase that change, so all 80
  // keys, 40 from each thread, must be there.
  for (int i = 0; i < 40; ++i)
    for (std::string prefix : {"a", "b"}) EXPECT_EQ(ini.ReadString("general", prefix + std::to_string(i), ""), "x") << prefix << i;
}

TEST_F(ProfileIni, AFileTooLargeIsNeitherReadNorReplaced) {
  {
    // The enclosing block closes the stream, so the bytes are on disk before ini looks at the
    // file.
    std::ofstream big(file, std::ios::binary);
    big << "[general]\nk=1\n";
    // Seeking past the end and writing one byte sets the size without writing the gap: the limit +
    // 10 + 1, hence the + 11 checked below.
    big.seekp(static_cast<std::streamoff>(kMaxIniFileBytes) + 10);
    big << "x";
  }
  DebugOutputCapture log;
  // The key sits in the first few bytes, but an oversized file is not read in part, so the default
  // is returned.
  EXPECT_EQ(ini.ReadString("general", "k", "dflt"), "dflt");
  EXPECT_TRUE(log.Contains("at most"));
  EXPECT_THROW(ini.WriteString("general", "k", "2"), EIniFileError);
  EXPECT_EQ(std::filesystem::file_size(file), kMaxIniFileBytes + 11);
}

}  // namespace
