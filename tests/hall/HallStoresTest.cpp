// The hall's two small stores: the pending blacklist file shared by two clients, and the
// photo cache bounded by count, bytes and age on a tick that wraps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/ProfileIniFile.h"
#include "model/InHallType.h"
#include "hall/BadManListFile.h"
#include "hall/HallPhotoListener.h"
#include "hall/ResCache.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// ---- Pending blacklist file ----------------------------------------------------------

class BadManListFileTest : public ::testing::Test {
 protected:
  // The vector starts with a stray entry so that a read that appended instead of replacing would
  // show up in each comparison. An empty expected list therefore also proves that a missing file
  // or section clears the caller's vector.
  std::vector<std::string> read(std::string_view user) const {
    std::vector<std::string> names{"left over"};
    TBadManListFile::ReadPendingBadMans(user, names, file);
    return names;
  }
  std::vector<std::string> upload(std::string_view user) const {
    std::vector<std::string> sent;
    UploadPendingBadMans(user, [&](const std::string& name) { sent.push_back(name); }, file);
    return sent;
  }

  // Must stay declared ahead of the path below, because members are initialised in declaration
  // order and that path is built from this folder.
  TTempFolder dir;
  std::filesystem::path file = dir.Path() / "tmpBadMan.vol";
};

TEST_F(BadManListFileTest, TheFileLiesAboveTheProgramFolder) {
  // The program folder is shared by the whole process, so it is put back at the end. The check in
  // between is an EXPECT, which carries on after a failure and still reaches the restore.
  const std::filesystem::path saved = ProgramFolder();
  std::filesystem::create_directories(dir.Path() / "bin");
  SetProgramFolder(dir.Path() / "bin");
  EXPECT_EQ(TBadManListFile::FilePath().lexically_normal(), (dir.Path() / "tmpBadMan.vol").lexically_normal());
  SetProgramFolder(saved);
}

TEST_F(BadManListFileTest, ReadsTheUsersKeysInFileOrder) {
  const std::string other = Gbk("张三");
  // ALPHA repeats alpha in another case and is dropped, the note is skipped, and the second [me]
  // section is not merged into the first, so "later" never appears.
  WriteFileBytes(file, "[Me]\r\nzed=\r\nalpha=\r\n; a note\r\nBeta\r\nALPHA=\r\n[" + other +
                           "]\r\nx=\r\n[me]\r\nlater=\r\n");
  // The section is found by name without regard to case, once; a bare name counts as a key.
  EXPECT_EQ(read("ME"), (std::vector<std::string>{"zed", "alpha", "Beta"}));
  EXPECT_EQ(read(other), (std::vector<std::string>{"x"}));
  EXPECT_EQ(read("nobody"), std::vector<std::string>{});
  std::filesystem::remove(file);
  EXPECT_EQ(read("me"), std::vector<std::string>{});
}

