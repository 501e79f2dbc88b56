/*
 * Holds the single factory table, created on the first call.
 */
#include "shell/SceneFactories.h"

TSceneFactories& SceneFactories() {
  static TSceneFactories factories;
  return factories;
}
