#pragma once
// One screen's pictures and cell grids by name. Both lists own their objects and keep a
// name index that follows renames, so a picture or clip renamed through its name property
// is found under its new name.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Errors.h"
#include "graphics/GraphicInter.h"
#include "sprites/BitmapClip.h"
#include "sprites/graphicFactoryInter.h"

class EFindException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An owning list with an exact (case-sensitive) name index.
template <class T>
class VObjList {
 public:
  VObjList() = default;
  virtual ~VObjList() { clearItems(); }
  VObjList(const VObjList&) = delete;
  VObjList& operator=(const VObjList&) = delete;

  // std::out_of_range outside 0..Count()-1.
  virtual T* GetItem(int i) const {
    if (i < 0 || i >= Count()) RaiseListIndexError(i);
    return Items[static_cast<size_t>(i)].get();
  }
  // Frees every object in index order.
  virtual void Clear() { clearItems(); }

  int Count() const { return static_cast<int>(Items.size()); }
  // Appends obj under name; renames of obj move its index entry. A name given again
  // finds the newest object.
  void Add(const std::string& name, std::unique_ptr<T> obj) {
    obj->SetOnNameChange([this](AbstractPropertyObject*, const std::string& oldName, const std::string& newName) {
      Rename(oldName, newName);
    });
    Items.push_back(std::move(obj));
    NameIndex[name] = Count() - 1;
  }
  int IndexOfName(const std::string& name) const {
    const auto it = NameIndex.find(name);
    return it == NameIndex.end() ? -1 : it->second;
  }
  // A missing name is the index error of index -1.
  T* Get(const std::string& name) const { return GetItem(IndexOfName(name)); }
  T* TryGet(const std::string& name) const {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : Items[static_cast<size_t>(i)].get();
  }
  bool Contains(const std::string& name) const { return IndexOfName(name) >= 0; }
  void Rename(const std::string& oldName, const std::string& newName) {
    const auto it = NameIndex.find(oldName);
    if (it == NameIndex.end()) throw EFindException("can not find obj named: " + oldName);
    const int i = it->second;
    NameIndex.erase(it);
    NameIndex[newName] = i;
  }

 protected:
  std::vector<std::unique_ptr<T>> Items;
  std::unordered_map<std::string, int> NameIndex;

 private:
  void clearItems() {
    for (auto& item : Items) item.reset();
    Items.clear();
    NameIndex.clear();
  }
};

class VSurfaceList : public VObjList<AbstractSurface> {
 public:
  // With loadOnDemand false every picture is loaded as one cell when added.
  VSurfaceList(AbstractGraphicFactory& factory, bool loadOnDemand);
  ~VSurfaceList() override;

  void Clear() override;
  // Lists the picture under name; its file is read now or on first use.
  void AddSurface(const std::string& name, const std::string& fileName, bool transparent, bool autoScale);
  void AddSurfaceWithAlias(const std::string& name, const std::string& fileName, const std::string& aliasName,
                           bool transparent, bool autoScale);
  // The picture under name (std::out_of_range when missing); with load set, a picture still
  // empty is loaded now for a rows x cols grid, so scaling keeps the grid's cells whole.
  AbstractSurface* GetSurface(const std::string& name, int32_t rows, int32_t cols, bool load);

  bool GetLoadOnDemand() const { return LoadOnDemand; }

 private:
  AbstractGraphicFactory& Factory;
  bool LoadOnDemand;
};

class VBitmapClipList : public VObjList<VBitmapClip> {
 public:
  explicit VBitmapClipList(AbstractGraphicFactory& factory) : Factory(factory) {}

  // A clip of rows x cols cells over surface, which it refers to and does not own.
  void AddClip(const std::string& name, int32_t rows, int32_t cols, AbstractSurface* surface);
  // std::out_of_range when missing.
  VBitmapClip* GetClip(const std::string& name) const { return Get(name); }

 private:
  [[maybe_unused]] AbstractGraphicFactory& Factory;
};