TEST_F(BadManListFileTest, TheUploadSendsTheOwnNamesAndClearsThemFromTheFile) {
  // The expected text is compared byte for byte, so the clear must leave the other sections, their
  // order and their line ends as they were.
  const struct {
    const char* name;
    std::string before;
    std::vector<std::string> sent;
    std::string after;  // "-": the file is gone
  } cases[] = {
      {"two users: the other stays", "[other]\r\na=\r\n[me]\r\nbad1=\r\nbad2=\r\n[third]\r\nb=\r\n",
       {"bad1", "bad2"}, "[other]\r\na=\r\n[third]\r\nb=\r\n"},
      {"the own section alone: the file goes", "[me]\r\nbad1=\r\n", {"bad1"}, "-"},
      {"no own section: nothing sent, the file kept", "[other]\r\na=\r\n", {}, "[other]\r\na=\r\n"},
      {"an empty own section: nothing sent", "[me]\r\n[other]\r\na=\r\n", {}, "[me]\r\n[other]\r\na=\r\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(file, c.before);
    EXPECT_EQ(upload("me"), c.sent) << c.name;
    if (c.after == "-")
      EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    else
      EXPECT_EQ(ReadFileBytes(file), c.after) << c.name;
  }
  // The last case leaves a file behind. Without one, an upload must send nothing and must not
  // create an empty file as a side effect.
  std::filesystem::remove(file);
  EXPECT_EQ(upload("me"), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BadManListFileTest, ClearingTheSectionRemovesAFileLeftWithoutSections) {
  WriteFileBytes(file, "[me]\r\na=\r\n");
  TBadManListFile::ClearPendingBadMans("ME", file);
  EXPECT_FALSE(std::filesystem::exists(file));
  // A file holding no section at all is removed too, even though there was nothing of this user's
  // to clear.
  WriteFileBytes(file, "; nothing but a note\r\n");
  TBadManListFile::ClearPendingBadMans("me", file);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Clearing a missing file creates nothing.
  TBadManListFile::ClearPendingBadMans("me", file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BadManListFileTest, ANameAddedBetweenTheReadAndTheClearStays) {
  WriteFileBytes(file, "[me]\r\nfirst=\r\n");
  std::vector<std::string> names;
  TBadManListFile::ReadPendingBadMans("me", names, file);
  // A second object on the same path plays the other client. The value is empty because the key
  // alone carries the name.
  TProfileIniFile(file).WriteString("me", "second", "");  // the other client
  // Passing the names that were read limits the clear to exactly those. Clearing the whole section
  // here would also wipe "second", which nobody has sent yet.
  TBadManListFile::ClearPendingBadMans("me", names, file);
  EXPECT_EQ(read("me"), (std::vector<std::string>{"second"}));
}

// Other processes add names to the own section and to their own while this one uploads
// again and again: every name is sent once or still waits in the file.
TEST_F(BadManListFileTest, ClientsWritingMeanwhileLoseNothing) {
  constexpr int kWriters = 3, kNames = 60;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    // Real processes rather than threads, so whatever keeps the writers apart has to work between
    // processes. The child leaves through _exit, which skips the destructors and exit handlers it
    // inherited from the test program.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TProfileIniFile ini(file);
      for (int n = 0; n < kNames; ++n) {
        ini.WriteString("me", "w" + std::to_string(w) + "n" + std::to_string(n), "");
        ini.WriteString("user" + std::to_string(w), "k" + std::to_string(n), "");
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // A multiset keeps duplicates, so a name sent twice makes the final comparison fail; a plain set
  // would hide it.
  std::multiset<std::string> sent;
  auto uploadOnce = [&] {
    for (const std::string& name : upload("me")) sent.insert(name);
  };
  int running = kWriters;
  while (running > 0) {
    uploadOnce();
    int status = 0;
    // WNOHANG returns 0 while the children are still writing, so the loop goes straight back to
    // uploading and keeps colliding with them instead of waiting.
    const pid_t done = ::waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      --running;
    }
  }
  // A child can add names after the loop's last upload and before it is reaped, so one more pass
  // collects what is left once nobody writes.
  uploadOnce();
  std::multiset<std::string> expected;
  for (int w = 0; w < kWriters; ++w)
    for (int n = 0; n < kNames; ++n) expected.insert("w" + std::to_string(w) + "n" + std::to_string(n));
  // 3 writers with 60 names each: all 180 must have been sent exactly once.
  EXPECT_EQ(sent, expected);
  // The uploads must not overwrite what the writers put into their own sections in the meantime,
  // so each still holds its 60 keys.
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(read("user" + std::to_string(w)).size(), size_t{kNames}) << w;
}

// ---- Photo cache ---------------------------------------------------------------------

class ResCacheTest : public ::testing::Test {
 protected:
  // The tick source captures the fixture, so assigning to the tick member moves the cache's clock,
  // and the cache must not outlive the test.
  TResCache make(uint32_t count, uint32_t bytes, uint32_t age) {
    TResCache cache(count, bytes, age);
    cache.SetTickSource([this] { return tick; });
    return cache;
  }
  bool has(TResCache& cache, const std::string& name) {
    uint32_t size = 0;
    return cache.Has(name, size);
  }
  uint32_t tick = 0;
};

TEST_F(ResCacheTest, TheCountLimitKeepsTheMostRecentlyUsed) {
  TResCache cache = make(kPhotoCacheMaxCount, kPhotoCacheMaxBytes, kPhotoCacheMaxAgeMs);
  for (int i = 0; i < 201; ++i) {
    // p0 and p1 are both put at tick 1000, yet only p0 may go, so the order of use has to decide
    // between equal ticks.
    tick = 1000 + static_cast<uint32_t>(i / 2);  // two puts share each millisecond
    cache.Put("p" + std::to_string(i), "abc");
  }
  EXPECT_EQ(cache.Count(), 200u);
  EXPECT_EQ(cache.Find("p0"), nullptr);
  // Using the oldest keeps it over the next oldest.
  uint32_t size = 0;
  // A null buffer with size 0 still succeeds and counts as a use. That makes p2 the oldest, so it
  // is the one that leaves when the next put exceeds 200.
  EXPECT_TRUE(cache.Get("p1", nullptr, size));
  cache.Put("new", "x");
  EXPECT_NE(cache.Find("p1"), nullptr);
  EXPECT_EQ(cache.Find("p2"), nullptr);
  EXPECT_NE(cache.Find("new"), nullptr);
}

TEST_F(ResCacheTest, TheEntryThatCarriesTheBytesOverTheMaximumStays) {
  TResCache cache = make(10, 100, 1000000);
  const struct {
    const char* name;
    size_t length;
  } puts[] = {{"old", 10}, {"mid", 50}, {"big", 60}, {"new", 30}};
  for (const auto& p : puts) {
    // Each put gets its own tick, so the order of age is plain. The count limit of 10 and the long
    // age stay out of play, leaving only the 100 bytes to decide.
    ++tick;
    cache.Put(p.name, std::string(p.length, 'x'));
  }
  // Newest first: new 30, big 60 (90 kept), mid 50 (140: over, but the first over stays),
  // old goes.
  EXPECT_NE(cache.Find("new"), nullptr);
  EXPECT_NE(cache.Find("big"), nullptr);
  EXPECT_NE(cache.Find("mid"), nullptr);
  EXPECT_EQ(cache.Find("old"), nullptr);
}

TEST_F(ResCacheTest, AgeIsMeasuredAcrossTheTickWrap) {
  // An age equal to the maximum is kept and one millisecond more is not. In the last case the age
  // is 1, but a cutoff computed as now minus the maximum would wrap to a huge tick and wrongly
  // drop the entry.
  const struct {
    const char* name;
    uint32_t put;
    uint32_t later;
    bool kept;
  } cases[] = {
      {"young", 100, 100 + kPhotoCacheMaxAgeMs, true},
      {"old", 100, 101 + kPhotoCacheMaxAgeMs, false},
      {"young across the wrap", 0xFFFFFF00u, 0xFFFFFF00u + kPhotoCacheMaxAgeMs, true},
      {"old across the wrap", 0xFFFFFF00u, 0xFFFFFF01u + kPhotoCacheMaxAgeMs, false},
      {"early after start", 5, 6, true},
  };
  for (const auto& c : cases) {
    // A fresh cache for each case, because the tick jumps back and forth between them.
    TResCache cache = make(kPhotoCacheMaxCount, kPhotoCacheMaxBytes, kPhotoCacheMaxAgeMs);
    tick = c.put;
    cache.Put("photo", "data");
    tick = c.later;
    // Any name's use trims every entry.
    EXPECT_FALSE(has(cache, "absent")) << c.name;
    EXPECT_EQ(cache.Find("photo") != nullptr, c.kept) << c.name;
  }
  // Across the wrap the newest use is still the most recent one: the count limit keeps it.
  TResCache cache = make(1, kPhotoCacheMaxBytes, kPhotoCacheMaxAgeMs);
  // Only 32 ms pass from here to 0x10. Comparing the raw ticks would take "before" for the newer
  // entry and evict the wrong one.
  tick = 0xFFFFFFF0u;
  cache.Put("before", "a");
  tick = 0x10;
  cache.Put("after", "b");
  EXPECT_EQ(cache.Find("before"), nullptr);
  EXPECT_NE(cache.Find("after"), nullptr);
}

TEST_F(ResCacheTest, GetCopiesOnlyIntoABufferLargeEnough) {
  TResCache cache = make(10, 1000, 1000);
  // The explicit length is needed: the data begins with a zero byte, and a plain C string would
  // end up empty.
  cache.Put("photo", std::string("\x00\x01\x02\x03\x04", 5));
  char buffer[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  // The size goes in as the buffer's capacity and comes out as the photo's length. With 4 for 5
  // bytes the call fails and leaves both size and buffer untouched.
  uint32_t size = 4;
  EXPECT_FALSE(cache.Get("photo", buffer, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[0], 'z');
  size = 5;
  EXPECT_TRUE(cache.Get("photo", buffer, size));
  EXPECT_EQ(size, 5u);
  // The sixth byte is still the filler, so exactly five bytes were copied and no terminator was
  // added.
  EXPECT_EQ(std::string(buffer, 6), std::string("\x00\x01\x02\x03\x04z", 6));
  size = 0;
  EXPECT_TRUE(cache.Has("photo", size));
  EXPECT_EQ(size, 5u);
  // An arbitrary value that shows a miss leaves the caller's size alone.
  size = 77;
  EXPECT_FALSE(cache.Get("none", buffer, size));
  EXPECT_EQ(size, 77u);
  // A put replaces the bytes; remove drops the entry.
  cache.Put("photo", "ab");
  EXPECT_TRUE(cache.Has("photo", size));
  EXPECT_EQ(size, 2u);
  cache.Remove("photo");
  EXPECT_FALSE(cache.Has("photo", size));
}

TEST_F(ResCacheTest, UsingAnEntryRenewsItsAge) {
  TResCache cache = make(10, 1000, 1000);
  cache.Put("a", "1");
  cache.Put("b", "2");
  // Both entries were put at tick 0 with a limit of 1000. Using "a" at 900 makes it 600 old at
  // 1500, while "b" has reached 1500 and is trimmed by that same call.
  tick = 900;
  EXPECT_TRUE(has(cache, "a"));
  tick = 1500;
  EXPECT_TRUE(has(cache, "a"));
  EXPECT_EQ(cache.Find("b"), nullptr);
}

// ---- Photo listeners of the hall document ------------------------------------------------

TEST(HallPhotoListener, LoadedPhotosGoToTheCacheAndTheServerFillsTheHallData) {
  int refreshes = 0;
  THallPhotoListener listener([&] { ++refreshes; });
  THallData data;
  TtagJoinSelf join;
  listener.Attach(&data, &join);

  listener.PhotoLoadStarted("p");
  listener.PhotoLoadFinished();
  EXPECT_EQ(refreshes, 0);
  // The length of 9 is spelled out to carry the bytes past the embedded zero.
  listener.PhotoLoaded("face-key", std::string("\x89PNG\0data", 9));
  EXPECT_EQ(refreshes, 1);
  uint32_t size = 0;
  // The listener stores into the cache shared by the process. The entry stays there for the cached
  // case in the table below and is removed afterwards, so that other tests do not find it.
  ASSERT_TRUE(PhotoCache().Has("face-key", size));
  EXPECT_EQ(size, 9u);

  listener.PhotoServerInfo(1, "host", 8080, "path");
  EXPECT_EQ(data.PhotoServerFlag, 1);
  EXPECT_EQ(data.PhotoServerText1, "host");
  EXPECT_EQ(data.PhotoServerValue, 8080);
  EXPECT_EQ(data.PhotoServerText2, "path");
  listener.PhotoServerNotice("x");
  listener.PhotoServerAnswer("x", "y");
  listener.PhotoServerClosed("x");
  EXPECT_EQ(refreshes, 1);

  // A refresh is due only when there is something to draw: the stock face while loaded is 0, or a
  // loaded picture that is already cached. A loaded but uncached one raises none.
  const struct {
    const char* kind;
    const char* key;
    uint8_t loaded;
    bool custom;
    bool refreshed;
  } cases[] = {
      {"photo", "absent-key", 0, false, true},    // not loaded yet: the stock face shows
      {"custom", "absent-key", 1, true, false},   // loaded, but its picture is not here yet
      {"custom", "face-key", 1, true, true},      // loaded and cached
  };
  for (const auto& c : cases) {
    const int before = refreshes;
    // Reset for each case, so the check below proves that this very call set the pointer.
    join.Photo = nullptr;
    listener.OwnPhotoInfo("me", c.kind, c.key, c.loaded, 7);
    EXPECT_EQ(data.OwnPhoto.Name, "me") << c.kind << c.key;
    EXPECT_EQ(data.OwnPhoto.Custom, c.custom) << c.kind << c.key;
    EXPECT_EQ(data.OwnPhoto.Key, c.key) << c.kind << c.key;
    EXPECT_EQ(data.OwnPhoto.Loaded, c.loaded) << c.kind << c.key;
    EXPECT_EQ(data.OwnPhoto.Value, 7) << c.kind << c.key;
    // The join data points at the hall data's own record rather than at a copy, so the hall data
    // must live as long as that pointer is used.
    EXPECT_EQ(join.Photo, &data.OwnPhoto) << c.kind << c.key;
    EXPECT_EQ(refreshes - before, c.refreshed ? 1 : 0) << c.kind << c.key;
  }
  PhotoCache().Remove("face-key");

  // Detached (the hall closed), the server's reports change nothing.
  listener.Attach(nullptr, nullptr);
  // With both pointers null these calls must be harmless, and the values from the earlier calls
  // remain.
  listener.PhotoServerInfo(2, "other", 1, "");
  listener.OwnPhotoInfo("x", "photo", "k", 0, 0);
  EXPECT_EQ(data.PhotoServerText1, "host");
  EXPECT_EQ(data.OwnPhoto.Name, "me");
}

}  // namespace
