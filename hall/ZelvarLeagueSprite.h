#pragma once
// The league on screen: an entry button with a glow and a pulse, and above it a host that
// opens the league panel with one tab per match kind (challenge and area). The controllers
// place it, hand it every "Match" and "RegionMatch" business message, and reach it through
// IZelvarLeagueSprite. What the player chose (panel open, last tab) and the last message of
// each kind outlive every league sprite, so a new scene shows the league as it was left.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hall/AreaMatchPanel.h"
#include "hall/BusinessAbstractSprite.h"
#include "hall/ChallengeMatchPanel.h"
#include "shell/KRTGameProcess.h"
#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"
#include "widgets/FrameSwitchSprite.h"
#include "widgets/HintSprite.h"

inline constexpr const char* kLastChooseMatch = "LastChooseMatch";
inline constexpr const char* kLastChooseAreaMatch = "LastChooseAreaMatch";

// The program-wide league view state.
struct TZelvarLeagueViewState {
  bool PanelOpen = false;
  std::string LastTab = kLastChooseMatch;
  std::string LastMatchName;
  std::string LastAreaMatchName;
};
TZelvarLeagueViewState& GetZelvarLeagueViewState();

class VZelvarLeagueButtonSprite : public AbstractSprite {
 public:
  explicit VZelvarLeagueButtonSprite(VGameBase& game);

  void SetOnClick(NotifyEvent e);
  void PlayGlow();
  void PlayPulse(VMotiveFrame::NotifyEvent onEnd);

  VButtonHintSprite* GetButton() const { return Button; }
  VStrMotiveFrame* GetGlow() const { return Glow; }
  VStrMotiveFrame* GetPulse() const { return Pulse; }

 private:
  VButtonHintSprite* Button = nullptr;
  VStrMotiveFrame* Glow = nullptr;
  VStrMotiveFrame* Pulse = nullptr;
};

class VTabSprite : public AbstractSprite {
 public:
  using TabEvent = std::function<void(VTabSprite* sender)>;

  VTabSprite(VGameBase& game, const std::string& stampName, const std::string& clipName);

  void Select();
  void Unselect();
  void SetOnClick(NotifyEvent e) { Button->SetOnClick(std::move(e)); }
  void SetOnSelect(TabEvent e) { OnSelect = std::move(e); }
  void SetOnUnselect(TabEvent e) { OnUnselect = std::move(e); }

  bool GetSelected() const { return Selected; }
  VButtonSprite* GetButton() const { return Button; }
  VBitmapSprite* GetStamp() const { return Stamp; }

 private:
  VButtonSprite* Button = nullptr;
  VBitmapSprite* Stamp = nullptr;
  bool Selected = false;
  TabEvent OnSelect, OnUnselect;
};

class VZelvarLeaguePanelSprite : public VBusinessAbstractSprite {
 public:
  using CloseEvent = std::function<void()>;

  VZelvarLeaguePanelSprite(VGameBase& game, const TZelvarLeagueData& data);

  void ApplyLeagueData(const TZelvarLeagueData& data);
  void ShowChallengeTab();
  void ShowAreaTab();
  void ChooseChallengeTab();
  void ChooseAreaTab();
  void SetOnClose(CloseEvent e) { OnClose = std::move(e); }
  // Each kind's last message, when the store holds it, to its panel.
  void ReplayStoredMessages();
  bool HandleBusiness(std::string_view name) override;

  VTabSprite* GetChallengeTab() const { return ChallengeTab; }
  VTabSprite* GetAreaTab() const { return AreaTab; }
  VChallengeMatchPanel* GetChallengePanel() const { return ChallengePanel; }
  VAreaMatchPanel* GetAreaPanel() const { return AreaPanel; }
  VButtonSprite* GetCloseButton() const { return CloseButton; }

 private:
  VButtonSprite* CloseButton = nullptr;
  VTabSprite* ChallengeTab = nullptr;
  VTabSprite* AreaTab = nullptr;
  VChallengeMatchPanel* ChallengePanel = nullptr;
  VAreaMatchPanel* AreaPanel = nullptr;
  bool HandlerChosen = false;
  CloseEvent OnClose;
};

class VZelvarLeagueSprite : public VBusinessAbstractSprite, public IZelvarLeagueSprite {
 public:
  static constexpr int32_t kBannerFrames = 32;

  VZelvarLeagueSprite(VGameBase& game, const TZelvarLeagueData& data);
  ~VZelvarLeagueSprite() override;

  // IZelvarLeagueSprite
  using AbstractSprite::Update;
  void Update(const TZelvarLeagueData& data) override;
  void SetVisible(bool visible) override { AbstractSprite::SetVisible(visible); }
  bool HandleBusiness(std::string_view name) override;

  // Moves the panel host, not the button (base pixels).
  void MovePanelBy(int32_t dx, int32_t dy);
  // Fired with the entry button as sender before the panel opens or closes.
  void SetOnLeagueClick(NotifyEvent e) { OnLeagueClick = std::move(e); }
  void TogglePanel();
  void HidePanel();
  void PlayMatchStart();
  void PlayMatchFinish();

  AbstractSprite* GetPanelHost() const { return PanelHost; }
  VZelvarLeaguePanelSprite* GetPanel() const { return Panel; }
  VZelvarLeagueButtonSprite* GetEntryButton() const { return EntryButton; }
  VFrameSwitchSprite* GetStartAnimation() const { return StartAnimation; }
  VFrameSwitchSprite* GetFinishAnimation() const { return FinishAnimation; }
  TAbstractAction* GetRunningAction() const { return Running.get(); }

 private:
  void playBanner(VFrameSwitchSprite* banner);

  VZelvarLeagueButtonSprite* EntryButton = nullptr;
  NotifyEvent OnLeagueClick;
  AbstractSprite* PanelHost = nullptr;
  VZelvarLeaguePanelSprite* Panel = nullptr;
  std::unique_ptr<TAbstractAction> Running;
  VFrameSwitchSprite* StartAnimation = nullptr;
  VFrameSwitchSprite* FinishAnimation = nullptr;
};
