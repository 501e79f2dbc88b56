#pragma once
// A test on the resource kit: the kit's program folder and a resource set on a null screen,
// made with the lists a test asks for. Header only: the users link the kit themselves.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprites/GameBase.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/KitFolder.h"
#include "tests/support/NullScreen.h"

class KitGameTest : public ::testing::Test {
 protected:
  // below: as TKitFolder's.
  explicit KitGameTest(const std::string& below = {}) : kit(below) {}
  void TearDown() override { game.reset(); }

  // A resource set with the lists, made after the scale is set (the one before goes first).
  VGameBase& LoadGame(const std::vector<std::string>& lists) {
    game.reset();
    game = std::make_unique<VGameBase>(GraphicFactory(), &screen, 1);
    for (const std::string& list : lists) game->LoadXml(list);
    return *game;
  }

  TKitFolder kit;
  NullScreen screen;
  std::unique_ptr<VGameBase> game;
};
