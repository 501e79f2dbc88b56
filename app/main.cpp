// The client's entry. The scenes of the layers above the shell register their factories
// here as they come (SceneFactories); until then the form stays on the screen it shows.

#include "shell/LoginForm.h"
#include "shell/Main.h"

int main() {
  InstallLoginDialog();
  return ProgramMain();
}
