/*
 * Builds the one table of everything the kit's program folder consists of: picture lists, pictures
 * with their size, colour and caption, sounds, and loose files, each tagged with the loader that
 * asks for it. Nothing is drawn or written here. The screen functions append their rows through
 * ListBuilder, which stamps the current list file and loader on each picture, and build() runs
 * them in a fixed order. KitManifest() builds the table on the first call and then hands out the
 * same constant object, so positions in Pictures stay stable for callers that index into it. A
 * list must be registered once by a ListBuilder constructor; functions that add to it later go
 * through Extend.
 */
#include "tools/kit/KitManifest.h"

#include <string_view>

#include "platform/TextCodec.h"

namespace {

// Adds the entries of one list, all asked for by one loader unless an entry says otherwise.
class ListBuilder {
 public:
  // Registers the list at once, before it has entries. There is no check for a file already
  // registered, so constructing a second builder this way for the same file would put a second
  // record in Lists; use Extend for that.
  ListBuilder(TKitManifest& manifest, std::string_view file, std::string_view root, std::string_view loader)
      : manifest_(manifest), file_(file), loader_(loader) {
    // The list record keeps the loader given here even if Loader() is called straight afterwards.
    // PaiRoom.xml is recorded under "table controller", while its first picture, Cards, carries
    // "VCardSprite".
    manifest_.Lists.push_back({file_, std::string(root), loader_});
  }

  // More entries for a list another builder registered.
  static ListBuilder Extend(TKitManifest& manifest, std::string_view file, std::string_view loader) {
    // Picks the three-argument constructor, which leaves Lists alone. Nothing verifies that the
    // list exists, so the file name must be spelled exactly as where it was registered; a typo
    // would give entries whose list has no record.
    return ListBuilder(manifest, file, loader);
  }

  // Changes the loader for entries added after this call; earlier ones hold their own copy. The
  // text is a label and not necessarily a function name: "points-won panel" is used as one too.
  // Like the other chained methods it returns this same builder, so a chain on an unnamed builder
  // is valid only up to its semicolon.
  ListBuilder& Loader(std::string_view loader) {
    loader_ = loader;
    return *this;
  }

  // A picture of its own size; UTF-8 name and caption.
  ListBuilder& Picture(std::string_view name, TKitArt art, int32_t width, int32_t height, TARGBColor32 colour,
                       std::string_view caption = {}) {
    // A plain picture is a 1 x 1 grid with the clip flag false. Name and caption go through Gbk,
    // while the list file and the loader are stored as given. FrameStep is not set here and keeps
    // its default.
    manifest_.Pictures.push_back(
        {file_, Gbk(name), false, art, width, height, 1, 1, colour, Gbk(caption), loader_});
    return *this;
  }

  // A clip of cols x rows cells over a picture of the same name.
  ListBuilder& Clip(std::string_view name, TKitArt art, int32_t cellWidth, int32_t cellHeight, int32_t cols,
                    int32_t rows, TARGBColor32 colour, std::string_view caption = {}) {
    // The size stored is that of one cell, not of the whole picture: FlashDiamond with 32 x 32
    // cells in 8 columns and 1 row needs 256 x 32 pixels. The flag true tells a clip from a plain
    // picture, even when the grid is 1 x 1 as for FLScrollBG.
    manifest_.Pictures.push_back(
        {file_, Gbk(name), true, art, cellWidth, cellHeight, cols, rows, colour, Gbk(caption), loader_});
    return *this;
  }

  // A button clip: the four state cells in a row, normal first.
  ListBuilder& Button(std::string_view name, int32_t cellWidth, int32_t cellHeight, TARGBColor32 colour,
                      std::string_view caption) {
    // Leaves FrameStep at its default, and the single caption belongs to all four states. BtnOk
    // with 100 x 30 cells is thus 400 x 30 pixels, and its hover state, cell 1, begins at x = 100.
    return Clip(name, TKitArt::Button, cellWidth, cellHeight, 4, 1, colour, caption);
  }

  // Several buttons in one clip: row r holds every button's picture of state r (normal,
  // hover, pressed, disabled), so a button's states lie `buttons` cells apart.
  ListBuilder& Buttons(std::string_view name, int32_t cellWidth, int32_t cellHeight, int32_t buttons,
                       TARGBColor32 colour, std::string_view captions) {
    // Button b in state s is cell s * buttons + b. With the 3 buttons of ScreenSelectButton,
    // button 1 pressed (state 2) is cell 2 * 3 + 1 = 7, in row 2, column 1. The captions need one
    // "|"-separated part for each button, in the same order as the cells.
    Clip(name, TKitArt::Button, cellWidth, cellHeight, buttons, 4, colour, captions);
    // Clip has just appended the entry, so back() is this clip. Adding another picture between the
    // two lines would set the step on the wrong one.
    manifest_.Pictures.back().FrameStep = buttons;
    return *this;
  }

  // A digit clip: "0".."9", "+", "-" in a row.
  ListBuilder& Digits(std::string_view name, int32_t cellWidth, int32_t cellHeight, TARGBColor32 colour) {
    // Digit d is cell d, "+" is cell 10 and "-" is cell 11, which makes 12 cells. No caption is
    // passed, because for digit art the caption is the separator that would take the place of "+".
    return Clip(name, TKitArt::Digits, cellWidth, cellHeight, 12, 1, colour);
  }

  // One row of captioned cells, cell i showing the i-th of the "|"-separated captions.
  ListBuilder& Captions(std::string_view name, int32_t cellWidth, int32_t cellHeight, int32_t count,
                        TARGBColor32 colour, std::string_view captions) {
    // Uses the button art for plain labels. There is one row and FrameStep equals the number of
    // cells, so i / count is 0 for every cell i: all are drawn in the normal state, and i % count
    // picks caption i.
    Clip(name, TKitArt::Button, cellWidth, cellHeight, count, 1, colour, captions);
    // Without this step the cells would be read as successive states of one button sharing the
    // first caption.
    manifest_.Pictures.back().FrameStep = count;
    return *this;
  }

  // A date or time digit clip: "0".."9" and the separator as cell 10.
  ListBuilder& DateDigits(std::string_view name, int32_t cellWidth, int32_t cellHeight, TARGBColor32 colour,
                          std::string_view separator) {
    // The separator travels in the caption argument. Eleven cells hold the digits 0 to 9 and then
    // the separator at index 10, so these clips have no "-" cell of their own: with ":" the text
    // 12:05 uses cells 1, 2, 10, 0, 5.
    return Clip(name, TKitArt::Digits, cellWidth, cellHeight, 11, 1, colour, separator);
  }

 private:
  // Differs from the public constructor only by the missing root. It is private so that adding to
  // an existing list has to be written as Extend and cannot happen by forgetting an argument.
  ListBuilder(TKitManifest& manifest, std::string_view file, std::string_view loader)
      : manifest_(manifest), file_(file), loader_(loader) {}

  // Not owned. Entries are written straight into the caller's manifest, so the manifest must
  // outlive the builder.
  TKitManifest& manifest_;
  // A copy, not a view: callers pass temporaries, such as the joined path in petKind, which are
  // gone once the constructor's statement ends while a named builder goes on using the name.
  std::string file_;
  // The loader stamped on the next entry; Loader() replaces it.
  std::string loader_;
};

// Plain digits without padding, as the generated names need them: 3 gives "3", so the clip becomes
// Balance_3JiMotive and a five-point bid voice is named "5".
std::string decimal(int value) { return std::to_string(value); }

}  // namespace

// Pairs each sound key with a bare file name, without a folder. The names can't be derived from
// the keys (petSpitMoney is spit.wav), so a new sound needs both parts. Each call returns a fresh
// vector.
std::vector<TKitPetSound> KitPetSounds() {
  return {{"petAdvance", "advance.wav"}, {"petDead", "dead.wav"},   {"petEat0", "eat0.wav"},
          {"petEat1", "eat1.wav"},       {"petSpeak0", "speak0.wav"}, {"petSpeak1", "speak1.wav"},
          {"petSpitMoney", "spit.wav"}};
}

