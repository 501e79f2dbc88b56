#pragma once
// The server list scene, between the logon and the hall: the game servers the main server
// listed, page by page, the web-page buttons of the left column with the store hint, and
// the player's choice reported through the result code (1 quit, 2 back to the login, 3
// renew the main-server link, 4 enter the chosen server).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/ServerRecords.h"
#include "shell/KRTGameProcess.h"
#include "shell/SceneFactories.h"

class VBitmapSprite;
class VFlashButton;
class VServerListSprite;
class VSoundButtonSprite;
class VStoreHintSprite;
class VSystemTool;
class VWebBrowserSprite;

// The web pages the buttons open (kind 0 item store, 2 guild, 4 avatar shop) with the
// user's name and password digest; the embedded browser installs it. Without one the
// button's page is logged as missing and the button does the rest of its work.
using TSignedPageOpener = std::function<void(int32_t kind, const std::string& url, const std::string& userName,
                                          const std::string& digest)>;
void SetSignedPageOpener(TSignedPageOpener opener);

// "    道具商场有部分道具赠送悟性哦。" (GBK).
std::string StoreHintText();

class TServerProcess : public TKRTGameProcess {
 public:
  TServerProcess(VObject* mainForm, AbstractScreen* screen);
  ~TServerProcess() override;

  void Start() override;
  void SetMainServerData(const TtagMainServerData& data) { data_ = data; }
  const TtagMainServerData& GetMainServerData() const { return data_; }
  void RefreshView();
  void StoreAction();
  void RefreshLeague(WParam step) override;
  uint8_t ResultCode() const { return resultCode_; }

  // The tool bar's two callbacks.
  void ExitAction();
  void ReturnAction();
  // While a page covers the scene the window size cannot be chosen and the tool bar's size
  // highlight is hidden; Restore brings back the highlight as it was.
  void SaveSizeChoice();
  void RestoreSizeChoice();
  // The left column for the league's availability.
  void LayOutLeft(bool leagueAvailable);
  // Places the cells of a page holding filledCount servers; a count outside 0..8 does nothing.
  void LayoutCells(int32_t filledCount);
  void ChooseServer(const std::string& name);
  void ShowStoreHint(const std::string& text, bool forced);
  // The news panel over the list, made after the first frame; the league page covering the
  // scene below the tool bar, opened once the web sign-on succeeds. Null without the web
  // engine (or before they are made).
  void CreateNewsPanel();
  void OpenLeaguePage();
  // The league page's commands: "updateWuXing" (the card's new money) and "closeWin".
  void LeagueCommand(const std::string& name, const std::string& params);
  VWebBrowserSprite* NewsPanel() const { return newsPanel_.get(); }
  VWebBrowserSprite* LeaguePage() const { return leaguePage_.get(); }

  VBitmapSprite* Background() const { return background_; }
  VServerListSprite* ServerList() const { return serverList_; }
  VSoundButtonSprite* PriorButton() const { return priorButton_; }
  VSoundButtonSprite* NextButton() const { return nextButton_; }
  VFlashButton* LeagueButton() const { return leagueButton_; }
  VFlashButton* StoreButton() const { return storeButton_; }
  VFlashButton* ConsortiaButton() const { return consortiaButton_; }
  VFlashButton* BeautyParlorButton() const { return beautyParlorButton_; }
  VStoreHintSprite* StoreHint() const { return storeHint_; }
  // Null while no card factory is registered.
  AbstractSprite* PlayerCard() const { return playerCard_; }
  VSystemTool* ToolBar() const { return toolBar_; }
  int32_t TwinkleCount() const { return twinkles_; }

  // The built-in demo data: nine servers under the user "ClientUserName".
  static TtagMainServerData DemoServerData();

 private:
  void Build();
  void finish(uint8_t code);
  void openPage(int32_t kind, const std::string& url);
  void copyCaption();

  TtagMainServerData data_;
  AbstractSprite* playerCard_ = nullptr;
  IServerListCard* playerCardFace_ = nullptr;
  uint8_t resultCode_ = 0;
  bool choosing_ = true;
  int32_t twinkles_ = 0;
  VBitmapSprite* background_ = nullptr;
  VBitmapSprite* webBackground_ = nullptr;
  VServerListSprite* serverList_ = nullptr;
  VSoundButtonSprite* priorButton_ = nullptr;
  VSoundButtonSprite* nextButton_ = nullptr;
  VFlashButton* leagueButton_ = nullptr;
  VFlashButton* storeButton_ = nullptr;
  VFlashButton* consortiaButton_ = nullptr;
  VFlashButton* beautyParlorButton_ = nullptr;
  VStoreHintSprite* storeHint_ = nullptr;
  VSystemTool* toolBar_ = nullptr;
  bool sizeHighlightWasVisible_ = false;
  TPoint storeButtonPlace_{};
  std::unique_ptr<VWebBrowserSprite> newsPanel_;
  std::unique_ptr<VWebBrowserSprite> leaguePage_;
};

// The process behind a scene CreateServerListScene made; null for any other.
TServerProcess* ServerProcessOf(IServerListScene* scene);

// The scene as the main form sees it; demo: over DemoServerData.
std::unique_ptr<IServerListScene> CreateServerListScene(const TSceneHost& host, bool demo);
