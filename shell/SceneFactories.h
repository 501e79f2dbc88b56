#pragma once
// The scenes above the shell, as the main form sees them: just the operations it calls.
// The layers that build them (the server list, the hall, the table) register a factory at
// start-up; while a factory is empty the form stays on the screen it shows.
//
// A scene's finish callback only posts; the form frees scenes in its own handlers. A
// scene's destructor may fail: the form frees them so that a failure never stops the
// rest of a shut-down, hence the destructors that may throw.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/BusinessHelperInterface.h"
#include "protocol/ClientCommandBase.h"
#include "protocol/ServerRecords.h"

class VObject;
class AbstractScreen;
class IMsgRegister;
class IHallDisposerDoc;
struct TtagJoinSelf;
class AbstractSprite;
class VGameBase;

// What a scene is made on: the main form (its owner) and the screen every scene draws on.
struct TSceneHost {
  VObject* Owner = nullptr;
  AbstractScreen* GameScreen = nullptr;
};

using TSceneFinishEvent = std::function<void()>;

// The server list's result codes.
inline constexpr int32_t kServerListQuit = 1;
inline constexpr int32_t kServerListBackToLogin = 2;
inline constexpr int32_t kServerListRenewLink = 3;
inline constexpr int32_t kServerListEnterHall = 4;

class IServerListScene {
 public:
  virtual ~IServerListScene() noexcept(false) = default;
  virtual void SetOnFinish(TSceneFinishEvent onFinish) = 0;
  virtual void Start() = 0;
  virtual void SetMainServerData(const TtagMainServerData& data) = 0;
  // Posts the first step of the league availability query to itself.
  virtual void PostLeagueQuery() = 0;
  virtual void RefreshView() = 0;
  virtual int32_t ResultCode() const = 0;
  // The data with the chosen server.
  virtual TtagMainServerData MainServerData() const = 0;
  // The item store's page opens; the list then finishes with code 3.
  virtual void StoreAction() = 0;
};

// The hall document's finish codes.
enum class THallFinishCode : int32_t {
  None = 0,
  Exit = 1,
  Kicked = 2,
  LinkLost = 3,
  BackToServerList = 4,
  NotEnoughMoney = 5,
  JoinTable = 6,
};

class IHallScene {
 public:
  virtual ~IHallScene() noexcept(false) = default;
  virtual void SetOnFinish(TSceneFinishEvent onFinish) = 0;
  virtual void Start() = 0;
  virtual THallFinishCode FinishCode() const = 0;
  virtual void EnterHall(bool again) = 0;
  // Business messages go to handler while a table is open; nullptr: to the hall.
  virtual void SetBusinessHandler(IBusinessHandlerInterface* handler) = 0;
  // Releases the busy lock a table left held when it ended.
  virtual void ReleaseDispatcher() = 0;

  // What the table document is made on after a join: the hall link's dispatcher, its send
  // routine, the hall's own document of hall messages and the join record. All of them
  // live as long as the hall scene.
  virtual IMsgRegister& GetDispatcher() = 0;
  virtual TSendEvent GetSendFunction() = 0;
  virtual IHallDisposerDoc& GetHallDisposerDoc() = 0;
  virtual const TtagJoinSelf& GetJoinRecord() const = 0;
};

class ITableScene {
 public:
  virtual ~ITableScene() noexcept(false) = default;
  virtual void SetOnFinish(TSceneFinishEvent onFinish) = 0;
  virtual void Start() = 0;
  // Releases the dispatcher lock the hall took when the join was confirmed.
  virtual void UnlockDispatcher() = 0;
  // Sends the force-close command when a game is running.
  virtual void ForceCloseIfPlaying() = 0;
  virtual IBusinessHandlerInterface* BusinessHandler() = 0;
};

// The window-size chooser of the server list.
class IScreenTypeChooser {
 public:
  virtual ~IScreenTypeChooser() noexcept(false) = default;
  // The type's name is stored as the local setting ScreenType when it changes.
  virtual void SetScreenType(uint8_t type) = 0;
  virtual uint8_t GetScreenType() const = 0;
  virtual uint8_t GetScreenTypeSet() const = 0;
};

// The server list's own player card, which the hall layer builds: the list only fills it.
class IServerListCard {
 public:
  virtual ~IServerListCard() = default;
  // Name, subtitle (the region text), money, experience, grade and avatar of the own
  // record; the member sign off.
  virtual void ShowUser(const std::string& userName, const TtagUser& user) = 0;
};

// The card's sprite, for the list's tree, and its face (the same object).
struct TServerListCard {
  std::unique_ptr<AbstractSprite> Sprite;
  IServerListCard* Face = nullptr;
};
// Made on the list's resource set; raises when a picture the card needs is missing.
using TServerListCardFactory = std::function<TServerListCard(VGameBase& game)>;

// demo: the built-in demo server list instead of the logon's.
using TServerListFactory = std::function<std::unique_ptr<IServerListScene>(const TSceneHost& host, bool demo)>;
// The hall document over the data of the chosen server (client version and game code
// beside it; the game code twice, as the hall takes a code for each of its two uses).
using THallFactory = std::function<std::unique_ptr<IHallScene>(
    const TSceneHost& host, const TtagMainServerData& data, std::string_view version, std::string_view gameCode,
    std::string_view hallGameCode)>;
// The table document of the join the hall reported; it asks the hall for the dispatcher,
// the send routine and the join record.
using TTableFactory = std::function<std::unique_ptr<ITableScene>(const TSceneHost& host, IHallScene& hall)>;
using TScreenTypeChooserFactory = std::function<std::unique_ptr<IScreenTypeChooser>(const TSceneHost& host)>;

struct TSceneFactories {
  TServerListFactory ServerList;
  THallFactory Hall;
  TTableFactory Table;
  TScreenTypeChooserFactory ScreenTypeChooser;
  // Without it the server list shows no card.
  TServerListCardFactory ServerListCard;
  // What the scenes above keep for the whole run (the table pets' resources), freed with the
  // sound players while the picture packages are still mounted.
  std::function<void()> FreeRunResources;
};

// The factories start-up registered.
TSceneFactories& SceneFactories();