namespace {

// These names go into the file names letter for letter, mixed case included. KitAvatarLayerFiles
// combines each with every number, so one more name here adds kKitAvatarLayerCount files.
const char* const kAvatarLayerNames[] = {"houhair", "BigBody", "head", "QianHair", "BigDecorate"};

// The server screen comes first in the manifest, followed by the system tool, player and
// associator lists that are loaded with it. Names such as Prior, Next and FlashDiamond occur in
// other lists too, so a picture is identified by its list file together with its name.
void serverList(TKitManifest& m) {
  // A named builder, unlike most others here, because the loops below add entries over several
  // statements.
  ListBuilder list(m, "Server.xml", "Server", "TServerProcess.Build");
  list.Picture("ServerBackGround", TKitArt::Backdrop, 1024, 768, 0xFF1E3C6E, "Korvath")
      .Picture("WebBackground", TKitArt::Panel, 546, 158, 0xFF284878)
      .Clip("FlashDiamond", TKitArt::Strip, 32, 32, 8, 1, 0xFFFFFFFF)
      .Clip("sparkle_large", TKitArt::Strip, 48, 48, 8, 1, 0xFFFFF0C0)
      .Button("Prior", 76, 30, 0xFF3A6EA5, "上一页")
      .Button("Next", 76, 30, 0xFF3A6EA5, "下一页");
  // The flash buttons of the left column: one strip per state (1 normal, 2 hovered, 3 pressed).
  const std::pair<std::string_view, std::string_view> families[] = {
      {"ZelvarLeague", "联赛"}, {"PropCity", "道具商场"}, {"Consortia", "公会"}, {"BeautyParlor", "形象设计"}};
  // Indexed by s - 1 in the loop below, since the strip names count from 1: ZelvarLeague1 gets the
  // first colour and ZelvarLeague3 the last.
  const TARGBColor32 stateColours[] = {0xFF2E7D32, 0xFF43A047, 0xFF1B5E20};
  // Four families with three states give twelve strips, PropCity2 for example being the hovered
  // one of its family. The digit is part of the name, so the states are separate pictures and not
  // cells of one clip.
  for (const auto& [family, caption] : families)
    for (int s = 1; s <= 3; ++s)
      list.Clip(std::string(family) + decimal(s), TKitArt::Strip, 230, 80, 6, 1, stateColours[s - 1], caption);

  // From here on the entries belong to the server cells. The list is still Server.xml; only the
  // loader label changes.
  list.Loader("VServerListCellSprite.Create")
      .Clip("ServerTitleBcAction", TKitArt::Strip, 144, 64, 6, 1, 0xFFFDC378)
      .Picture("GameServerLink", TKitArt::Bar, 64, 12, 0xFF8A6A2A);
  // Number 7 is the large cell, 190 x 220, and 0 to 6 are 110 x 90. MouseEnterAction below repeats
  // this size rule, so a change to one has to be made in the other.
  for (int n = 0; n <= 7; ++n) {
    // The shade takes the width of its cell but is always 24 high. Its colour is 0 because
    // DrawShade has no colour parameter; the other Shade entries do the same.
    list.Button("GameServerBack" + decimal(n), n == 7 ? 190 : 110, n == 7 ? 220 : 90, 0xFF5A4A8A, "")
        .Picture("GameServerBackShade" + decimal(n), TKitArt::Shade, n == 7 ? 190 : 110, 24, 0);
  }
  // Three digit sets of the same size and colour, BetNumber0 to BetNumber2.
  for (int k = 0; k <= 2; ++k) list.Digits("BetNumber" + decimal(k), 16, 28, 0xFFFFE070);
  // Has the size of the large cell, number 7, and no number in its name.
  list.Clip("DefaultAction", TKitArt::Strip, 190, 220, 6, 1, 0xFF8080FF);
  // Begins at 3, so there is no MouseEnterAction0 to MouseEnterAction2, although the backgrounds
  // exist from 0.
  for (int n = 3; n <= 7; ++n)
    list.Clip("MouseEnterAction" + decimal(n), TKitArt::Strip, n == 7 ? 190 : 110, n == 7 ? 220 : 90, 6, 1,
              0xFFFFFFA0);

  // The bar is 78 x 8 and its background 80 x 10, which leaves a one-pixel rim when the bar is
  // centred. Experience and ExperienceBG in the player list keep the same relation (138 x 10 in
  // 140 x 12).
  list.Loader("VServerTitleSprite.Create")
      .Picture("PeopleCountBc", TKitArt::Panel, 80, 10, 0xFF303030)
      .Picture("PeopleCount", TKitArt::Bar, 78, 8, 0xFF40C040);
  list.Loader("VMinBetMultipleSprite.Create")
      .Picture("MinMoneyBc", TKitArt::Panel, 150, 24, 0xFF6A3A1A)
      .Picture("MinMoneyTitle", TKitArt::Panel, 66, 14, 0xFF6A3A1A, "最低倍数")
      .Digits("MinBetNumber", 8, 13, 0xFFFFFFFF);
  list.Loader("VStoreHintSprite.Create")
      .Picture("StoreHintBG", TKitArt::Panel, 230, 116, 0xFF7A5A20)
      .Button("BtnIKnow", 72, 28, 0xFFB07A20, "知道了");

  // The lists the scene adds after its own.
  ListBuilder(m, "pic\\SystemTool\\SystemTool.xml", "SystemTool", "VSystemTool.Create")
      .Picture("SystemToolBackground", TKitArt::Panel, 1024, 42, 0xFF1A2A48)
      .Picture("KRTLogo", TKitArt::Icon, 28, 28, 0xFFC08020, "K")
      .Picture("KRTGameName", TKitArt::Panel, 120, 24, 0xFF1A2A48, "Korvath")
      .Picture("ST_EditBackground", TKitArt::Panel, 200, 26, 0xFF101828)
      .Buttons("ST_Buttons", 40, 30, 8, 0xFF2A4A7A, "返|?|音|_|全|还|X|窗")
      .Picture("StopSign", TKitArt::Icon, 16, 16, 0xFFC02020, "X")
      .Picture("ScreenSelectLight", TKitArt::Shade, 110, 52, 0)
      .Clip("ScreenSelectMotive", TKitArt::Strip, 170, 40, 6, 1, 0xFFFFE080)
      .Loader("VScreenSelectSprite.Create")
      .Picture("ScreenSelectBg", TKitArt::Panel, 116, 72, 0xFF203458)
      .Buttons("ScreenSelectButton", 108, 20, 3, 0xFF2A4A7A, "全屏|窗口 1024|窗口 800")
      .Picture("ScreenSelectCheck", TKitArt::Icon, 12, 12, 0xFF30A030, "")
      // The hint bubble's 3 x 3 box: every screen with hints loads this list.
      .Loader("VHintSprite")
      .Clip("HintBC", TKitArt::Panel, 8, 8, 3, 3, 0xFF203048);
  // One list serves several sprites, and each Loader call opens the block of the next. The digit
  // clips have the signs at cells 10 and 11, so PetMoneyInc and PetMoneyDec can show a signed
  // amount from one clip; the two differ only in colour.
  ListBuilder(m, "pic\\Player\\Player.xml", "Player", "VPlayerInfoBaseSprite")
      .Picture("Experience", TKitArt::Bar, 138, 10, 0xFF40A0E0)
      .Picture("ExperienceBG", TKitArt::Panel, 140, 12, 0xFF202020)
      .Picture("GradeLabel", TKitArt::Panel, 60, 16, 0xFF705020, "等级")
      .Digits("GradeNumber", 8, 12, 0xFFFFFFFF)
      .Picture("ConsortiaGradeBg", TKitArt::Panel, 60, 16, 0xFF205070, "公会")
      .Digits("ConsortiaGradeNumber", 8, 12, 0xFFFFFFFF)
      .Digits("MoneyNumber", 11, 16, 0xFFFFE070)
      .Picture("SavvySign", TKitArt::Icon, 20, 20, 0xFF9050C0, "悟")
      .Picture("WinnerVisualizeBg", TKitArt::Panel, 100, 140, 0xFF304060)
      .Clip("HittingPlayer", TKitArt::Icon, 60, 60, 4, 1, 0xFF506080)
      .Loader("VHallPlayerInfoSprite")
      .Picture("HallCoverBg", TKitArt::Panel, 220, 190, 0xFF283858)
      .Picture("HallCover", TKitArt::Panel, 230, 110, 0xFF3A4A6A)
      .Picture("WinnerVisualizeCover", TKitArt::Frame, 120, 150, 0xFF806030)
      .Loader("VWinnerPlayerInfoSprite")
      .Clip("BalanceWinnerLight", TKitArt::Strip, 300, 300, 6, 1, 0xFFFFE080)
      .Picture("WinnerCover", TKitArt::Panel, 230, 110, 0xFF806030)
      .Picture("ZhuangSign", TKitArt::Icon, 40, 40, 0xFFC03020, "庄")
      .Loader("VRoomPlayerInfoSprite")
      .Picture("BottomCover", TKitArt::Panel, 300, 130, 0xFF3A4A6A)
      .Picture("TopCover", TKitArt::Panel, 300, 130, 0xFF34445E)
      .Picture("RightCover", TKitArt::Panel, 200, 130, 0xFF34445E)
      .Picture("LeftCover", TKitArt::Panel, 200, 130, 0xFF34445E)
      .Picture("BottomShadow", TKitArt::Shade, 300, 150, 0)
      .Picture("TopShadow", TKitArt::Shade, 300, 130, 0)
      .Picture("RightShadow", TKitArt::Shade, 200, 240, 0)
      .Picture("LeftShadow", TKitArt::Shade, 200, 240, 0)
      .Picture("VisualizeCover", TKitArt::Frame, 110, 110, 0xFF806030)
      .Picture("ConsortiaSign", TKitArt::Frame, 100, 100, 0xFF205070)
      .Clip("ConsortiaStar", TKitArt::Icon, 16, 16, 3, 1, 0xFFFFD040, "*")
      .Picture("RunAway", TKitArt::Icon, 40, 20, 0xFFC04020, "逃")
      .Picture("BreakLine", TKitArt::Icon, 40, 20, 0xFF808080, "断")
      .Picture("BigVisualizeCover", TKitArt::Panel, 160, 200, 0xFF283858)
      .Picture("BigVisualizeBg", TKitArt::Panel, 124, 170, 0xFF304060)
      .Button("BigVisualizeBtnClose", 24, 24, 0xFF8A2E2E, "X")
      .Picture("PKCupSign", TKitArt::Icon, 32, 32, 0xFFE0A020, "杯")
      .Picture("GeneralCupSign", TKitArt::Icon, 32, 32, 0xFFC0C0C0, "杯")
      .Clip("NetSpeed", TKitArt::Strip, 20, 16, 4, 1, 0xFF40C040)
      .Digits("PetMoneyInc", 14, 20, 0xFF40E040)
      .Digits("PetMoneyDec", 14, 20, 0xFFE04040)
      .Clip("FlashDiamond", TKitArt::Strip, 32, 32, 8, 1, 0xFFFFFFFF)
      .Clip("LightFlash", TKitArt::Strip, 48, 48, 4, 1, 0xFFFFF0C0)
      .Loader("VLoserPlayerInfoSprite")
      .Clip("BalanceLoserLight", TKitArt::Strip, 300, 200, 6, 1, 0xFF8080A0)
      .Picture("LoserCover", TKitArt::Panel, 300, 130, 0xFF404450)
      .Picture("LoserVisualizeCover", TKitArt::Frame, 110, 110, 0xFF606060);
  ListBuilder(m, "pic\\Associator\\Associator.xml", "Associator", "VAssociatorSprite")
      .Clip("Associator", TKitArt::Strip, 24, 24, 4, 1, 0xFFFFC040);
}

void messageBoxes(TKitManifest& m) {
  // The three buttons share one cell size, 100 x 30, so they are interchangeable in a row.
  ListBuilder(m, "MessageBox.xml", "MessageBox", "VMessageBox")
      .Picture("MessageBG", TKitArt::Panel, 313, 144, 0xFF284A7A)
      .Picture("EditBG", TKitArt::Panel, 250, 24, 0xFF101828)
      .Button("BtnOk", 100, 30, 0xFF2E7D32, "确定")
      .Button("BtnCancel", 100, 30, 0xFF8A2E2E, "取消")
      .Button("BtnInvite", 100, 30, 0xFF2E5A8A, "邀请");
}

void hall(TKitManifest& m) {
  // The entries after the first block belong to the room cells and to the guild notice.
  // BattleNumber is made with Clip instead of Digits because it has just 10 cells: the digits,
  // with no signs.
  ListBuilder(m, "Hall.xml", "Hall", "THallProcess.BuildScreen")
      .Picture("HallBG", TKitArt::Backdrop, 1024, 768, 0xFF1E3C5A, "")
      .Picture("AfficheBg", TKitArt::Panel, 500, 40, 0xFF2A3A5A)
      .Picture("PlayerShadow", TKitArt::Shade, 250, 600, 0)
      .Picture("FriendListBG", TKitArt::Panel, 196, 250, 0xFF24344E)
      .Button("btnPageFriend", 140, 22, 0xFF3A6EA5, "好友")
      .Button("btnPageBadMan", 140, 22, 0xFF6A3A3A, "黑名单")
      .Clip("FLScrollBG", TKitArt::Bar, 12, 140, 1, 1, 0xFF182438)
      .Button("FLScrollUp", 12, 12, 0xFF3A6EA5, "")
      .Button("FLScrollDown", 12, 12, 0xFF3A6EA5, "")
      .Button("FLScrollBar", 12, 24, 0xFF5A8EC5, "")
      .Picture("FLMoveBmp", TKitArt::Shade, 114, 23, 0)
      .Picture("FLSelectedBmp", TKitArt::Bar, 114, 23, 0xFF3A5A8A)
      .Button("Prior", 76, 30, 0xFF3A6EA5, "上一页")
      .Button("Next", 76, 30, 0xFF3A6EA5, "下一页")
      .Picture("RoomCellMB", TKitArt::Shade, 160, 150, 0)
      .Button("BtnInvite", 100, 30, 0xFF2E5A8A, "邀请")
      .Loader("VRoomListCellSprite.Create")
      .Button("BattleBG", 160, 150, 0xFF3A5A3A, "")
      .Picture("BattleLight", TKitArt::Shade, 100, 70, 0)
      .Clip("BattleNumber", TKitArt::Digits, 14, 22, 10, 1, 0xFFFFE070)
      // Cell 0 a playing player, cell 1 a waiting one.
      .Clip("People", TKitArt::Icon, 30, 34, 2, 1, 0xFFE0A040, "人")
      .Loader("TConsortiaAffiche")
      .Picture("AfficheBC", TKitArt::Panel, 720, 20, 0xFF2A3A5A);
  // The 3 x 3 panel clips (ChatBg here, HintBC in the system tool list) are boxes cut in nine
  // cells, and the 1 x 3 ones have a top, a middle and a bottom cell. The scroll bar clips hold
  // three buttons in the order up, down, thumb, so with FrameStep 3 the hovered thumb is cell 1 *
  // 3 + 2 = 5.
  ListBuilder(m, "pic\\Chat\\Chat.xml", "Chat", "VChatSprite")
      .Picture("ChatToolBg", TKitArt::Panel, 530, 30, 0xFF1C2C44)
      .Buttons("BtnChannel", 62, 22, 2, 0xFF2A5A8A, "普通|公会")
      .Buttons("BtnChatOperate", 28, 26, 5, 0xFF2A4A7A, "频|人|语|加|拒")
      .Button("BtnSend", 30, 22, 0xFF2E7D32, "发")
      .Loader("VHallChatSprite")
      .Picture("HallChatToolBg", TKitArt::Panel, 460, 30, 0xFF1C2C44)
      .Picture("HallChatEditBg", TKitArt::Panel, 454, 26, 0xFF101828)
      .Loader("VChatMemoSprite")
      .Clip("ChatBg", TKitArt::Panel, 8, 8, 3, 3, 0xFF142034)
      .Button("BtnChatUp", 16, 14, 0xFF2A4A7A, "上")
      .Button("BtnChatDown", 16, 14, 0xFF2A4A7A, "下")
      .Button("BtnChatClear", 14, 14, 0xFF8A2E2E, "清")
      .Clip("ChatScrollBarBg1", TKitArt::Panel, 14, 77, 1, 1, 0xFF0C1420)  // between the arrows
      .Clip("ChatScrollBarBg2", TKitArt::Panel, 14, 519, 1, 1, 0xFF0C1420)
      .Buttons("BtnChatScrollBar", 14, 14, 3, 0xFF3A5A8A, "^|v|=")
      .Loader("VChatUserListSprite")
      .Clip("UserListBg", TKitArt::Panel, 240, 20, 1, 3, 0xFF1A2A48)
      .Picture("ChatUserTitle", TKitArt::Panel, 100, 16, 0xFF1A2A48, "聊天对象")
      .Clip("UserListScrollBarBg", TKitArt::Panel, 12, 280, 1, 1, 0xFF0C1420)
      .Buttons("BtnUserListScrollBar", 12, 12, 3, 0xFF3A5A8A, "^|v|=")
      .Button("BtnUserListChannel", 230, 19, 0xFF24406A, "")
      // Row 0 holds the four group titles: contacts, guild, friends, team.
      .Buttons("ChatGroupTitle", 80, 17, 4, 0xFF24406A, "最近联系人|公会|好友|队伍")
      // Frame 0 a collapsed group, 1 an expanded one.
      .Buttons("BtnChannelState", 10, 10, 2, 0xFF24406A, "+|-")
      .Loader("VCommonPhraseSprite")
      .Clip("CommonPhraseBg", TKitArt::Panel, 200, 20, 1, 3, 0xFF1A2A48)
      .Picture("CommonPhraseStar", TKitArt::Icon, 8, 8, 0xFFE0C040, "*");
  // The three motive clips have equal cells and frame counts and differ in colour only, so one can
  // stand in for another without a change of layout.
  ListBuilder(m, "pic\\DaTing2\\Queue\\Queue.xml", "Queue", "VQueueSprite.Create")
      .Clip("QueueBg1", TKitArt::Panel, 230, 150, 4, 1, 0xFF2A4A7A)
      .Clip("QueueBg2", TKitArt::Panel, 230, 150, 4, 1, 0xFF7A4A2A)
      .Button("BtnQueue", 110, 40, 0xFF2E7D32, "排队")
      .Button("BtnQueueCancel", 80, 30, 0xFF8A2E2E, "取消")
      .Clip("BtnQueueMotive1", TKitArt::Strip, 104, 34, 4, 1, 0xFFFFFFA0)
      .Clip("BtnQueueMotive2", TKitArt::Strip, 104, 34, 4, 1, 0xFFFFF080)
      .Clip("BtnQueueMotive3", TKitArt::Strip, 104, 34, 4, 1, 0xFFFFE060)
      .Digits("QueueCountNumber", 18, 24, 0xFFFFFFFF);
  // Registered under HallReplay, separate from the PaiRoomReplay list that table() adds, although
  // both lie in the same folder and both contain a ReplaySign. The time digits have ":" at cell 10
  // and the date digits "-", while the Digits clips have "+" there.
  ListBuilder(m, "pic\\Replay\\HallReplay.xml", "HallReplay", "THallProcess.BuildScreen")
      .Button("BtnReplay", 100, 30, 0xFF5A3A8A, "录像")
      .Loader("VReplayListSprite")
      .Picture("ReplayListBG", TKitArt::Panel, 470, 222, 0xFF1E3A5E)
      .Picture("ReplaySign", TKitArt::Panel, 120, 22, 0xFF1E3A5E, "我的录像")
      .Captions("ReplayHeader", 48, 16, 5, 0xFF2A4A70, "玩家|级别|升级|输赢|时间")
      .Button("ReplayBtnClose", 22, 22, 0xFF8A2E2E, "X")
      .Picture("ReplaySpace", TKitArt::Panel, 440, 32, 0xFF18304E)
      .Button("ReplayScrollBG", 14, 182, 0xFF203048, "")
      .Buttons("ReplayScrollButton", 14, 14, 3, 0xFF3A6EA5, "^|v|=")
      .Loader("VReplayCellSprite")
      .Picture("ReplayMoveBmp", TKitArt::Panel, 440, 32, 0xFF2A5A8A)
      .Picture("ReplayPoint", TKitArt::Icon, 10, 10, 0xFFE0C040, "")
      .Buttons("BtnReplayOperate", 18, 16, 2, 0xFF3A6EA5, "删|留")
      .Picture("ReplayZhuang", TKitArt::Icon, 26, 26, 0xFFC03020, "庄")
      .Digits("ReplayJiNumber", 9, 12, 0xFFFFFFFF)
      .Digits("ReplayWinNumber", 9, 12, 0xFFFFE070)
      .Digits("ReplayLoseNumber", 9, 12, 0xFF70C0FF)
      .DateDigits("ReplayTimeNumber", 7, 10, 0xFFFFFFFF, ":")
      .DateDigits("ReplayDateNumber", 6, 9, 0xFFC0C0C0, "-");
  // The start and finish animations run over a grid of 8 x 4 = 32 frames. With cells of 232 x 150
  // each of the two pictures is 1856 x 600 pixels, which makes them far larger than the other
  // strips of this list.
  ListBuilder(m, "ZelvarLeague.xml", "ZelvarLeague", "VZelvarLeagueButtonSprite")
      .Button("BtnZelvarLeague", 90, 30, 0xFF7A3AA0, "联赛")
      .Clip("BtnZelvarLeagueAction", TKitArt::Strip, 114, 62, 8, 1, 0xFFE0A0FF)
      .Loader("VZelvarLeagueSprite")
      .Clip("MatchStartDongHua", TKitArt::Strip, 232, 150, 8, 4, 0xFFFFE080, "比赛开始")
      .Clip("MatchFinishDongHua", TKitArt::Strip, 232, 150, 8, 4, 0xFFFF9060, "比赛结束")
      .Loader("VZelvarLeaguePanelSprite")
      .Button("BtnClose", 20, 20, 0xFF8A2E2E, "X")
      .Button("BtnChallengeMatch", 100, 26, 0xFF2A4A7A, "挑战赛")
      .Picture("TabChallengeMatchStamp", TKitArt::Panel, 98, 24, 0xFF4A7ABA, "挑战赛")
      .Button("BtnAreaMatch", 100, 26, 0xFF2A4A7A, "地区赛")
      .Picture("TabAreaMatchStamp", TKitArt::Panel, 98, 24, 0xFF4A7ABA, "地区赛")
      .Loader("VChallengeMatchPanel")
      .Picture("ChallengeMatchPanel", TKitArt::Panel, 270, 230, 0xFF1E2E4E)
      .Picture("MatchRankBack", TKitArt::Panel, 250, 124, 0xFF24385E)
      .Clip("MatchRankUpDongHua", TKitArt::Strip, 24, 40, 11, 1, 0xFF40E040, "升")
      .Clip("MatchRankDownDongHua", TKitArt::Strip, 24, 40, 11, 1, 0xFFE04040, "降")
      .Picture("MatchProgressBack", TKitArt::Panel, 220, 80, 0xFF24385E, "排队中")
      .Picture("ProgressSpanSign", TKitArt::Icon, 20, 30, 0xFFC0C0C0, "/")
      .Digits("MatchQueueNumAlready", 14, 22, 0xFFFFE070)
      .Digits("MatchQueueNumBound", 14, 22, 0xFFFFFFFF)
      .Picture("MatchFinishBack", TKitArt::Panel, 230, 150, 0xFF24385E, "")
      .Digits("MatchRankIndex", 18, 29, 0xFFFFD040)
      .Picture("MatchHeart", TKitArt::Icon, 30, 30, 0xFFE04060, "心")
      .Digits("MatchHeartPrize", 12, 30, 0xFFFFE070)
      .Picture("MatchNoticeBack", TKitArt::Panel, 240, 120, 0xFF24385E)
      .Loader("VAreaMatchPanel")
      .Picture("AreaMatchPanel", TKitArt::Panel, 270, 230, 0xFF1E2E4E)
      .Picture("RankIndexsBack", TKitArt::Panel, 200, 130, 0xFF24385E, "")
      .Picture("RankIndexsMatchNameBack", TKitArt::Panel, 150, 21, 0xFF2A4A7A)
      .Digits("RankIndexsSelfIndex", 30, 77, 0xFFFFD040);
  ListBuilder(m, "pic\\ad\\Advertisment.xml", "Advertisment", "VDeskAdvertisment")
      .Picture("QRCode", TKitArt::Panel, 150, 140, 0xFFF0F0F0, "扫一扫")
      .Button("Close", 20, 20, 0xFF8A2E2E, "X");
}

// The table screen's decor and buttons, in the table controller's own list.
void tableScreen(TKitManifest& m) {
  // Adds to PaiRoom.xml, so table() must have registered that list. The loader changes to the
  // money and revenue pictures and then back to TPaiRoomForm, so that gameStart is again filed
  // under the form.
  ListBuilder::Extend(m, "PaiRoom.xml", "TPaiRoomForm")
      // Opaque round the desk: the screen's repaint draws on what the last frame left.
      .Picture("BackGround", TKitArt::Rim, 1024, 768, 0xFF3A2A1A, " ")
      .Picture("Desk", TKitArt::Backdrop, 944, 632, 0xFF1E6E3A, " ")
      .Picture("Rule", TKitArt::Panel, 594, 338, 0xFF2A7E4A, "")
      .Clip("flashdiamond", TKitArt::Strip, 32, 32, 8, 1, 0xFFFFFFFF)
      .Button("BtnStart", 134, 50, 0xFFB07A20, "开始")
      .Button("KouDi", 134, 50, 0xFF2E7D32, "扣底")
      .Button("HitCards", 134, 50, 0xFF2E7D32, "出牌")
      .Button("BtnGiveUp", 134, 50, 0xFF8A2E2E, "投降")
      .Button("BtnFirstHitHistory", 96, 30, 0xFF3A6EA5, "上一轮")
      .Button("BtnNextHitHistory", 96, 30, 0xFF3A6EA5, "下一轮")
      .Button("btnDaiDa", 96, 30, 0xFF3A6EA5, "托管")
      .Button("btnUnDaiDa", 96, 30, 0xFF8A2E2E, "取消托管")
      .Picture("ShuiPaiError", TKitArt::Panel, 150, 40, 0xFF8A2E2E, "甩牌失败")
      .Picture("GiveIn", TKitArt::Panel, 576, 200, 0xFF5A2A2A, "投降")
      .Picture("JinBi", TKitArt::Icon, 32, 32, 0xFFE0B030, "金")
      .Loader("TPaiRoomForm.NewMoneyChangeNumber")
      .Digits("WinJinBiMoney", 16, 24, 0xFFFFE070)
      .Digits("LoseJinBiMoney", 16, 24, 0xFF70C0FF)
      .Loader("TPaiRoomForm.NewRevenuePicture")
      .Picture("Revenue", TKitArt::Panel, 24, 70, 0xFF5A4A20, "服务费")
      .Digits("RevenueNumber", 16, 20, 0xFFFFE070)
      .Loader("TPaiRoomForm")
      .Clip("gameStart", TKitArt::Strip, 400, 120, 6, 1, 0xFFFFE080, "开始");
}

// The opening's panels: the bid and trump boxes, the seat bubbles with the bid marks, the
// bid information panel with its flying pictures, the points-won panel and the bottom sign.
void openingPanels(TKitManifest& m) {
  // DealCase goes into the table's own list; the panels after it each register a list of their
  // own.
  ListBuilder::Extend(m, "PaiRoom.xml", "TPaiRoomForm.GetDealCase")
      .Picture("DealCase", TKitArt::Panel, 156, 220, 0xFF5A3A1A);
  // The 25 bid buttons run downwards from 120 to 0 in steps of 5, so a bid is button (120 - bid) /
  // 5: 80 is button 8. Its hovered picture is cell 1 * 25 + 8 = 33. Changing the bids means
  // changing the count and the captions together.
  ListBuilder(m, "pic\\PaiRoom\\JiaoFenKuang\\JiaoFenKuang.xml", "JiaoFenKuang", "VJiaoFenSprite")
      .Picture("JiaoFenBg", TKitArt::Panel, 460, 350, 0xFF243850)
      .Picture("JiaoFenCover", TKitArt::Shade, 460, 350, 0)
      .Clip("JiaoFenTitle", TKitArt::Strip, 220, 60, 6, 1, 0xFFFFE080, "叫分")
      .Buttons("BtnJiaoFen", 40, 40, 25, 0xFF3A6EA5, "120|115|110|105|100|95|90|85|80|75|70|65|60|55|50|45|40|35|30|25|20|15|10|5|0")
      .Button("BtnBuJiaoFen", 100, 40, 0xFF8A2E2E, "不叫");
  // The suit order is spades, hearts, clubs, diamonds, and BigHuaSe in the bid information list
  // follows it too. Clubs are button 2, so their four states are cells 2, 6, 10 and 14. Reordering
  // the captions moves the suits to other cells.
  ListBuilder(m, "pic\\PaiRoom\\JiaoZhuKuang\\JiaoZhuKuang.xml", "JiaoZhuKuang", "VJiaoZhuSprite")
      .Picture("JiaoZhuBg", TKitArt::Panel, 305, 225, 0xFF243850)
      .Picture("JiaoZhuCover", TKitArt::Shade, 305, 225, 0)
      .Clip("JiaoZhuTitle", TKitArt::Strip, 195, 50, 6, 1, 0xFFFFE080, "叫主")
      .Buttons("BtnJiaoZhu", 80, 70, 4, 0xFF3A6EA5, "黑桃|红桃|梅花|方块")
      .Loader("VButterFly")
      .Clip("ZhuangJiaKouDi", TKitArt::Strip, 220, 60, 6, 1, 0xFFFFE080, "庄家扣底");
  // Three users share this list: the seat bubbles, the trump label and the bid marks of the form.
  // The bubbles and their lights have the same 180 x 180 size, so a light covers its bubble
  // exactly.
  ListBuilder(m, "pic\\PaiRoom\\Popup\\Popup.xml", "Popup", "VPopupOperateSprite")
      .Picture("BottomPaoBg", TKitArt::Panel, 180, 180, 0xFFF0F0E0)
      .Picture("RightPaoBg", TKitArt::Panel, 180, 180, 0xFFF0F0E0)
      .Picture("TopPaoBg", TKitArt::Panel, 180, 180, 0xFFF0F0E0)
      .Picture("BottomPaoLight", TKitArt::Shade, 180, 180, 0)
      .Picture("RightPaoLight", TKitArt::Shade, 180, 180, 0)
      .Picture("TopPaoLight", TKitArt::Shade, 180, 180, 0)
      .Picture("PopupBuJiao", TKitArt::Panel, 120, 50, 0xFF8A2E2E, "不叫")
      .Digits("JiaoFenPopNum", 32, 44, 0xFFC03020)
      .Loader("TPaiRoomForm.NewZhuInfoLabel")
      .Picture("ZhuInfoLabel", TKitArt::Panel, 100, 70, 0xFFF0F0E0)
      .Picture("ChongGuanLabel", TKitArt::Panel, 100, 40, 0xFFE0C040)
      .Picture("wuzhu1", TKitArt::Panel, 70, 40, 0xFF8A2E2E, "无主")
      .Digits("ZhuInfoPopNum", 16, 24, 0xFFC03020)
      .Loader("TPaiRoomForm")
      .Picture("BuJiaoFen", TKitArt::Panel, 64, 30, 0xFF8A2E2E, "不叫")
      .Digits("JiaoFenNum1", 26, 32, 0xFFFFE070);
  // The small digits exist in a normal and a light set with identical cells, so they can be
  // swapped in place. JiaoFenBeiShu starts at x2, which puts multiplier k in cell k - 2, and a
  // fourth multiplier would need both a caption and a higher count.
  ListBuilder(m, "pic\\PaiRoom\\JiaoFenMianBan\\JiaoFenMianBan.xml", "JiaoFenMianBan", "VJiaoFenMianBan")
      .Picture("JiaoFenMianBanBg", TKitArt::Panel, 260, 110, 0xFF203458)
      .Picture("JiaoZi", TKitArt::Panel, 40, 22, 0xFF203458, "叫分")
      .Digits("JiaoFenSmallNumber", 20, 26, 0xFFFFE070)
      .Digits("JiaoFenSmallNumberLight", 20, 26, 0xFFFFFFFF)
      .Clip("DiamondsMotive", TKitArt::Strip, 60, 60, 6, 1, 0xFFE04040, "方块")
      .Clip("ClubMotive", TKitArt::Strip, 60, 60, 6, 1, 0xFF404040, "梅花")
      .Clip("HeartsMotive", TKitArt::Strip, 60, 60, 6, 1, 0xFFE04040, "红桃")
      .Clip("SpadeMotive", TKitArt::Strip, 60, 60, 6, 1, 0xFF404040, "黑桃")
      .Captions("JiaoFenBeiShu", 40, 24, 3, 0xFFC03020, "x2|x3|x4")
      .Loader("TPaiRoomForm")
      .Digits("JiaoFenBigNumber", 68, 96, 0xFFFFD040)
      .Captions("BigHuaSe", 200, 200, 4, 0xFFF0F0E0, "黑桃|红桃|梅花|方块");
  // The numbered pictures form three levels with their own colours, and the three backgrounds also
  // differ in size. The KouDi digit clips use "x" as their separator, so cell 10 is a
  // multiplication sign there and not "+".
  ListBuilder(m, "pic\\PaiRoom\\DeFenMianBan\\DeFenMianBan.xml", "DeFenMianBan", "VDeFenMianBan")
      .Clip("DeFenMianBanBg1", TKitArt::Strip, 340, 160, 6, 1, 0xFF203458)
      .Clip("DeFenMianBanBg2", TKitArt::Strip, 320, 230, 6, 1, 0xFF6A4A20)
      .Clip("DeFenMianBanBg3", TKitArt::Strip, 340, 250, 6, 1, 0xFF8A2E2E)
      .Clip("DeMotive1", TKitArt::Strip, 60, 60, 6, 1, 0xFFFFE080, "得分")
      .Clip("DeMotive2", TKitArt::Strip, 60, 60, 6, 1, 0xFFFF8040, "得分")
      .Digits("DeFenNum1", 28, 40, 0xFFFFE070)
      .Digits("DeFenNum2", 28, 40, 0xFFFFA040)
      .Digits("DeFenNum3", 28, 40, 0xFFFF5030)
      .Digits("DeFenNumLight", 28, 40, 0xFFFFFFFF)
      .Loader("VKouDiSprite")
      .Picture("KouDiSign1", TKitArt::Panel, 200, 34, 0xFF203458, "扣底")
      .Picture("KouDiSign2", TKitArt::Panel, 200, 34, 0xFF6A4A20, "扣底")
      .DateDigits("KouDiNum1", 18, 26, 0xFFFFE070, "x")
      .DateDigits("KouDiNum2", 18, 26, 0xFFFFFFFF, "x");
}

// The trick history's boxes, in the table controller's own list.
void trickHistory(TKitManifest& m) {
  // Only two pictures, filed under the sprite that shows them but stored in PaiRoom.xml.
  ListBuilder::Extend(m, "PaiRoom.xml", "VHitHistorySprite")
      .Picture("HitHistoryBack", TKitArt::Panel, 220, 120, 0xFF243850)
      .Picture("hithistoryLight", TKitArt::Icon, 24, 24, 0xFFFFD040, "");
}

// The guild match: the compete board, the start and end banners, in the table's list.
void guildBoard(TKitManifest& m) {
  // CountDown has ":" at cell 10, whereas ConsortiaPrizeNumber has "+" there. MatchName is a row
  // of labels, cell 0 to 2 in the order of the captions, all in the normal state.
  ListBuilder::Extend(m, "PaiRoom.xml", "TConsortiaCompeteSprite")
      .Picture("ConsortiaCompeteBG", TKitArt::Panel, 496, 37, 0xFF1E2E4E)
      .Picture("ShengWangSign", TKitArt::Icon, 30, 24, 0xFFE0B030, "声")
      .Digits("ConsortiaPrizeNumber", 7, 12, 0xFFFFE070)
      .DateDigits("CountDown", 8, 12, 0xFFFFFFFF, ":")
      // Cell 0 the sign, cell 1 its glow.
      .Clip("MatchSign", TKitArt::Icon, 26, 26, 2, 1, 0xFFE04040, "赛")
      .Captions("MatchName", 60, 26, 3, 0xFF8A5A20, "连胜王|大赢家|大胜王")
      .Picture("LightBC", TKitArt::Shade, 224, 37, 0)
      .Picture("SrcLight_Up", TKitArt::Panel, 60, 37, 0xFFFFF0A0)
      .Picture("SrcLight_Down", TKitArt::Panel, 60, 37, 0xFF80C0FF)
      .Loader("TMatchStartSprite")
      .Clip("MatchStart", TKitArt::Strip, 276, 120, 2, 1, 0xFFFFE080, "比赛开始")
      .Clip("MatchEnd", TKitArt::Strip, 276, 120, 2, 1, 0xFFFF9060, "比赛结束");
}

// The table's extras: the server-substitute overlay.
void tableExtras(TKitManifest& m) {
  // Extends the same list twice, because the overlay and the guild match pictures have different
  // loaders; a Loader call in one chain would give the same entries.
  ListBuilder::Extend(m, "PaiRoom.xml", "VSvrReplace")
      .Clip("BowknotReplace", TKitArt::Strip, 212, 60, 6, 1, 0xFFE0A030, "托管中")
      .Button("CancelSvrReplaceBtn", 250, 40, 0xFF8A2E2E, "取消托管");
  // The guild match at the table: points banner, cup celebrations.
  ListBuilder::Extend(m, "PaiRoom.xml", "TPaiRoomProcess guild match")
      .Picture("MatchGainPoint", TKitArt::Panel, 160, 52, 0xFF2E7D32, "公会积分")
      .Picture("MatchLossPoint", TKitArt::Panel, 160, 52, 0xFF8A2E2E, "公会积分")
      .Digits("MatchGainPointNum", 20, 30, 0xFFFFE070)
      .Clip("BeiGuang", TKitArt::Strip, 600, 400, 4, 1, 0xFFFFF0A0)
      .Clip("CupMotive", TKitArt::Strip, 220, 260, 4, 1, 0xFFE0A020, "杯")
      .Clip("RenQun", TKitArt::Strip, 380, 160, 3, 1, 0xFF6080C0, "人群")
      .Captions("GeneralMatchName", 240, 60, 3, 0xFFC08020, "连胜王|大赢家|清光王");
}

// The practice pet kind: its motions, and the sound list with its sounds, in "pic\\Pet\\K\\".
void petKind(TKitManifest& m) {
  // Starts from a std::string so that the joins with + work whatever string type the kind has.
  const std::string folder = std::string("pic\\Pet\\") + kKitPetKind + "\\";
  // The kind names the folder, the list file and the list's root alike: a kind called K gives
  // pic\Pet\K\K.xml with root K. A new kind therefore needs its name in one place only.
  ListBuilder list(m, folder + kKitPetKind + ".xml", kKitPetKind, "TPetsMotiveList");
  // Seven motions of 64 x 64 cells in one row, with 3 to 5 frames depending on the motion. The
  // cell size equals that of petDefault in the Pet list, which serves kinds without their own
  // motion.
  list.Clip("active", TKitArt::Strip, 64, 64, 4, 1, 0xFF60C060, "乐")
      .Clip("dead", TKitArt::Strip, 64, 64, 3, 1, 0xFF707070, "倒")
      .Clip("eat", TKitArt::Strip, 64, 64, 4, 1, 0xFFE0A040, "吃")
      .Clip("talk", TKitArt::Strip, 64, 64, 4, 1, 0xFF60A0E0, "说")
      .Clip("upgrade", TKitArt::Strip, 64, 64, 5, 1, 0xFFF0D040, "升")
      .Clip("spitmoney", TKitArt::Strip, 64, 64, 4, 1, 0xFFFFC030, "吐")
      .Clip("runout", TKitArt::Strip, 64, 64, 4, 1, 0xFF80C0C0, "跑");
  m.Files.push_back({folder + kKitPetKind + "Sound.vol", "TPetSoundManager"});
  for (const TKitPetSound& sound : KitPetSounds()) m.Files.push_back({folder + sound.File, "TPetSoundManager"});
}

void table(TKitManifest& m) {
  // Registers PaiRoom.xml before the functions called further down extend it. The card grids have
  // 11 x 5 = 55 cells, which is 54 cards and the back as the last cell: card n is cell n - 1, so
  // card 54 is cell 53. FenCards uses the same grid at about half the size.
  ListBuilder(m, "PaiRoom.xml", "PaiRoom", "table controller")
      .Loader("VCardSprite")
      .Clip("Cards", TKitArt::Cards, 92, 125, 11, 5, 0xFFFFFFFF)
      .Clip("CardShadow", TKitArt::Shade, 16, 16, 3, 3, 0)
      .Picture("DealCard", TKitArt::CardBack, 92, 125, 0)
      .Loader("VHandCardSpriteEx.ShowWinnerLight")
      .Picture("WinnerLight", TKitArt::Frame, 320, 170, 0xFFFFD040)
      .Loader("points-won panel")
      .Clip("FenCards", TKitArt::Cards, 46, 62, 11, 5, 0xFFFFFFFF);
  // BtnColorSelect has four buttons and so 16 cells, and its captions set which colour name goes
  // with which cell. BtnColor and BtnSave, by contrast, are single buttons with their states side
  // by side.
  ListBuilder(m, "Pic\\PaiRoom\\AssistantTool\\AssistantTool.xml", "AssistantTool", "VPaiRoomAssistantToolSprite")
      .Picture("AssistantToolBg", TKitArt::Panel, 200, 56, 0xFF243850)
      .Button("BtnColor", 44, 32, 0xFF3A6EA5, "桌")
      .Picture("RecordSign", TKitArt::Icon, 44, 32, 0xFFC03030, "录")
      .Clip("SaveMotive", TKitArt::Strip, 58, 46, 6, 1, 0xFFFFE080)
      .Button("BtnSave", 44, 32, 0xFF3A8A3A, "存")
      .Loader("VColorSelectSprite")
      .Picture("ColorSelectBg", TKitArt::Panel, 80, 125, 0xFF203458)
      .Buttons("BtnColorSelect", 74, 26, 4, 0xFF2A4A7A, "经典|湖蓝|翠绿|暗紫");
  // The frame, digits and bar come as a large set ending in _B and a small one ending in _S. Their
  // sizes belong together, so a change in one set should be checked against the others of that
  // set; the two balls are shared.
  ListBuilder(m, "pic\\TimeBank\\TimeBank.xml", "TimeBank", "VTimeBankCountDownSprite")
      .Picture("TmBackground_B", TKitArt::Frame, 98, 100, 0xFF705020)
      .Picture("TmBackground_S", TKitArt::Frame, 70, 72, 0xFF705020)
      .Digits("TmCountDownNum_B", 16, 22, 0xFFFFE070)
      .Digits("TmCountDownNum_S", 14, 20, 0xFFFFE070)
      .Clip("TmCountDownPic_B", TKitArt::Bar, 58, 34, 2, 1, 0xFF40A0E0)
      .Clip("TmCountDownPic_S", TKitArt::Bar, 46, 30, 2, 1, 0xFF40A0E0)
      .Picture("TmBall", TKitArt::Icon, 12, 12, 0xFFFFC040)
      .Clip("TmPushBall", TKitArt::Strip, 40, 40, 6, 1, 0xFFFFE080);
  // The replay controls at the table. The button widths vary with the captions: two characters fit
  // in 56 pixels, four get 110.
  ListBuilder(m, "pic\\Replay\\PaiRoomReplay.xml", "PaiRoomReplay", "VReplayControlSprite")
      .Picture("ReplayDt_MB", TKitArt::Shade, 1024, 48, 0)
      .Picture("ReplayControlBG", TKitArt::Panel, 1024, 40, 0xFF101828)
      .Picture("ReplaySign", TKitArt::Panel, 200, 24, 0xFF101828, "录像回放中")
      .Button("BtnReplayPlay", 56, 30, 0xFF2E7D32, "播放")
      .Button("BtnReplayPause", 56, 30, 0xFF2E5A8A, "暂停")
      .Button("BtnReplaySave", 110, 30, 0xFF7A5A20, "复制数据")
      .Button("BtnReplayExit", 110, 30, 0xFF8A2E2E, "退出回放");
  // The functions from here on rely on the PaiRoom.xml record made at the top of table(). Since
  // other lists were added in between, the entries of PaiRoom.xml are not contiguous in Pictures:
  // select them by their list file, never by a range of positions.
  tableScreen(m);
  tableExtras(m);
  petKind(m);
  openingPanels(m);
  trickHistory(m);
  guildBoard(m);
  // Three groups in one list: the pet's own sprite, its information box, and the parts shared by
  // the pets at the table. The three buttons of pr_PetInfoButtons have their states 3 cells apart,
  // so the disabled third one is cell 3 * 3 + 2 = 11.
  ListBuilder(m, "pic\\Pet\\Pet.xml", "Pet", "VprPetSprite")
      // One cell per state: 0 no pet, 1 to 4 happy to in danger, 5 the egg.
      .Clip("pr_PetBg", TKitArt::Icon, 90, 90, 6, 1, 0xFF304858)
      .Picture("pr_PetEgg", TKitArt::Icon, 56, 56, 0xFFE8E0C0, "蛋")
      .Picture("pr_PetCover", TKitArt::Shade, 90, 90, 0)
      .Picture("pr_PetAddPoint", TKitArt::Icon, 24, 24, 0xFF40D040, "+")
      .Clip("pr_PetNormalMotive1", TKitArt::Strip, 56, 56, 4, 1, 0xFF60A0E0, "宠")
      .Clip("pr_PetNormalMotive2", TKitArt::Strip, 56, 56, 4, 1, 0xFF60C0C0, "宠")
      .Clip("pr_PetNormalMotive3", TKitArt::Strip, 56, 56, 4, 1, 0xFF6080E0, "宠")
      .Clip("pr_PetNormalMotive4", TKitArt::Strip, 56, 56, 4, 1, 0xFF8080E0, "宠")
      .Clip("pr_PetHappyMotive", TKitArt::Strip, 56, 56, 5, 1, 0xFFF0C040, "乐")
      .Clip("pr_PetHungeryMotive", TKitArt::Strip, 56, 56, 3, 1, 0xFFE08040, "饿")
      .Clip("pr_PetDangerousMotive", TKitArt::Strip, 56, 56, 3, 1, 0xFFE04040, "危")
      .Button("BtnPetEat", 40, 22, 0xFF3A8A3A, "喂")
      .Button("BtnPetInfo", 22, 22, 0xFF3A5A9A, "i")
      .Loader("VPetInfoSprite")
      .Picture("pr_PetInfoBg", TKitArt::Panel, 226, 100, 0xFF283C58)
      .Button("pr_PetInfoBtnExit", 20, 20, 0xFF8A2E2E, "X")
      .Buttons("pr_PetInfoButtons", 60, 56, 3, 0xFF3A6EA5, "幸运|几率|喂养")
      .Picture("pr_PetInfoPointBg", TKitArt::Panel, 42, 18, 0xFF101828)
      .Picture("pr_PetInfoRemainPointLabel", TKitArt::Panel, 120, 18, 0xFF283C58, "剩余点数")
      .Digits("pr_PetInfoRemainPointNumber", 10, 16, 0xFFFFE070)
      // The table pets: name plate, bubble, coin, and the motion of a kind without its own.
      .Loader("TPetMotiveSprite")
      .Picture("petselfnameback", TKitArt::Panel, 96, 50, 0xFF2E5A3A)
      .Picture("petothernameback", TKitArt::Panel, 96, 50, 0xFF3A4A6A)
      .Picture("petgradetag", TKitArt::Icon, 24, 14, 0xFFC08020, "级")
      .Digits("petgradenumber", 8, 12, 0xFFFFE070)
      .Picture("petexperience", TKitArt::Bar, 86, 6, 0xFF40C0F0)
      .Picture("petchatback", TKitArt::Panel, 116, 60, 0xFFF0F0E0)
      .Picture("petjinbi", TKitArt::Icon, 16, 16, 0xFFFFD030, "")
      .Clip("petDefault", TKitArt::Strip, 64, 64, 4, 1, 0xFF80A0C0, "宠")
      .Digits("petexperienceaddnumber", 11, 12, 0xFF60F060);
  // Kept in a named variable because the chain is interrupted by the loop over the levels.
  ListBuilder balance(m, "Balance.xml", "Balance", "VBalanceSprite");
  balance.Picture("BalanceBackground", TKitArt::Shade, 1024, 768, 0)
      .Digits("WinnerNumber", 18, 26, 0xFFFFE070)
      .Digits("LoserNumber", 18, 26, 0xFF70C0FF)
      .Digits("AddExperienceNumber", 14, 20, 0xFF40E040)
      .Clip("Balance_JiaoBg", TKitArt::Panel, 400, 110, 2, 1, 0xFF203458)
      .Digits("Balance_JiaoNumber0", 28, 40, 0xFFFFE070)
      .Digits("Balance_JiaoNumber1", 28, 40, 0xFFFFFFFF)
      .Picture("Balance_Jiao", TKitArt::Panel, 80, 30, 0xFF203458, "叫分")
      .Clip("Balance_DeBg", TKitArt::Panel, 402, 110, 2, 1, 0xFF6A4A20)
      .Digits("Balance_DeNumber0", 28, 40, 0xFFFFA040)
      .Digits("Balance_DeNumber1", 28, 40, 0xFFFFFFFF)
      .Picture("Balance_De", TKitArt::Panel, 80, 30, 0xFF6A4A20, "得分")
      .Picture("Balance_ZhuangSurrender", TKitArt::Panel, 260, 90, 0xFF5A2A2A, "庄家投降")
      .Picture("Balance_XiaoGuang", TKitArt::Panel, 300, 100, 0xFFC03020, "小光")
      .Picture("Balance_GuoZhuang", TKitArt::Panel, 300, 100, 0xFFC03020, "过庄")
      .Digits("Balance_JiNumber", 60, 90, 0xFFFFD040)
      .Picture("Balance_Ji", TKitArt::Panel, 200, 100, 0xFFC03020, "级")
      .Clip("Balance_DaGuangMotive", TKitArt::Strip, 400, 140, 6, 1, 0xFFFFE080, "大光");
  // Six clips, Balance_3JiMotive to Balance_8JiMotive. The number appears in both the name and the
  // caption, so level 5 reads 升5级.
  for (int level = 3; level <= 8; ++level)
    balance.Clip("Balance_" + decimal(level) + "JiMotive", TKitArt::Strip, 400, 140, 6, 1, 0xFFFFE080,
                 "升" + decimal(level) + "级");
  // Comes after the loop simply because a chain can't span it; the entry still belongs to the same
  // list and loader.
  balance.Picture("BalanceContinue", TKitArt::Panel, 1024, 28, 0xFF101828, "点击继续");
}

// Adds effects, loops and voices, 36 + 3 + 128 entries. Keys are not unique over the whole table,
// since both voice folders repeat the same ones; look a voice up by folder and name together.
void sounds(TKitManifest& m) {
  // Configured sounds, each under its own key in the sound folder.
  const char* const effects[] = {
      "Victory", "GameStart", "SomeOneStart", "Experience", "Advance", "Lose", "SeizePai", "JinBiFly",
      "FirstPlaceChange", "GainPoint", "Goal", "MatchShow", "PlaceDown", "PlaceUp", "Sign", "Task", "HuaSeAppear",
      "HuaSeFlare", "HuaSeFly", "JiaoFenKuang", "JiaoFenNumFlare", "AddScore", "ScoreErJi", "ScoreSanJi",
      "ScoreYiJi", "MatchStart", "MatchEnd", "MatchRankUp", "MatchRankDown", "Clock", "Money", "Light",
      // Region sounds fall back to these when a region folder lacks them.
      "JiaoFen", "XuanHuaSe", "ShuaiPaiCuoWu", "MaiDiPai"};
  // The key is used twice, as the configured key and as the file's name, so these two can't differ
  // for an effect.
  for (const char* key : effects) m.Sounds.push_back({key, "", key, "TSoundManager", 150});
  // The waiting and hall music has its own loader label and a larger last value than the effects.
  for (const char* key : {"DaTing1", "DaTing2", "waiting"}) m.Sounds.push_back({key, "", key, "TSoundManager loop", 600});

  // Voices: configured ones, then the bid and level voices named by their number.
  const char* const voices[] = {"DuanXian", "TaoPao", "FangPian", "HeiTao", "HongTao", "MeiHua", "TouXiang",
                                "XiaoGuang", "GuoZhuang", "DaGuang", "Butt", "DiaoZhu", "SeriateButt",
                                "ShuaiCard", "ChongGuan", "BuJiao"};
  // Both folders get the same set: 16 configured voices, 40 bids and 8 levels, 64 entries each. A
  // voice added to the loop body is thus made for both.
  for (const char* folder : {kKitManFolder, kKitWomanFolder}) {
    for (const char* key : voices) m.Sounds.push_back({key, folder, key, "TSoundManager.PlayVoice", 100});
    // Bids from 5 to 200 in steps of 5, both ends included. They carry no configured key and are
    // found by their number, so 85 is just "85". The range goes beyond the 120 of the bid buttons.
    for (int points = 5; points <= 200; points += 5)
      m.Sounds.push_back({"", folder, decimal(points), "TSoundManager.PlayBidVoice", 80});
    // Levels 1 to 8 become "1Ji" to "8Ji", again without a key. The suffix keeps level 5 apart
    // from the bid of 5 in the same folder.
    for (int level = 1; level <= 8; ++level)
      m.Sounds.push_back({"", folder, decimal(level) + "Ji", "TSoundManager.PlayLevelVoice", 80});
  }
}

// The order of the calls is the order of Lists, Pictures and Sounds, so moving one renumbers the
// pictures after it. That does no harm to callers that take names and pictures from the same
// manifest, but a stored index would go stale.
TKitManifest build() {
  TKitManifest m;
  serverList(m);
  messageBoxes(m);
  hall(m);
  table(m);
  sounds(m);
  m.Files = {{"pic\\hand.cur", "LoadHandCursor"},
             {"Cursor.PNG", "VYPaintBox soft cursor"},
             {"SoundCfg.vol", "ReadSoundConfig"},
             {"RegionCfg.vol", "ReadSoundConfig"},
             {kKitLocalSettings, "LoadLocalCfg (VisualizePath)"}};
  // One entry per layer and number, taken from KitAvatarLayerFiles so that the manifest and other
  // users of that function agree on the names.
  for (const std::string& file : KitAvatarLayerFiles()) m.Files.push_back({file, "FindAvatarFile"});
  return m;
}

}  // namespace

// Gives full relative paths, all numbers of one layer before the next layer, and numbers counting
// from 1: the first is the visualize path followed by houhair1.png. No separator is inserted, so
// kKitVisualizePath has to bring its own.
std::vector<std::string> KitAvatarLayerFiles() {
  std::vector<std::string> files;
  for (const char* layer : kAvatarLayerNames)
    for (int n = 1; n <= kKitAvatarLayerCount; ++n) files.push_back(std::string(kKitVisualizePath) + layer + decimal(n) + ".png");
  // Five layer names times kKitAvatarLayerCount entries; a count of 0 would give an empty list.
  return files;
}

// Callers may keep the reference for as long as the program runs and may call this in a loop
// without cost, as KitMain does when it pairs name i with Pictures[i]. The first call does the
// work, and the language guarantees a single initialisation even with several threads. Should
// build() throw, the exception reaches the caller and the next call tries again.
const TKitManifest& KitManifest() {
  static const TKitManifest manifest = build();
  return manifest;
}
