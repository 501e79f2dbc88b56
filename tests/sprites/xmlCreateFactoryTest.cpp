/*
 * Loads resource lists written in XML and checks the pictures, clips and sprites they produce,
 * from single file names up to the whole set a screen holds. A list is read in document order:
 * surfaces are listed first, clips look them up by name, and sprite attributes are replaced by the
 * addresses of listed clips and surfaces before a sprite is made. Pictures stay unread until a
 * clip or a sprite needs them. Errors raise but keep the entries already read, while a file name
 * that leaves the allowed folders is only logged and skipped. Texts are GBK inside the program,
 * whatever encoding the list has.
 */
#include "sprites/xmlCreateFactory.h"

#include <gtest/gtest.h>

#include "foundation/VirtualFileSystem.h"
#include "platform/TextCodec.h"
#include "sprites/FileUtil.h"
#include "sprites/GameBase.h"
#include "sprites/Sprites.h"
#include "tests/sprites/ResourceTestKit.h"
#include "tools/writers/FheEncoder.h"
#include "tests/support/NullScreen.h"
#include "tests/support/FileFixtures.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/PeakMemory.h"

namespace {

TEST(IncludePathDelimiter, Cases) {
  // In GBK the second byte of a character can have the value of a backslash, so looking at the
  // last byte alone would take the last case for a path that already ends in a delimiter.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"C", "C:\\"},            // a bare drive
      {"C:", "C:"},
      {"pic\\", "pic\\"},
      {"pic", "pic\\"},
      {"pic\\sub", "pic\\sub\\"},
      {"1", "1\\"},             // a digit is no drive
      {"ab\x81\x5C", "ab\x81\x5C\\"},  // 0x5C as a second byte is no delimiter
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(IncludePathDelimiter(in), out) << in;
}

class ResourceListTest : public ProgramFolderTest {
 protected:
  // The body is passed without a declaration; the helper puts one in front, so these lists are
  // read as gb2312.
  void writeList(const std::string& name, const std::string& body) {
    folder.Write(name, "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n" + body);
  }
  VSurfaceList surfaces{GraphicFactory(), true};
  VBitmapClipList clips{GraphicFactory()};
  // The loader works on the two lists above, so it must be declared after them. It has no engine
  // and serves the tests whose lists hold no sprites.
  VXmlFactory loader{surfaces, clips, nullptr};
};

TEST_F(ResourceListTest, FileNamesResolveAgainstTheListsFolderThenTheProgramFolder) {
  // The name a.png exists in both folders, to show which one wins; b.png exists only in the
  // program folder; A2.PNG differs in case from the name asked for.
  folder.Write("pic/a.png", "x");
  folder.Write("pic/A2.PNG", "x");
  folder.Write("b.png", "x");
  folder.Write("a.png", "x");
  // Paths are GBK text in the program, so the folder's UTF-8 name is converted before it is joined
  // with others.
  const std::string abs = Utf8ToGbk(folder.Path().string());
  struct Case {
    std::string list, f;
    // No value means the name is refused, which is not the same as the empty result for an empty
    // name.
    std::optional<std::string> want;
  };
  // The result keeps the spelling of the list, so a2.png stays lower case although the file is
  // A2.PNG. The list's own path may climb with "..", but a name inside it may not: "..\a.png" is
  // refused from pic even though a.png exists in the program folder.
  const Case cases[] = {
      {"pic\\Hall.xml", "a.png", "pic\\a.png"},     // the list's folder first
      {"pic\\Hall.xml", "b.png", "b.png"},          // only the program folder has it
      {"pic\\Hall.xml", "c.png", "pic\\c.png"},     // nowhere: the list's folder
      {"pic\\Hall.xml", "a2.png", "pic\\a2.png"},   // found without regard to case
      {"pic\\Hall.xml", "sub\\.\\d.png", "pic\\sub\\d.png"},
      {"pic/Hall.xml", "a.png", "pic\\a.png"},
      {"Hall.xml", "a.png", "a.png"},
      {"..\\Common\\IconChat\\IconChat.xml", "1.gif", "..\\Common\\IconChat\\1.gif"},
      {"pic\\..\\Hall.xml", "e.png", "e.png"},
      {abs + "/pic/Hall.xml", "a.png", abs + "/pic/a.png"},
      {abs + "/pic/Hall.xml", "b.png", "b.png"},
      {"pic\\Hall.xml", "", ""},
      // Names from the list never leave the program's folders.
      {"pic\\Hall.xml", "C:\\pic\\a.png", std::nullopt},
      {"pic\\Hall.xml", "\\\\server\\share\\a.png", std::nullopt},
      {"pic\\Hall.xml", "/etc/passwd", std::nullopt},
      {"pic\\Hall.xml", "..\\a.png", std::nullopt},
      {"pic\\Hall.xml", "sub\\..\\..\\a.png", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VXmlFactory::ResolveFileName(c.list, c.f), c.want) << c.list << " + " << c.f;
  }
}

TEST_F(ResourceListTest, PicturesAndClipsAreListedUnloaded) {
  folder.Write("pic/btn.png", GradientPng(40, 10));
  // Element names differ in case here on purpose: SURFACE and Surface both count as surfaces.
  // Another element in the surface list is passed over, while the clip list accepts entries of
  // whatever name.
  writeList("pic/Hall.xml", R"(<Hall><Screen>
    <surfacelist>
      <surface name="btn" filename="btn.png" transparent="True"/>
      <SURFACE name="flat" filename="btn.png" transparent="0" autoscale="0"/>
      <Surface Name="ignored" FileName="btn.png" transparent="false"/>
      <surface name="alias" filename="btn.png" transparent="1" aliasname="Button"/>
      <other name="x" filename="btn.png" transparent="1"/>
    </surfacelist>
    <BitmapClipList>
      <clip name="btn4" rows="1" cols="4" surface="btn"/>
      <item name="btn2" rows="2" cols="1" surface="btn"/>
    </BitmapClipList></Screen></Hall>)");
  loader.LoadFromFile("pic\\Hall.xml");
  EXPECT_EQ(loader.GetXmlFileName(), "pic\\Hall.xml");
  // The four are btn, flat, alias and the entry whose attributes begin with capitals; the "other"
  // element adds nothing.
  ASSERT_EQ(surfaces.Count(), 4);
  AbstractSurface* btn = surfaces.Get("btn");
  EXPECT_EQ(btn->GetFileName(), "pic\\btn.png");
  EXPECT_TRUE(btn->GetTransparent());
  // No autoscale was given for this entry, so it is on by default.
  EXPECT_TRUE(btn->AutoScale);
  EXPECT_TRUE(btn->IsEmpty());
  EXPECT_FALSE(surfaces.Get("flat")->GetTransparent());
  EXPECT_FALSE(surfaces.Get("flat")->AutoScale);
  // Attribute names are exact: the entry gets an empty name and file name.
  EXPECT_EQ(surfaces.Get("")->GetFileName(), "");
  EXPECT_EQ(surfaces.Get("alias")->GetAliasName(), "Button");
  EXPECT_FALSE(surfaces.Contains("x"));

  ASSERT_EQ(clips.Count(), 2);
  EXPECT_EQ(clips.GetClip("btn4")->GetSurface(), btn);
  // Looking up a clip and its picture reads no file.
  EXPECT_TRUE(btn->IsEmpty());
  // The scale set after the list was read still applies, because the picture is read at the first
  // question about cells: 40 * 0.5 = 20 wide, and 20 / 4 = 5 per cell.
  SetScreenScale(0.5L);
  EXPECT_EQ(clips.GetClip("btn4")->GetCellWidth(), 5);  // loaded now, as four cells
  EXPECT_EQ(btn->GetWidth(), 20);
  // This clip has two rows, but the picture is not read again for them: its height of 10 * 0.5 = 5
  // gives 5 / 2 = 2 per cell.
  EXPECT_EQ(clips.GetClip("btn2")->GetCellHeight(), 2);  // the picture the first clip loaded
}

TEST_F(ResourceListTest, AListAndItsPicturesFromThePicturePackage) {
  // Eight opaque red pixels, stored below as card.fhe, while the list asks for card.png. The
  // picture must be found under the other extension and still report the name from the list.
  const std::vector<uint32_t> red(4 * 2, 0xFFFF0000);
  const auto package = folder.Write(
      "pic.pak", BuildPackage({{"pic\\table.xml", R"(<r><surfacelist><surface name="card" filename="card.png"
        transparent="1"/></surfacelist><bitmapcliplist><c name="cards" rows="1" cols="2" surface="card"/>
        </bitmapcliplist></r>)"},
                                {"pic\\card.fhe", EncodeFhe(4, 2, red)}})
                     .Bytes);
  InitializeVFS({package});
  // The package is unmounted by a destructor, so it is also released when an exception leaves the
  // test, and later tests do not find its files.
  struct Unmount {
    ~Unmount() { FinalizeVFS(); }
  } unmount;
  // The capital T differs from the stored table.xml, since names in a package are found without
  // regard to case.
  loader.LoadFromFile("pic\\Table.xml");
  EXPECT_EQ(surfaces.Get("card")->GetFileName(), "pic\\card.png");
  // The picture is 4 wide and the clip has two columns, which also shows that the packed picture
  // was really read.
  EXPECT_EQ(clips.GetClip("cards")->GetCellWidth(), 2);
}

TEST_F(ResourceListTest, ErrorsRaiseAndKeepWhatWasReadBefore) {
  folder.Write("a.png", GradientPng(4, 4));
  const std::string before = R"(<surface name="a" filename="a.png" transparent="1"/>)";
  struct Case {
    const char* what;
    std::string body;
  };
  // In each case a good entry comes before the bad one, so the test can tell a load that stopped
  // there from one that listed nothing. An empty autoscale is an error, although leaving the
  // attribute out is allowed.
  const Case cases[] = {
      {"bad transparent", "<surface name=\"b\" filename=\"a.png\" transparent=\"yes\"/>"},
      {"missing transparent", "<surface name=\"b\" filename=\"a.png\"/>"},
      {"bad autoscale", "<surface name=\"b\" filename=\"a.png\" transparent=\"1\" autoscale=\"\"/>"},
  };
  for (const Case& c : cases) {
    // New lists for each case keep the entry "a" of one case from hiding its absence in the next.
    VSurfaceList s(GraphicFactory(), true);
    VBitmapClipList k(GraphicFactory());
    writeList("l.xml", "<r><surfacelist>" + before + c.body + "</surfacelist></r>");
    EXPECT_THROW(VXmlFactory(s, k, nullptr).LoadFromFile("l.xml"), EResourceListError) << c.what;
    EXPECT_TRUE(s.Contains("a")) << c.what;
    EXPECT_FALSE(s.Contains("b")) << c.what;
  }
  // 99999999999 does not fit in 32 bits and must raise instead of wrapping to some other count.
  // Zero and negative counts are refused here as well, before they can divide a picture into
  // cells.
  const Case clipCases[] = {
      {"rows not a number", R"(<c name="k" rows="x" cols="1" surface="a"/>)"},
      {"rows missing", R"(<c name="k" cols="1" surface="a"/>)"},
      {"cols too large", R"(<c name="k" rows="1" cols="99999999999" surface="a"/>)"},
      {"no rows", R"(<c name="k" rows="0" cols="4" surface="a"/>)"},
      {"negative cols", R"(<c name="k" rows="1" cols="-4" surface="a"/>)"},
  };
  for (const Case& c : clipCases) {
    VSurfaceList s(GraphicFactory(), true);
    VBitmapClipList k(GraphicFactory());
    writeList("l.xml", "<r><surfacelist>" + before + "</surfacelist><bitmapcliplist>" + c.body +
                           "</bitmapcliplist></r>");
    EXPECT_THROW(VXmlFactory(s, k, nullptr).LoadFromFile("l.xml"), EResourceListError) << c.what;
    EXPECT_TRUE(s.Contains("a"));
    EXPECT_EQ(k.Count(), 0) << c.what;
  }
  // A clip of a picture not listed before it is the list's index error.
  writeList("l.xml", R"(<r><bitmapcliplist><c name="k" rows="1" cols="1" surface="later"/></bitmapcliplist>
    <surfacelist><surface name="later" filename="a.png" transparent="1"/></surfacelist></r>)");
  // The surface does stand in the list, but after the clip, and a clip is resolved the moment it
  // is read.
  EXPECT_THROW(loader.LoadFromFile("l.xml"), std::out_of_range);

  // A list that does not exist, one that is not well formed and one with no content raise the same
  // type, so a caller needs a single handler for them.
  EXPECT_THROW(loader.LoadFromFile("missing.xml"), EResourceListError);
  writeList("bad.xml", "<r><surfacelist></r>");
  EXPECT_THROW(loader.LoadFromFile("bad.xml"), EResourceListError);
  folder.Write("empty.xml", "");
  EXPECT_THROW(loader.LoadFromFile("empty.xml"), EResourceListError);
}

TEST_F(ResourceListTest, ANameThatLeavesTheProgramFoldersIsLoggedAndSkipped) {
  // The list lies in pic, so the first ".." reaches the program folder and the second one leaves
  // it.
  writeList("pic/l.xml", R"(<r><surfacelist>
      <surface name="out" filename="..\..\secret.png" transparent="1"/>
      <surface name="in" filename="in.png" transparent="1"/></surfacelist></r>)");
  // The capture must exist before the load, because the refused name is reported while the list is
  // read.
  DebugOutputCapture log;
  loader.LoadFromFile("pic\\l.xml");
  EXPECT_FALSE(surfaces.Contains("out"));
  EXPECT_TRUE(surfaces.Contains("in"));
  EXPECT_TRUE(log.Contains("..\\..\\secret.png"));
}

TEST_F(ResourceListTest, TextsAreGbkWhateverTheListsEncoding) {
  // The literals in this test are UTF-8, so the expected name is converted to GBK before it is
  // compared.
  const std::string name = Gbk("按钮");
  folder.Write("utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><surfacelist><surface name=\"按钮\" "
                           "filename=\"按钮.png\" transparent=\"1\"/></surfacelist></r>");
  folder.Write("bare.xml", "<r><surfacelist><surface name=\"按钮\" filename=\"a.png\" transparent=\"1\"/>"
                           "</surfacelist></r>");
  folder.Write("gbk.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?><r><surfacelist><surface name=\"" + name +
                              "\" filename=\"a.png\" transparent=\"1\"/></surfacelist></r>");
  // The second list has no declaration, and XML without one is UTF-8. All three lists must give
  // the same GBK name.
  for (const char* list : {"utf8.xml", "bare.xml", "gbk.xml"}) {
    VSurfaceList s(GraphicFactory(), true);
    VBitmapClipList k(GraphicFactory());
    VXmlFactory(s, k, nullptr).LoadFromFile(list);
    EXPECT_TRUE(s.Contains(name)) << list;
  }
  // The loop used its own lists, so the fixture's are still empty and the next load is the only
  // source of what is found in them.
  EXPECT_EQ(surfaces.Count(), 0);
  loader.LoadFromFile("utf8.xml");
  // The file name goes through the same conversion as the entry's name.
  EXPECT_EQ(surfaces.Get(name)->GetFileName(), name + ".png");
}

TEST_F(ResourceListTest, DeeplyNestedListsNeedNoStack) {
  std::string body;
  // A reader that called itself once per level would run out of stack at this depth. These
  // elements hold no sprites, so the limit on nested sprites does not apply.
  for (int i = 0; i < 200000; ++i) body += "<a>";
  body += R"(<surfacelist><surface name="deep" filename="a.png" transparent="1"/></surfacelist>)";
  for (int i = 0; i < 200000; ++i) body += "</a>";
  loader.LoadFromText("deep.xml", body);
  EXPECT_TRUE(surfaces.Contains("deep"));
}

// A sprite class for lists that make sprites; the client registers none.
class NamedSprite : public AbstractSprite {};

// Registers a sprite class for the length of one test. The registry is shared by the whole
// process, so the class is taken out again in TearDown; otherwise later tests would find it. The
// sample list has two sprites at the top level, the first of them with one child.
class SpriteEntries : public ResourceListTest {
 protected:
  void SetUp() override {
    ResourceListTest::SetUp();
    RegisterSpriteClass("TNamedSprite", [] { return std::make_unique<NamedSprite>(); });
  }
  void TearDown() override {
    UnregisterSpriteClass("TNamedSprite");
    ResourceListTest::TearDown();
  }
  const std::string list = R"(<r><surfacelist><surface name="a" filename="a.png" transparent="1"/></surfacelist>
    <spriteengine><sprite type="TNamedSprite" name="top"><sprite type="TNamedSprite" name="child"/></sprite>
    <sprite type="TNamedSprite" name="second"/></spriteengine></r>)";
};

