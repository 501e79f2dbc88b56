// The client's entry. The scenes of the layers above the shell register their factories
// here as they come (SceneFactories); until then the form stays on the screen it shows.

#include "hall/HallDoc.h"
#include "hall/ServerListCard.h"
#include "shell/LoginForm.h"
#include "shell/Main.h"
#include "shell/SceneFactories.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerProcess.h"
#include "table/InRoomDoc.h"
#include "table/PetsMotiveList.h"

int main() {
  InstallLoginDialog();
  SceneFactories().ServerList = CreateServerListScene;
  SceneFactories().ScreenTypeChooser = CreateScreenTypeChooser;
  SceneFactories().ServerListCard = CreateServerListCard;
  SceneFactories().Hall = [](const TSceneHost& host, const TtagMainServerData& data, std::string_view version,
                             std::string_view code, std::string_view gameCode) {
    return CreateHallScene(host, data, version, code, gameCode);
  };
  SceneFactories().Table = CreateTableScene;
  SceneFactories().FreeRunResources = FreePetsMotiveList;
  return ProgramMain();
}
