#pragma once
// Bitmap clips for sprite tests: a grid of cells, each filled with a colour of its own, so a
// test can tell from one pixel which cell reached the screen.

#include <cstdint>
#include <memory>

#include "sprites/BitmapClip.h"
#include "tests/widgets/WidgetTestKit.h"

// The colour every pixel of cell i carries in the test clips.
inline TARGBColor32 cellColour(int i) { return 0xFF000000u | static_cast<uint32_t>(0x010203 * (i + 1)); }

// A rows x cols grid of w x h cells, each filled with its own colour.
struct ClipFixture {
  ClipFixture(int rows, int cols, int w, int h, bool transparent = false) {
    picture = MakeSurface(cols * w, rows * h, 0, transparent);
    for (int i = 0; i < rows * cols; ++i) {
      const int x0 = (i % cols) * w, y0 = (i / cols) * h;
      picture->GetCanvas().FillRect({x0, y0, x0 + w, y0 + h}, cellColour(i), false);
    }
    clip.SetSurface(rows, cols, picture.get(), false);
  }
  std::unique_ptr<AbstractSurface> picture;
  VBitmapClip clip;
};
