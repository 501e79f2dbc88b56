#pragma once
// A picture cut into a grid of equal cells (a button's four states, a digit strip's ten
// digits), numbered row by row. The picture is loaded, scaled cell by cell, on the first
// question about its cells, and each cell has a cached read-only view that widgets draw
// or keep while the clip lives.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "foundation/Errors.h"
#include "graphics/GraphicInter.h"

// Property texts name a surface by its decimal address. Only surfaces entered here (the
// pictures of the live surface lists) can be named so; any other number names nothing.
void RegisterReferableSurface(AbstractSurface* surface);
void UnregisterReferableSurface(AbstractSurface* surface);
// The decimal address text of a surface.
std::string SurfaceReferenceText(const AbstractSurface* surface);
// The entered surface whose address the text is, or nullptr.
AbstractSurface* ReferableSurfaceFromText(const std::string& text);

class VBitmapClip : public AbstractPropertyObject {
 public:
  // An empty surface of its own from the graphic factory, grid 0 x 0.
  VBitmapClip();
  ~VBitmapClip() override;
  VBitmapClip(const VBitmapClip&) = delete;
  VBitmapClip& operator=(const VBitmapClip&) = delete;

  // With copy the clip keeps (or makes) its own surface and copies source into it, name
  // included; without, it refers to source (not owned), which must outlive the clip.
  // A null source keeps the surface. Then SetGrid.
  void SetSurface(int32_t rows, int32_t cols, AbstractSurface* source, bool copy);
  // Forgets the cell size and every cell view.
  void SetGrid(int32_t rows, int32_t cols);

  // These compute the cell size first, loading the picture when it is still empty;
  // a grid without rows or columns raises EDivByZero.
  int32_t GetCellWidth();
  int32_t GetCellHeight();
  // The cell's rectangle in the surface; an empty rectangle for an index outside the grid.
  void CellRect(int32_t i, TRect& rect);
  // The cached view of cell i, owned by the clip; std::out_of_range outside the grid.
  AbstractSurface* GetCellSurface(int32_t i);
  // Cell i at (x, y) in its own size, or stretched into destRect; nothing for an index
  // outside the grid.
  void DrawCell(AbstractSurface& target, int32_t i, int32_t x, int32_t y, uint8_t alpha);
  void DrawCellInto(AbstractSurface& target, int32_t i, const TRect& destRect, uint8_t alpha);

  // Rows x cols; 0 for a grid without rows or columns, at most INT32_MAX.
  int32_t CellCount() const;
  int32_t GetRows() const { return Rows; }
  int32_t GetCols() const { return Cols; }
  AbstractSurface* GetSurface() const { return Surface; }

  // After the name: "引用的表面", "分割行数", "分割列数", "宽度", "高度".
  int GetPropCount() override;
  std::string GetPropName(int index) override;
  TPropKind GetPropKind(const std::string& propName) override;
  std::string GetPropClass(const std::string& propName) override;
  std::string GetPropValue(const std::string& propName) override;
  void SetPropValue(const std::string& propName, const std::string& value) override;
  bool CheckPropValue(const std::string& propName, std::string& value) override;

 private:
  void EnsureCellSize();
  bool validIndex(int32_t i) const { return i >= 0 && i < CellCount(); }

  int32_t CellWidth = 0;  // 0: not computed yet
  int32_t CellHeight = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  std::unique_ptr<AbstractSurface> OwnedSurface;  // set when the clip owns Surface
  AbstractSurface* Surface = nullptr;
  // Made on first use; a grid may be far larger than the cells anyone asks for.
  std::unordered_map<int32_t, std::unique_ptr<AbstractSurface>> CellViews;
};