TEST_F(SpriteEntries, AnUnregisteredClassFailsTheLoad) {
  folder.Write("a.png", GradientPng(2, 2));
  VSpriteEngine engine(0);
  // The class is looked up after the attributes have been resolved, so the failed load has already
  // read the picture but has added no sprite to the engine.
  try {
    VXmlFactory(surfaces, clips, &engine)
        .LoadFromText("l.xml", R"(<r><surfacelist><surface name="a" filename="a.png" transparent="1"/>
          </surfacelist><spriteengine><sprite type="TButton" name="b" pic="(surface)a"/></spriteengine></r>)");
    ADD_FAILURE() << "an unknown class must raise";
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TButton not found");
  }
  EXPECT_EQ(engine.GetSprites().Count(), 0);
  EXPECT_FALSE(surfaces.Get("a")->IsEmpty());  // "(surface)" loads the picture at once
  // A clip the attributes name must be listed.
  EXPECT_THROW(VXmlFactory(surfaces, clips, &engine)
                   .LoadFromText("l.xml", R"(<r><spriteengine><sprite type="TNamedSprite" name="b"
                      pic="(BitmapClip)nothing"/></spriteengine></r>)"),
               std::out_of_range);
}

TEST_F(SpriteEntries, ClipAndSurfaceAttributesBecomeTheirAddresses) {
  folder.Write("a.png", GradientPng(4, 2));
  // What the sprite factory is told of each entry.
  struct Recording : AbstractSpriteFactory {
    std::unique_ptr<AbstractSprite> CreateSprite(const std::string& name, const std::string& type,
                                                 const std::vector<std::string>& attributes) override {
      // The arguments are copied, because they are compared only after the load has returned.
      made.push_back({name, type, attributes});
      return std::make_unique<NamedSprite>();
    }
    struct Entry {
      std::string name, type;
      std::vector<std::string> attributes;
    };
    std::vector<Entry> made;
  } recording;
  VSpriteEngine engine(0);
  // Hides the fixture's loader, which has no engine. The recording factory must be set before the
  // load, as sprites are made while the text is read.
  VXmlFactory loader(surfaces, clips, &engine);
  loader.SetSpriteFactory(recording);
  loader.LoadFromText("l.xml", R"(<r><surfacelist><surface name="a" filename="a.png" transparent="1"/></surfacelist>
    <bitmapcliplist><c name="Cards" rows="1" cols="2" surface="a"/></bitmapcliplist>
    <spriteengine><sprite type="TNamedSprite" name="b" Clip="(BitmapClip)Cards" Other="(BITMAPCLIP)Cards"
      Pic="(Surface)a" Caption="OK Button" Mark="(bitmapclip"/></spriteengine></r>)");
  // Addresses travel as decimal text, so the expected strings are built in the same way from the
  // listed objects.
  auto address = [](const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); };
  const std::string clip = address(clips.GetClip("Cards"));
  const std::string picture = address(surfaces.Get("a"));
  // A fatal check, since the lines below index the first entry.
  ASSERT_EQ(recording.made.size(), 1u);
  EXPECT_EQ(recording.made[0].name, "b");
  EXPECT_EQ(recording.made[0].type, "TNamedSprite");
  // Names are lower-cased, plain values too; a clip or surface named by its prefix (in any
  // case) is its address; the name after the prefix keeps its case.
  EXPECT_EQ(recording.made[0].attributes,
            (std::vector<std::string>{"type=tnamedsprite", "name=b", "clip=" + clip, "other=" + clip,
                                      "pic=" + picture, "caption=ok button", "mark=(bitmapclip"}));
  // The sprite returned by the factory is handed on to the engine.
  EXPECT_EQ(engine.GetSprites().Count(), 1);
}

