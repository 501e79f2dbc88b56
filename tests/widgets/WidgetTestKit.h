#pragma once
// Small surfaces from the graphic factory, read and written pixel by pixel.

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicInter.h"
#include "sprites/graphicFactoryInter.h"

inline std::unique_ptr<AbstractSurface> MakeSurface(int w, int h, TARGBColor32 fill,
                                                    bool transparent = false) {
  std::unique_ptr<AbstractSurface> s = GraphicFactory().CreateSurface();
  s->SetTransparent(transparent);
  s->SetWidth(w);
  s->SetHeight(h);
  s->GetCanvas().Clear(fill, false);
  return s;
}

inline TARGBColor32* PixelPtr(AbstractSurface& s, int x, int y) {
  TPixelsBuf buf;
  s.GetCanvas().GetPixelsBuf(buf);
  return reinterpret_cast<TARGBColor32*>(static_cast<uint8_t*>(buf.Bits) +
                                         static_cast<intptr_t>(y) * buf.Pitch) +
         x;
}

inline TARGBColor32 PixelAt(AbstractSurface& s, int x, int y) { return *PixelPtr(s, x, y); }

inline void SetPixel(AbstractSurface& s, int x, int y, TARGBColor32 c) { *PixelPtr(s, x, y) = c; }

// One character per pixel of a row: '#' where the pixel equals colour, '.' elsewhere.
inline std::string RowOf(AbstractSurface& s, int y, TARGBColor32 colour) {
  std::string row;
  for (int x = 0; x < s.GetWidth(); ++x) row += PixelAt(s, x, y) == colour ? '#' : '.';
  return row;
}
