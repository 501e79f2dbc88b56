/*
 * Runs the shared file functions on a temporary folder and checks both the file's content and what
 * else is left in the folder. A change is a callback that receives the current bytes, or nullopt
 * for a missing file, and answers with new bytes, a refusal or a removal. The functions return
 * nullopt on success and an error text otherwise, so nullopt means something different from a
 * callback than from the call itself. Size caps, stale temporaries, links and FIFOs are covered as
 * edge cases.
 */
#include "platform/SharedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// Makes an edit that ignores the current content. The bytes are captured by value because the
// returned lambda outlives the parameter.
auto replaceWith(std::string bytes) {
  return [bytes](const std::optional<std::string>&) -> std::optional<std::string> { return bytes; };
}

TEST(SharedFile, ARewriteKeepsTheModeAndFollowsALink) {
  TTempFolder dir;
  auto real = dir.Write("real.vol", "old");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_symlink(real, dir.Path() / "link.vol");

  std::optional<std::string> seen;
  auto edit = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    seen = current;
    return std::string("new");
  };
  EXPECT_EQ(RewriteSharedFile(dir.Path() / "link.vol", 100, edit), std::nullopt);
  EXPECT_EQ(seen, "old");
  // A rename onto the link's own path would have replaced the link with a plain file, so the
  // rewrite has to work on the path it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.vol"));
  EXPECT_EQ(ReadFileBytes(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. A file renamed into place brings
  // its own mode, so the old one must be carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"link.vol", "real.vol"}));
}

TEST(SharedFile, ADeclinedEditOfAMissingFileLeavesNothing) {
  TTempFolder dir;
  // Starts with a value so that nullopt afterwards proves the edit was called and told that the
  // file is missing.
  std::optional<std::string> seen = "unset";
  auto decline = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    seen = current;
    return std::nullopt;
  };
  EXPECT_EQ(RewriteSharedFile(dir.Path() / "x.vol", 100, decline), std::nullopt);
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
  EXPECT_EQ(ReadSharedFile(dir.Path() / "x.vol", 100).status, SharedReadStatus::Missing);
}

TEST(SharedFile, AFifoInTheFilesPlaceIsRefusedWithoutWaiting) {
  TTempFolder dir;
  auto fifo = dir.Path() / "fifo.vol";
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadSharedFile(fifo, 100).status, SharedReadStatus::Failed);
  EXPECT_NE(RewriteSharedFile(fifo, 100, replaceWith("x")), std::nullopt);
}

// A rewrite killed before its rename leaves "<name>.tmp<pid>-<n>-<r>" behind; the next
// rewrite of the same file removes those of processes that are gone, and nothing else.
TEST(SharedFile, ARewriteRemovesStaleTemporariesOfItsOwnFile) {
  TTempFolder dir;
  // Produces the number of a process that is surely gone. The child leaves through _exit, which
  // skips the test program's exit handlers, and waitpid reaps it, since an unreaped child still
  // counts as existing.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid()), parent = std::to_string(::getppid());
  const std::string removed[] = {"x.vol.tmp" + dead + "-0-123", "x.vol.tmp" + dead + "-17-0"};
  const std::string kept[] = {
      "x.vol.tmp" + alive + "-0-1",        // this process may still be writing it
      "x.vol.tmp" + parent + "-0-1",       // so may any live one
      "y.vol.tmp" + dead + "-0-1",         // another file's
      "x.vol.tmp" + dead + "-0",           // not a name a rewrite makes
      "x.vol.tmp" + dead + "-0-1-2",
      "x.vol.tmp" + dead + "-0-1.bak",
      "x.vol.tmpabc-0-1",
      "xx.vol.tmp" + dead + "-0-1",
  };
  for (const auto& name : removed) WriteFileBytes(dir.Path() / name, "old");
  for (const auto& name : kept) WriteFileBytes(dir.Path() / name, "old");
  EXPECT_EQ(RewriteSharedFile(dir.Path() / "x.vol", 100, replaceWith("new")), std::nullopt);
  EXPECT_EQ(ReadFileBytes(dir.Path() / "x.vol"), "new");
  for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(dir.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
}

// New bytes over the cap the file's reader applies are never written.
TEST(SharedFile, BytesOverTheCapAreNotWritten) {
  TTempFolder dir;
  WriteFileBytes(dir.Path() / "x.vol", "old");
  // The cap is inclusive: 11 bytes against 10 are refused and the old content stays, while exactly
  // 10 are written further down.
  const auto error = RewriteSharedFile(dir.Path() / "x.vol", 10, replaceWith(std::string(11, 'n')));
  ASSERT_NE(error, std::nullopt);
  EXPECT_NE(error->find("11 bytes to write, more than the 10 the file may hold; the file is kept"), std::string::npos)
      << *error;
  EXPECT_EQ(ReadFileBytes(dir.Path() / "x.vol"), "old");
  EXPECT_EQ(RewriteSharedFile(dir.Path() / "x.vol", 10, replaceWith(std::string(10, 'n'))), std::nullopt);
  EXPECT_NE(RewriteSharedFile(dir.Path() / "new.vol", 10, replaceWith(std::string(11, 'n'))), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "new.vol"));  // a file it would have created is not left
}

TEST(SharedFile, AChangeMayRemoveTheFileUnderItsLock) {
  TTempFolder dir;
  const auto file = dir.Write("x.vol", "old");
  // The edit of a rewrite can replace or decline; removal needs this richer result, whose byte
  // field stays empty.
  auto remove = [](const std::optional<std::string>&) {
    return SharedFileChange{SharedFileChange::Action::Remove, {}};
  };
  EXPECT_EQ(ChangeSharedFile(file, 100, remove), std::nullopt);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
  // Removing a missing file leaves nothing either; a later rewrite creates it anew.
  EXPECT_EQ(ChangeSharedFile(file, 100, remove), std::nullopt);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
  EXPECT_EQ(RewriteSharedFile(file, 100, replaceWith("new")), std::nullopt);
  EXPECT_EQ(ReadFileBytes(file), "new");
}

TEST(SharedFile, AppendRestartsAboveTheLimit) {
  TTempFolder dir;
  auto log = dir.Path() / "a.log";
  // The size before the append decides. It goes from 0 to 5, then 5 is not above 5 and the file
  // grows to 6, then 6 is above 5 and the file starts again with "7". The file can therefore
  // exceed the limit by one append.
  EXPECT_EQ(AppendToSharedFile(log, "12345", 5), std::nullopt);
  EXPECT_EQ(AppendToSharedFile(log, "6", 5), std::nullopt);  // 5 bytes: not above the limit
  EXPECT_EQ(ReadFileBytes(log), "123456");
  EXPECT_EQ(AppendToSharedFile(log, "7", 5), std::nullopt);
  EXPECT_EQ(ReadFileBytes(log), "7");
  // The parent folder does not exist and is not created, so an error comes back.
  EXPECT_NE(AppendToSharedFile(dir.Path() / "none" / "a.log", "x", 5), std::nullopt);
}

}  // namespace