TEST_F(SpriteEntries, RegisteredClassesBuildTheTree) {
  VSpriteEngine engine(0);
  VXmlFactory(surfaces, clips, &engine).LoadFromText("l.xml", list);
  // Only the two outer sprites belong to the engine's own list; the nested one hangs below its
  // parent.
  ASSERT_EQ(engine.GetSprites().Count(), 2);
  AbstractSprite* top = engine.GetSprites().GetItem(0);
  ASSERT_EQ(top->GetChildren().Count(), 1);
  EXPECT_EQ(top->GetChildren().GetItem(0)->GetParent(), top);

  VSpriteList own;
  // Here the sprites go into a list given by the caller and the engine is not involved.
  VXmlFactory::CreateForList(surfaces, clips, own)->LoadFromText("l.xml", list);
  EXPECT_EQ(own.Count(), 2);
  VXmlFactory::CreateLists(surfaces, clips)->LoadFromText("l.xml", list);
  // The last loader has nowhere to put sprites and takes the surfaces only. Each of the three
  // loads added its own "a", as repeated names are kept.
  EXPECT_EQ(surfaces.Count(), 3);
}

// 30,000 nested entries (1.1 MB) are refused before one sprite is made; 256 levels load.
TEST_F(SpriteEntries, SpriteTreesDeeperThan256AreRefused) {
  // Builds a chain in which each sprite is the only child of the one before, so the depth equals
  // the number of sprites.
  auto nested = [](int depth) {
    std::string text = "<r><spriteengine>";
    for (int i = 0; i < depth; ++i) text += R"(<sprite type="TNamedSprite" name="s">)";
    for (int i = 0; i < depth; ++i) text += "</sprite>";
    return text + "</spriteengine></r>";
  };
  VSpriteEngine engine(0);
  const std::string deep = nested(30000);
  // Started after the text is built, so the text itself does not count towards the growth.
  TPeakMemoryScope peak;
  try {
    VXmlFactory(surfaces, clips, &engine).LoadFromText("deep.xml", deep);
    ADD_FAILURE() << "a list nested 30,000 deep must raise";
  } catch (const EResourceListError& e) {
    EXPECT_STREQ(e.what(), "deep.xml: sprites nested deeper than 256 levels");
  }
  // The growth is optional: where it cannot be measured the check is left out. The limit is 32
  // MiB.
  if (const auto grown = peak.Grown()) {
    EXPECT_LT(*grown, 32u << 20);
  }
  EXPECT_EQ(engine.GetSprites().Count(), 0);

  VXmlFactory(surfaces, clips, &engine).LoadFromText("l.xml", nested(256));
  ASSERT_EQ(engine.GetSprites().Count(), 1);
  // The top sprite counts as level 1, and the loop goes down through only children until it meets
  // a sprite with none.
  int depth = 1;
  for (AbstractSprite* s = engine.GetSprites().GetItem(0); s->GetChildren().Count() == 1; s = s->GetChildren().GetItem(0))
    ++depth;
  EXPECT_EQ(depth, 256);
  EXPECT_THROW(VXmlFactory(surfaces, clips, &engine).LoadFromText("l.xml", nested(257)), EResourceListError);
  // The one sprite is from the load of 256 levels; the refused list of 257 added no part of its
  // tree.
  EXPECT_EQ(engine.GetSprites().Count(), 1);
}

