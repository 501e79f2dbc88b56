/*
 * Fills one screen's picture list and the list of cell grids laid over those pictures. A picture
 * is named, listed and then registered as referable, and its file is read either at once or when
 * GetSurface is asked to load it while still empty. Clips only point at pictures, so the pictures
 * must outlive them.
 */
#include "sprites/SurfaceList.h"

VSurfaceList::VSurfaceList(AbstractGraphicFactory& factory, bool loadOnDemand)
    : Factory(factory), LoadOnDemand(loadOnDemand) {}

VSurfaceList::~VSurfaceList() { Clear(); }

void VSurfaceList::Clear() {
  // Unregistering must precede the freeing, or the register would keep dangling pointers. The base
  // destructor does not unregister, which is why this class's destructor calls Clear.
  for (const auto& s : Items) UnregisterReferableSurface(s.get());
  VObjList::Clear();
}

void VSurfaceList::AddSurface(const std::string& name, const std::string& fileName, bool transparent,
                              bool autoScale) {
  std::unique_ptr<AbstractSurface> s = Factory.CreateSurface();
  // Named before Add installs the rename hook; afterwards, the hook would look for an index entry
  // that does not exist yet and throw.
  s->SetName(name);
  s->SetFileName(fileName);  // the surface is empty: nothing is read yet
  s->SetTransparent(transparent);
  s->AutoScale = autoScale;
  if (!LoadOnDemand) s->LoadForGrid(1, 1);
  AbstractSurface* listed = s.get();
  Add(name, std::move(s));
  RegisterReferableSurface(listed);
}

void VSurfaceList::AddSurfaceWithAlias(const std::string& name, const std::string& fileName,
                                       const std::string& aliasName, bool transparent, bool autoScale) {
  AddSurface(name, fileName, transparent, autoScale);
  // With a repeated name, Get finds the newest picture, which is the one just added.
  Get(name)->SetAliasName(aliasName);
}

AbstractSurface* VSurfaceList::GetSurface(const std::string& name, int32_t rows, int32_t cols, bool load) {
  AbstractSurface* s = Get(name);
  if (load && s->IsEmpty()) s->LoadForGrid(rows, cols);
  return s;
}

void VBitmapClipList::AddClip(const std::string& name, int32_t rows, int32_t cols, AbstractSurface* surface) {
  auto clip = std::make_unique<VBitmapClip>();
  clip->SetName(name);
  clip->SetSurface(rows, cols, surface, false);
  Add(name, std::move(clip));
}
