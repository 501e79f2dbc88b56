#pragma once
// Pictures and a program folder for the resource-list tests: a temporary folder set as the
// program folder for the test's life, and PNG pictures whose pixel (x, y) carries x in red
// and y in green, so a test can tell which pixels reached a cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "graphics/ScreenScale.h"
#include "platform/Paths.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"

inline std::string GradientPng(uint32_t width, uint32_t height) {
  TPngFixture png;
  png.Width = width;
  png.Height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      png.Rows.push_back(static_cast<uint8_t>(x));
      png.Rows.push_back(static_cast<uint8_t>(y));
      png.Rows.push_back(0x40);
    }
  }
  return WritePng(png);
}

constexpr uint32_t GradientPixel(uint32_t x, uint32_t y) { return 0xFF000040u | (x & 0xFF) << 16 | (y & 0xFF) << 8; }

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    SetProgramFolder(folder.Path());
  }
  void TearDown() override {
    SetProgramFolder(saved_);
    SetScreenScale(1.0L);
  }

  TTempFolder folder;

 private:
  std::filesystem::path saved_;
};