// The set a screen holds.
class GamePicResTest : public ProgramFolderTest {};

TEST_F(GamePicResTest, ListsLoadIntoOneSetAndRepeatNames) {
  folder.Write("pic/a.png", GradientPng(8, 2));
  folder.Write("pic/one.xml", R"(<r><surfacelist><surface name="a" filename="a.png" transparent="1"/>
    </surfacelist><bitmapcliplist><c name="a4" rows="1" cols="4" surface="a"/></bitmapcliplist></r>)");
  folder.Write("pic/two.xml", R"(<r><surfacelist><surface name="b" filename="a.png" transparent="0"/>
    </surfacelist></r>)");
  // Given no engine, the set makes one with default cursor 1 and owns it.
  VGamePicRes set(GraphicFactory(), 1, nullptr);
  EXPECT_TRUE(set.GetOwnsEngine());
  EXPECT_EQ(set.GetEngine().GetDefaultCursor(), 1);
  EXPECT_TRUE(set.GetSurfaces().GetLoadOnDemand());
  set.LoadXml("pic\\one.xml");
  set.LoadXml("pic\\two.xml");
  // The same list is loaded twice on purpose: the surfaces become a, b, a and the clip a4 is
  // listed twice, so a repeated load adds entries instead of replacing them.
  set.LoadXml("pic\\one.xml");
  EXPECT_EQ(set.GetSurfaces().Count(), 3);
  EXPECT_EQ(set.GetClips().Count(), 2);
  // Widgets keep cell views while the set lives; freeing it frees them before the pictures.
  EXPECT_EQ(set.GetClips().GetClip("a4")->GetCellSurface(3)->GetWidth(), 2);
  EXPECT_THROW(set.LoadXml("pic\\missing.xml"), EResourceListError);

  // Declared outside the block so that it outlives the set that borrows it; using it afterwards
  // shows that the set did not destroy it.
  VSpriteEngine shared(0);
  {
    VGamePicRes borrowed(GraphicFactory(), 1, &shared);
    EXPECT_FALSE(borrowed.GetOwnsEngine());
    EXPECT_EQ(&borrowed.GetEngine(), &shared);
  }
  EXPECT_EQ(shared.GetSprites().Count(), 0);
}


TEST(VGameBase, DrivesItsScreenWhileItLives) {
  // The screen must outlive the base, which lets go of it at the end of the inner block.
  NullScreen screen;
  {
    VGameBase base(GraphicFactory(), &screen, 1);
    EXPECT_TRUE(base.GetOwnsEngine());
    EXPECT_EQ(base.GetScreen(), &screen);
    EXPECT_EQ(screen.GetEngine(), &base.GetEngine());
    EXPECT_EQ(base.GetEngine().GetDefaultCursor(), 1);
    // Starts as null, so the comparison shows that the call filled it in.
    IShortCutEngine* shortCuts = nullptr;
    base.GetShortCutEngine(shortCuts);
    EXPECT_EQ(shortCuts, base.GetEngine().GetShortCutEngine());
  }
  // The engine belonged to the base and is gone by now, so a pointer left in the screen would
  // refer to a destroyed object.
  EXPECT_EQ(screen.GetEngine(), nullptr);
}

}  // namespace
