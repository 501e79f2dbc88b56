#pragma once
// How surfaces, rectangle views and sub-surfaces are made. One factory serves the whole
// program; every other unit reaches new surfaces only through GraphicFactory().

#include <memory>

#include "graphics/GraphicInter.h"

class AbstractScreen;
class PlatformWindow;

class AbstractGraphicFactory {
 public:
  virtual ~AbstractGraphicFactory() = default;

  // A new, empty editable surface.
  virtual std::unique_ptr<AbstractSurface> CreateSurface() = 0;
  // A read-only view of rect of source, which must outlive it.
  virtual std::unique_ptr<AbstractSurface> CreateConstView(AbstractSurface& source,
                                                           const TRect& rect);
  // An editable surface over surface's own memory limited to rect (clipped; 0 x 0 when
  // wholly outside), with surface's transparent flag: drawing on it draws on surface. It
  // must not outlive surface.
  virtual std::unique_ptr<AbstractSurface> CreateSubSurface(AbstractSurface& surface,
                                                            const TRect& rect) = 0;
  // A screen whose host control fills parent, which must outlive it.
  virtual std::unique_ptr<AbstractScreen> CreateScreen(PlatformWindow& parent) = 0;
};

// The one factory, made on first use.
AbstractGraphicFactory& GraphicFactory();

// A new, empty surface of the factory with the transparent flag set: for pictures that a
// sprite builds itself and draws by their alpha.
std::unique_ptr<AbstractSurface> CreateTransparentSurface();
