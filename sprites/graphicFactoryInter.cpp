/*
 * Supplies the factory's default read-only view and a shorthand for new surfaces that are drawn by
 * their alpha, made through the shared factory.
 */
#include "sprites/graphicFactoryInter.h"

std::unique_ptr<AbstractSurface> AbstractGraphicFactory::CreateConstView(AbstractSurface& source,
                                                                         const TRect& rect) {
  return std::make_unique<VConstPixelsSurface>(&source, rect);
}

std::unique_ptr<AbstractSurface> CreateTransparentSurface() {
  std::unique_ptr<AbstractSurface> s = GraphicFactory().CreateSurface();
  s->SetTransparent(true);
  return s;
}
