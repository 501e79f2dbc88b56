/*
 * Checks an INI reader and writer that loads a file when constructed and writes it back in one
 * uniform layout. Lookups, writes and deletions work on the loaded content; a change makes the
 * object dirty, and UpdateFile or the destructor then rewrites the file, or the stream if one was
 * set. FileText gives the text of such a write, so several tests check the layout without going to
 * the disk. A failed write throws from UpdateFile but is only logged by the destructor, and leaves
 * the object dirty.
 */
#include "foundation/UnitFastIniFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

using namespace std::string_literals;

namespace {

class FastIni : public ::testing::Test {
 protected:
  TTempFolder dir;
  // Must stay below dir, since members are initialized in order of declaration. This is only a
  // path: a test that writes nothing there first opens a missing file, which counts as an empty
  // one.
  std::filesystem::path file = dir.Path() / "LoaderCfg.vol";
};

TEST_F(FastIni, ParsesSectionsKeysAndCaseInsensitiveNames) {
  WriteFileBytes(file,
                 "stray=ignored before any section\n"
                 "[General]\n"
                 "  ProgramName = Korvath  \n"
                 "bare line\n"
                 "Dup=1\n"
                 "DUP=2\n"
                 "[Other]\n"
                 "k=v=w\n"
                 "[GENERAL]\n"
                 "Late=yes\n");
  TFastIniFile ini(file);
  EXPECT_EQ(ini.ReadString("general", "programname", ""), "Korvath");
  EXPECT_EQ(ini.ReadString("GeNeRaL", "PROGRAMNAME", ""), "Korvath");
  EXPECT_EQ(ini.ReadString("General", "bare line", "dflt"), "");  // a line without "=" is a key
  EXPECT_EQ(ini.ReadString("General", "dup", ""), "2");           // the last value wins
  EXPECT_EQ(ini.ReadString("General", "Late", ""), "yes");        // a repeated header continues
  EXPECT_EQ(ini.ReadString("Other", "k", ""), "v=w");
  EXPECT_EQ(ini.ReadString("General", "stray", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Missing", "k", "dflt"), "dflt");
  EXPECT_FALSE(ini.Dirty());

  std::vector<std::string> names;
  ini.ReadSections(names);
  // The repeated header moved General's first line after Other's.
  EXPECT_EQ(names, (std::vector<std::string>{"Other", "General"}));
  ini.ReadSection("general", names);
  // A repeated key is listed once, in its first spelling and place, though its value comes from
  // the later line.
  EXPECT_EQ(names, (std::vector<std::string>{"ProgramName", "bare line", "Dup", "Late"}));
  ini.ReadSectionValues("General", names);
  // Names are padded to the longest key of the section: "ProgramName" has 11 letters, so "Dup"
  // gets 8 blanks before the usual " = ".
  EXPECT_EQ(names, (std::vector<std::string>{"ProgramName = Korvath", "bare line   = ", "Dup         = 2",
                                             "Late        = yes"}));
}

TEST_F(FastIni, RewriteKeepsCommentsIndentsAndAligns) {
  WriteFileBytes(file,
                 "; loader settings\r\n"
                 "; keep both lines\r\n"
                 "[General]\r\n"
                 "ProgramName=Korvath\r\n"
                 "\r\n"
                 "; comment not directly above anything is dropped\r\n"
                 "\r\n"
                 "  ; the version\r\n"
                 "ProgramVersion=1.25\r\n"
                 "IsAutoUpdate=0\r\n"
                 "\r\n"
                 "; about Z\r\n"
                 "[Z]\r\n"
                 "a=1\r\n");
  TFastIniFile ini(file);
  // The name is matched without regard to case, and the file keeps its own spelling
  // "ProgramVersion".
  ini.WriteString("general", "programversion", "1.26");
  ini.WriteString("New", "Key", "v");
  ini.WriteString("Z", "b", "2");
  ini.UpdateFile();
  // Padding is worked out for each section: "ProgramVersion" with 14 letters widens its
  // neighbours, but not the keys of Z. A comment directly above a header or key stays with it and
  // takes its indent. Each section ends in a blank line, the last one too.
  EXPECT_EQ(ReadFileBytes(file),
            "; loader settings\r\n"
            "; keep both lines\r\n"
            "[General]\r\n"
            "  ProgramName    = Korvath\r\n"
            "  ; the version\r\n"
            "  ProgramVersion = 1.26\r\n"
            "  IsAutoUpdate   = 0\r\n"
            "\r\n"
            "; about Z\r\n"
            "[Z]\r\n"
            "  a = 1\r\n"
            "  b = 2\r\n"
            "\r\n"
            "[New]\r\n"
            "  Key = v\r\n"
            "\r\n");
  EXPECT_FALSE(ini.Dirty());

  // What it wrote reads back to the same content and writes the same bytes again.
  TFastIniFile again(file);
  EXPECT_EQ(again.ReadString("General", "ProgramVersion", ""), "1.26");
  EXPECT_EQ(again.FileText(), ReadFileBytes(file));
}

TEST_F(FastIni, WithoutKeepCommentsNoCommentIsWritten) {
  WriteFileBytes(file, "; c\n[S]\n; k\nk=1\n");
  TFastIniFile ini(file, false);
  ini.WriteString("S", "k", "2");
  EXPECT_EQ(ini.FileText(), "[S]\r\n  k = 2\r\n\r\n");
}

TEST_F(FastIni, NothingIsWrittenWhenNothingChanged) {
  // Bare "\n" ends and no indent differ from the written layout, so even a rewrite of unchanged
  // content would show in the bytes.
  const std::string before = "[General]\nProgramName=x\n";
  WriteFileBytes(file, before);
  {
    TFastIniFile ini(file);
    ini.ReadString("General", "ProgramName", "");
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadFileBytes(file), before);
  {
    // Destroyed at the end of the block; a destructor that wrote without a change would create the
    // file.
    TFastIniFile missing(dir.Path() / "none.vol");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none.vol"));
}

TEST_F(FastIni, DeleteAndEraseAreChanges) {
  WriteFileBytes(file, "[A]\nx=1\ny=2\n[B]\nz=3\n");
  TFastIniFile ini(file);
  ini.DeleteKey("a", "X");
  ini.EraseSection("b");
  EXPECT_TRUE(ini.Dirty());
  EXPECT_EQ(ini.ReadString("A", "x", "gone"), "gone");
  // Section A keeps its header and remaining key, while the erased B leaves neither header nor
  // blank line.
  EXPECT_EQ(ini.FileText(), "[A]\r\n  y = 2\r\n\r\n");
  ini.WriteString("a", "x", "back");  // a deleted key comes back as a new one, last
  EXPECT_EQ(ini.FileText(), "[A]\r\n  y = 2\r\n  x = back\r\n\r\n");
}

TEST_F(FastIni, NewSectionsAndKeysComeLastSortedByName) {
  TFastIniFile ini(file);
  ini.WriteString("b", "y", "1");
  ini.WriteString("a", "z", "1");
  ini.WriteString("a", "m", "1");
  // Written as b, a and z, m, yet listed by name. The sorting covers new names only: those read
  // from a file keep their places ahead of them.
  std::vector<std::string> names;
  ini.ReadSections(names);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  ini.ReadSection("a", names);
  EXPECT_EQ(names, (std::vector<std::string>{"m", "z"}));
}

TEST_F(FastIni, StreamTakesTheTextInsteadOfTheFile) {
  // Declared outside the block because the destructor of ini still writes to it; the stream has to
  // outlive the object.
  std::ostringstream out;
  {
    TFastIniFile ini(file);
    ini.SetStream(&out);
    ini.WriteString("General", "IsDownLoading", "1");
  }  // the destructor writes
  EXPECT_EQ(out.str(), "[General]\r\n  IsDownLoading = 1\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FastIni, WriteFailuresThrowFromUpdateFileAndAreOnlyLoggedOnDestruction) {
  // Declared before ini so that it is still capturing when the destructor makes its own try.
  DebugOutputCapture log;
  {
    // A missing folder does not stop the object from being created; it comes to light at the first
    // write.
    TFastIniFile ini(dir.Path() / "no-such-folder" / "x.vol");
    ini.WriteString("S", "k", "v");
    EXPECT_THROW(ini.UpdateFile(), EIniFileError);
    EXPECT_TRUE(ini.Dirty());  // still to be written
  }
  EXPECT_TRUE(log.Contains("TFastIniFile: cannot"));
}

// Sections just under the reader's 16 MiB grow past it when written back (a blank line
// before each): the rewrite is refused and the old file stays, so the next open still reads it.
TEST_F(FastIni, ARewriteItsReaderWouldRefuseKeepsTheOldFile) {
  std::string text;
  const std::string value(1000, 'v');
  for (int i = 0; text.size() < kMaxIniFileBytes - 2000; ++i) text += "[s" + std::to_string(i) + "]\nk=" + value + "\n";
  // The loop ends roughly 1000 to 2000 bytes under the cap. Growing the string fills the rest with
  // zero bytes, which form one last line that the reader skips.
  text.resize(kMaxIniFileBytes - 1);
  text.back() = '\n';
  WriteFileBytes(file, text);
  DebugOutputCapture log;
  {
    TFastIniFile ini(file);
    // The new value differs from the old by its leading "2", so the lookup at the end can tell
    // which text the file holds.
    ini.WriteString("s0", "k", "2" + value);
    // Rewriting adds 8 bytes to a section: two for CRLF ends, two of indent, two blanks around "="
    // and two for the blank line. Over some 16000 sections that outweighs the dropped last line.
    ASSERT_GT(ini.FileText().size(), kMaxIniFileBytes);
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "a text over the reader's cap must not be written";
    } catch (const EIniFileError& e) {
      EXPECT_NE(std::string(e.what()).find("the file is kept"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ini.Dirty());
  }
  EXPECT_TRUE(log.Contains("the file is kept"));  // the destructor's try, logged
  EXPECT_EQ(ReadFileBytes(file), text);
  TFastIniFile again(file);
  EXPECT_EQ(again.ReadString("s0", "k", ""), value);
}

TEST_F(FastIni, UnreadableFilesThrowAndBrokenLinesAreSkipped) {
  std::filesystem::create_directory(dir.Path() / "folder.vol");
  // Something that exists but cannot be read as a file throws, whereas a missing path opens as
  // empty.
  EXPECT_THROW(TFastIniFile(dir.Path() / "folder.vol"), EIniFileError);

  // The s suffix keeps the text behind the zero; a plain literal would end at "bad=a". Lines are
  // counted from 1, with the header as the first.
  WriteFileBytes(file, "[S]\nbad=a\0b\nk=1\n"s);
  DebugOutputCapture log;
  TFastIniFile ini(file);
  EXPECT_EQ(ini.ReadString("S", "bad", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
  EXPECT_TRUE(log.Contains("line 2 holds a NUL byte"));
}

TEST_F(FastIni, GbkNamesFoldOnlyAsciiLetters) {
  WriteFileBytes(file, "[\xD5\xC5]\nA\x81\x41=1\n");
  TFastIniFile ini(file);
  EXPECT_EQ(ini.ReadString("\xD5\xC5", "a\x81\x41", ""), "1");
  // 0x81 0x41 is one character whose second byte equals "A". Folding byte by byte would turn it
  // into 0x81 0x61 and make these two different keys meet.
  EXPECT_EQ(ini.ReadString("\xD5\xC5", "a\x81\x61", "dflt"), "dflt");
}

}  // namespace

namespace {

TEST(FastIniEntries, EntriesThatWouldNotReadBackAreRefused) {
  TTempFolder dir;
  TFastIniFile ini(dir.Path() / "x.vol");
  // Each entry would read back as something else: a line break starts a new line, "=" in a key
  // moves the split, ";" makes a comment, "[k = v]" a header, and a blank key trims to nothing.
  for (auto [section, key, value] : std::initializer_list<std::tuple<std::string, std::string, std::string>>{
           {"S", "k", "a\r\nInjected=1"}, {"S\n", "k", "v"}, {"S", "k\0"s, "v"}, {"S", "a=b", "v"},
           {"S", ";k", "v"}, {"S", "[k", "v]"}, {"S", " ", "v"}})
    EXPECT_THROW(ini.WriteString(section, key, value), EIniFileError) << key;
  // A refused entry leaves no change behind, so there is nothing to write.
  EXPECT_FALSE(ini.Dirty());
  ini.WriteString("S", " k ", " spaced ");  // blanks are trimmed when read back, nothing more
  // The key is stored trimmed, but the value keeps its blanks: the one after "=" and its own
  // leading one make two.
  EXPECT_EQ(ini.FileText(), "[S]\r\n  k =  spaced \r\n\r\n");
}

}  // namespace
