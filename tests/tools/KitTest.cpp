/*
 * Writes the generated kit of pictures, lists, sounds, cursors and a package, and checks it by
 * reading it back through the client's own loaders. The fixture tests share a pattern: a new kit
 * folder is written and mounted, then the test walks part of the manifest and loads the matching
 * files by the names the client uses. The plain tests do without the fixture: they write kits into
 * temporary folders and compare names and bytes, play the sample log through the script reader, or
 * call the naming and writing helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "foundation/ReaderPackage.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_PixelsBuf.h"
#include "model/SoundCfgBase.h"
#include "model/SoundManagerBase.h"
#include "net/GameMessageFormat.h"
#include "net/MsgTestServerTool.h"
#include "platform/CursorFile.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "sprites/BitmapClip.h"
#include "sprites/SurfaceList.h"
#include "sprites/graphicFactoryInter.h"
#include "sprites/xmlCreateFactory.h"
#include "tests/support/KitFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitSampleLog.h"
#include "tools/kit/KitWriter.h"
#include "tools/practice-server/PracticeHall.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

// Binary mode keeps line endings as they are, which the byte comparisons below rely on. A file
// that cannot be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below folder, by its path relative to it.
std::map<std::string, std::string> filesOf(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  // The keys are relative, so the maps of two different folders are equal when their contents are.
  // Directories are passed over, so an empty one goes unnoticed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = readAll(entry.path());
  return files;
}

// The kit written into a fresh folder that is the program folder, its package mounted.
class KitFolderTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so no test sees a kit that another one
  // has changed.
  TKitFolder kit;
};

TEST_F(KitFolderTest, EveryListParsesAndEveryNameOfTheManifestResolvesToItsPicture) {
  const TKitManifest& manifest = KitManifest();
  size_t checked = 0;
  for (const TKitListEntry& list : manifest.Lists) {
    SCOPED_TRACE(list.File);
    // Both lists are new for each list file, so a name found below comes from this file and not
    // from one loaded before it.
    VSurfaceList surfaces(GraphicFactory(), true);
    VBitmapClipList clips(GraphicFactory());
    ASSERT_NO_THROW(VXmlFactory::CreateLists(surfaces, clips)->LoadFromFile(list.File));
    for (const TKitPictureEntry& entry : manifest.Pictures) {
      if (entry.List != list.File) continue;
      SCOPED_TRACE(GbkToUtf8(entry.Name));
      // The picture the client loads is, pixel for pixel, the one the kit drew.
      AbstractSurface* surface = surfaces.GetSurface(entry.Name, entry.Rows, entry.Cols, true);
      ASSERT_NE(surface, nullptr);
      TKitPicture drawn = DrawKitPicture(entry);
      TPixelsBuf loaded;
      surface->GetCanvas().GetPixelsBuf(loaded);
      // The loop below walks both buffers with the drawn picture's bounds, so the sizes have to
      // agree before the count means anything.
      ASSERT_EQ(loaded.Width, drawn.Width);
      ASSERT_EQ(loaded.Height, drawn.Height);
      size_t differing = 0;
      // The drawn pixels lie row by row: with a width of 32, the pixel at x 6, y 1 has index 1 *
      // 32 + 6 = 38. Each comparison adds 0 or 1, so a bad picture gives one failure with a count
      // instead of one per pixel.
      for (int32_t y = 0; y < drawn.Height; ++y)
        for (int32_t x = 0; x < drawn.Width; ++x)
          differing += PixelsBufGetPixel(loaded, x, y) != drawn.Pixels[static_cast<size_t>(y) * drawn.Width + x];
      EXPECT_EQ(differing, 0u);
      if (entry.Art == TKitArt::Backdrop) {  // listed as not transparent: every pixel opaque
        // The alpha value is the top byte of a pixel, so 0xFF there means fully opaque.
        EXPECT_TRUE(std::all_of(drawn.Pixels.begin(), drawn.Pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
      }
      if (entry.Clip) {
        VBitmapClip* clip = clips.GetClip(entry.Name);
        EXPECT_EQ(clip->GetCellWidth(), entry.CellWidth);
        EXPECT_EQ(clip->GetCellHeight(), entry.CellHeight);
        EXPECT_EQ(clip->CellCount(), entry.Cols * entry.Rows);
      } else {
        // Absence is checked too: a picture not marked as a clip must stay out of the clip list.
        EXPECT_EQ(clips.TryGet(entry.Name), nullptr);
      }
      ++checked;
    }
  }
  // This also fails if the manifest holds the same list file twice, since its pictures would then
  // be counted twice.
  EXPECT_EQ(checked, manifest.Pictures.size());  // no picture names a list the manifest lacks
}

TEST_F(KitFolderTest, TheLoadersNamesAreInTheManifest) {
  // Names the lower layers load by themselves; a missing one would leave a screen blank.
  std::set<std::string> pictures, lists, sounds, files;
  // The list file is part of the key, because the same picture name may occur in several lists.
  for (const auto& p : KitManifest().Pictures) pictures.insert(p.List + "|" + GbkToUtf8(p.Name));
  for (const auto& l : KitManifest().Lists) lists.insert(l.File);
  for (const auto& s : KitManifest().Sounds) sounds.insert(s.Folder + s.FileName);
  for (const auto& f : KitManifest().Files) files.insert(f.Name);
  for (const char* name : {"MessageBox.xml|MessageBG", "MessageBox.xml|EditBG", "MessageBox.xml|BtnOk",
                           "MessageBox.xml|BtnCancel", "MessageBox.xml|BtnInvite", "Server.xml|ServerBackGround",
                           "Server.xml|GameServerBack7", "Server.xml|MouseEnterAction3", "PaiRoom.xml|Cards"})
    EXPECT_TRUE(pictures.count(name)) << name;
  for (const char* name : {"Server.xml", "Hall.xml", "PaiRoom.xml", "MessageBox.xml", "ZelvarLeague.xml",
                           "Balance.xml", "pic\\SystemTool\\SystemTool.xml", "pic\\Player\\Player.xml"})
    EXPECT_TRUE(lists.count(name)) << name;
  for (const char* name : {"Victory", "Clock", "DaTing1", "Man\\BuJiao", "Woman\\120", "Man\\3Ji"})
    EXPECT_TRUE(sounds.count(name)) << name;
  for (const char* name : {"pic\\hand.cur", "Cursor.PNG", "SoundCfg.vol"}) EXPECT_TRUE(files.count(name)) << name;
  // Being in the manifest is not enough: each file must also be among the names the kit reports as
  // written.
  for (const auto& f : KitManifest().Files)
    EXPECT_TRUE(std::count(kit.Written().begin(), kit.Written().end(), f.Name)) << f.Name;
}

TEST_F(KitFolderTest, ThePackageDirectoryPassesThePackageReader) {
  const std::vector<TPackageEntry> entries = KitPackageEntries(KitManifest());
  TDynamicPkgReader* reader = MountedPkgReader();
  ASSERT_NE(reader, nullptr);
  std::set<std::string> names;
  for (const TPackageEntry& entry : entries) {
    // Names are lower-cased before they go into the set, so two entries that differ only in case
    // collide here.
    EXPECT_TRUE(names.insert(GbkLowerAscii(entry.Name)).second) << entry.Name;  // no two entries alike
    ASSERT_TRUE(VFSFileExists(entry.Name)) << entry.Name;
    TVirtualFile file;
    ASSERT_TRUE(file.Open(entry.Name));
    // The read asks for one byte more than the entry holds, so a stored file that is too long
    // shows in the count. For a body of 10 bytes the buffer has 11 and the read must return 10;
    // the spare byte is cut off before the contents are compared.
    std::string body(entry.Body.size() + 1, '\0');
    EXPECT_EQ(file.Read(body.data(), static_cast<int64_t>(body.size())), static_cast<int64_t>(entry.Body.size()));
    body.resize(entry.Body.size());
    EXPECT_EQ(body, entry.Body) << entry.Name;
  }
}

TEST_F(KitFolderTest, CursorsDecodeThroughTheClientsReaders) {
  std::string error;
  auto hand = LoadCursorFile(ClientPath("pic\\hand.cur"), error);
  ASSERT_NE(hand, nullptr) << error;
  EXPECT_EQ(hand->Image().Width, 32);
  EXPECT_EQ(hand->Image().HotX, 6);
  EXPECT_EQ(hand->Image().HotY, 1);
  EXPECT_EQ(hand->Image().Pixels[1 * 32 + 6] >> 24, 0xFFu);  // the hot spot is on the finger

  TBmpSurface arrow;
  arrow.LoadFromFile(ClientPath("Cursor.PNG").string(), true);
  EXPECT_EQ(arrow.GetWidth(), 32);
  EXPECT_EQ(arrow.GetPixel(1, 2) >> 24, 0xFFu);  // the soft cursor's hot spot is on the tip
  EXPECT_EQ(arrow.GetPixel(30, 2) >> 24, 0u);
}

TEST_F(KitFolderTest, EverySoundTheSettingsNameIsFoundAsAWav) {
  const TSoundConfig config = ReadSoundConfig();
  ASSERT_NE(config.Settings, nullptr);
  EXPECT_EQ(config.SoundFolder, kKitSoundFolder);
  EXPECT_EQ(config.ManFolder, kKitManFolder);
  EXPECT_EQ(config.WomanFolder, kKitWomanFolder);
  TSoundManagerBase manager;
  for (const TKitSoundEntry& sound : KitManifest().Sounds) {
    SCOPED_TRACE(sound.Folder + sound.FileName);
    // A sound without a key is not named by the settings, so for it only the file is looked up.
    if (!sound.Key.empty()) {
      EXPECT_EQ(config.SoundFileOf(sound.Key), sound.FileName);
    }
    // The name is passed without an extension; the lookup has to find the file and hand back the
    // full path, ending in .wav.
    const std::string folder = manager.RegionFolder(config.SoundFolder, "") + sound.Folder;
    std::string path;
    ASSERT_TRUE(manager.FindSoundFile(folder + sound.FileName, path));
    EXPECT_EQ(path, folder + sound.FileName + ".wav");
    TVirtualFile file;
    ASSERT_TRUE(file.Open(path));
    // A WAV file begins with RIFF, four bytes of size, then WAVE. Bytes 0 to 3 and 8 to 11 are
    // compared and the size between them is left out.
    char head[12] = {};
    ASSERT_EQ(file.Read(head, 12), 12);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
  }
}

// The sample log is the practice hall's start and its answer to one chat line, as the
// client's debug log writes them: the script reader plays back exactly those texts, and the
// message test server keeps one line per received text.
TEST(Kit, TheSampleLogHoldsWhatThePracticeHallSends) {
  TPracticeHallState state;
  TPracticeHall hall;
  hall.Name = Gbk("练习场");
  std::vector<TPracticeMessage> sent = PracticeHallStart("e2e", hall, state);
  const std::string chat = BuildGameMessage("[ch_Chat]", {"", Gbk("大家好")});
  const std::vector<TPracticeMessage> answer = PracticeHallAnswer(chat, "e2e", state);
  sent.insert(sent.end(), answer.begin(), answer.end());

  const std::string log = KitSampleLog();
  EXPECT_EQ(log, KitSampleLog()) << "the same bytes every time";
  const TScript script = ParseScript(log);
  std::vector<std::string> played, expected;
  // What the client received is what the server sends, so received lines become Send steps. The
  // chat line the client sent becomes an expectation and is not collected, which is why the script
  // has one step more than the texts compared.
  for (const TScriptStep& step : script.Steps)
    if (step.What == TScriptStep::Kind::Send) played.push_back(step.Text);
  for (const TPracticeMessage& m : sent) expected.push_back(BuildGameMessage(m.Name, m.Fields));
  EXPECT_EQ(played, expected);
  EXPECT_EQ(TMsgTestServerTool::ReceivedLines(log).size(), expected.size());
  EXPECT_EQ(script.Steps.size(), expected.size() + 1);  // and the chat line sent
}

TEST(Kit, SameBytesOnEveryRunAndNoTemporaryLeft) {
  TTempFolder a, b;
  WriteKit(a.Path());
  WriteKit(b.Path());
  // Comparing the maps covers the set of files as well as their bytes: a file found in one folder
  // only fails too.
  const auto first = filesOf(a.Path());
  EXPECT_EQ(first, filesOf(b.Path()));
  for (const auto& [name, bytes] : first) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(Kit, NoTwoNamesOfAFolderDifferOnlyInCase) {
  TTempFolder folder;
  WriteKit(folder.Path());
  std::map<std::string, std::string> seen;  // lower-cased path -> as written
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    // The whole relative path is lower-cased, folders included. A file system that ignores case
    // would keep such a pair as one file.
    const std::string path = entry.path().lexically_relative(folder.Path()).string();
    // try_emplace leaves an existing entry alone, so after a collision at->second still has the
    // first spelling for the message.
    const auto [at, fresh] = seen.try_emplace(GbkLowerAscii(path), path);
    EXPECT_TRUE(fresh) << path << " and " << at->second;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() / "pic/PaiRoom/AssistantTool/AssistantTool.xml"));
}

TEST(Kit, TwoWritersAtOnceLeaveWholeFiles) {
  // Two builds writing the kit at once: whatever a reader sees at any moment is one
  // writer's whole file, never a mix or a cut one.
  TTempFolder folder;
  const std::filesystem::path path = KitPath(folder.Path(), "pic\\KRT_Pic.pak");
  // The bodies differ in letter and in length, 1 MiB and 512 KiB, so a mixed or cut file equals
  // neither of them.
  const std::string a(1 << 20, 'a'), b(1 << 19, 'b');
  // The file must exist before the threads start: the reader would see a missing one as an empty
  // string and fail.
  WriteFileReplacing(path, a);
  std::atomic<bool> done{false};
  auto writer = [&](const std::string& bytes) {
    for (int i = 0; i < 40; ++i) WriteFileReplacing(path, bytes);
  };
  // std::thread copies its arguments, so each writer works on its own string while the reader
  // compares with the originals.
  std::thread first(writer, a), second(writer, b);
  std::thread reader([&] {
    while (!done.load()) {
      const std::string seen = readAll(path);
      EXPECT_TRUE(seen == a || seen == b) << seen.size();
    }
  });
  first.join();
  second.join();
  // Set only after both writers are joined, so the reader keeps looking for as long as anything
  // can still be written.
  done = true;
  reader.join();
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST(Kit, FileNamesStayApartWhenNamesDifferOnlyInCase) {
  TKitManifest manifest;
  manifest.Lists = {{"pic\\a.xml", "a", "test"}, {"pic\\b.xml", "b", "test"}, {"c.xml", "c", "test"}};
  // Rows and columns keep their defaults, which the clip line expected below shows as 1 and 1.
  auto entry = [](std::string list, std::string name, bool clip) {
    TKitPictureEntry e;
    e.List = std::move(list);
    e.Name = std::move(name);
    e.Clip = clip;
    return e;
  };
  manifest.Pictures = {entry("pic\\a.xml", "FlashDiamond", true), entry("pic\\a.xml", "flashdiamond", true),
                       entry("pic\\b.xml", "FLASHDIAMOND", false), entry("c.xml", "FlashDiamond", false),
                       entry("c.xml", "a\\b/../c", false)};
  // Names are kept apart per folder, not per list: the first three files all lie in pic, so they
  // get no suffix, ~2 and ~3, though the third belongs to another list. The list c.xml has no
  // folder, so its FlashDiamond starts afresh. Backslashes, slashes and dots become underscores,
  // which turns the last name into a_b____c.
  EXPECT_EQ(KitPictureFileNames(manifest), (std::vector<std::string>{"FlashDiamond.png", "flashdiamond~2.png",
                                                                    "FLASHDIAMOND~3.png", "FlashDiamond.png",
                                                                    "a_b____c.png"}));
  const std::string list = KitListText(manifest, manifest.Lists[0], KitPictureFileNames(manifest));
  // The suffix belongs to the file name alone; the clip keeps the name the client asks for.
  EXPECT_NE(list.find("<clip name=\"flashdiamond\" rows=\"1\" cols=\"1\" surface=\"flashdiamond\"/>"),
            std::string::npos);
  EXPECT_NE(list.find("filename=\"flashdiamond~2.png\""), std::string::npos);
}

}  // namespace
