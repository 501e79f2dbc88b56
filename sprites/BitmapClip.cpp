/*
 * Divides a surface into equal cells and hands out rectangles, cached views and drawing for them.
 * SetSurface and SetGrid merely record the source and the grid; the cell questions go through
 * EnsureCellSize, which loads a still empty picture and divides its size by the grid. A grid
 * change drops the size and the views, so both are worked out anew on the next question. The
 * property methods expose the same state as text, with surfaces named by address and resolved
 * through a process-wide set of registered pointers.
 */
#include "sprites/BitmapClip.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <unordered_set>

#include "foundation/NumberText.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "sprites/graphicFactoryInter.h"

namespace {

struct ClipProps {
  std::string surface = Gbk("引用的表面");
  std::string rows = Gbk("分割行数");
  std::string cols = Gbk("分割列数");
  std::string width = Gbk("宽度");
  std::string height = Gbk("高度");
};

// Built on the first call, so the text conversion does not depend on the order in which static
// objects are initialised.
const ClipProps& props() {
  static const ClipProps p;
  return p;
}

// Must equal the number of cases in GetPropName, which maps the indices after the base's own.
constexpr int kClipPropCount = 5;

std::unordered_set<AbstractSurface*>& referableSurfaces() {
  static std::unordered_set<AbstractSurface*> set;
  return set;
}

// The longest int64_t text has 20 characters, sign included, so 24 are enough and the conversion
// cannot run out of room.
std::string decimal(int64_t v) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

void RegisterReferableSurface(AbstractSurface* surface) {
  if (surface) referableSurfaces().insert(surface);
}

// The set holds bare pointers, so a surface has to be taken out before it is freed; otherwise its
// old address would still resolve.
void UnregisterReferableSurface(AbstractSurface* surface) { referableSurfaces().erase(surface); }

std::string SurfaceReferenceText(const AbstractSurface* surface) {
  char digits[24];
  const uintptr_t address = reinterpret_cast<uintptr_t>(surface);
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, address).ptr);
}

// Text that is no number, the number 0 and an address that is not registered all give nullptr.
AbstractSurface* ReferableSurfaceFromText(const std::string& text) {
  const std::optional<uintptr_t> address = ParseInteger<uintptr_t>(text);
  if (!address || *address == 0) return nullptr;
  // Looked up, never dereferenced: the text may come from a description file.
  const auto it = referableSurfaces().find(reinterpret_cast<AbstractSurface*>(*address));
  return it == referableSurfaces().end() ? nullptr : *it;
}

// ---- VBitmapClip ----------------------------------------------------------------------

VBitmapClip::VBitmapClip() : OwnedSurface(GraphicFactory().CreateSurface()), Surface(OwnedSurface.get()) {}

VBitmapClip::~VBitmapClip() {
  // The views look at the surface, so they go first.
  CellViews.clear();
  OwnedSurface.reset();
}

void VBitmapClip::SetSurface(int32_t rows, int32_t cols, AbstractSurface* source, bool copy) {
  if (source && copy) {
    // A clip that referred to a borrowed surface gets its own here, so the copy never overwrites
    // the borrowed one.
    if (!OwnedSurface) {
      CellViews.clear();
      OwnedSurface = GraphicFactory().CreateSurface();
      Surface = OwnedSurface.get();
    }
    if (source != Surface) {
      Surface->Assign(*source);
      Surface->SetName(source->GetName());
    }
  } else if (source && source != Surface) {
    // Passing the current surface again skips this branch; resetting OwnedSurface would otherwise
    // free the very surface being set.
    CellViews.clear();
    OwnedSurface.reset();
    Surface = source;
  }
  SetGrid(rows, cols);
}

// Zeroing CellWidth is what makes EnsureCellSize measure again. Pointers from GetCellSurface end
// here, even when the grid is unchanged.
void VBitmapClip::SetGrid(int32_t rows, int32_t cols) {
  Rows = rows;
  Cols = cols;
  CellWidth = 0;
  CellHeight = 0;
  CellViews.clear();
}

int32_t VBitmapClip::CellCount() const {
  if (Rows <= 0 || Cols <= 0) return 0;
  // Multiplied in 64 bits: 50000 x 50000 is 2500000000, which is above INT32_MAX and is cut to it.
  const int64_t count = int64_t{Rows} * Cols;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

void VBitmapClip::EnsureCellSize() {
  if (CellWidth != 0) return;
  // Checked before the divisions below and before any loading.
  if (Rows <= 0 || Cols <= 0) throw EDivByZero();
  // A surface without a file name has nothing to load; it stays empty.
  if (Surface->IsEmpty() && !Surface->GetFileName().empty()) Surface->LoadForGrid(Rows, Cols);
  // Whole pixels per cell: a picture 103 wide in 4 columns gives cells of 25, and the last 3 pixel
  // columns belong to no cell.
  CellWidth = Surface->GetWidth() / Cols;
  CellHeight = Surface->GetHeight() / Rows;
}

int32_t VBitmapClip::GetCellWidth() {
  EnsureCellSize();
  return CellWidth;
}

int32_t VBitmapClip::GetCellHeight() {
  EnsureCellSize();
  return CellHeight;
}

void VBitmapClip::CellRect(int32_t i, TRect& rect) {
  EnsureCellSize();
  if (!validIndex(i)) {
    rect = TRect{};
    return;
  }
  // Every cell lies inside the surface, so these stay within 32 bits.
  const int32_t col = i % Cols;
  // Row by row: in a grid of 2 rows and 4 columns, cell 5 is column 1, row 1; with cells of 25 x
  // 30 its rectangle is (25, 30, 50, 60).
  const int32_t row = i / Cols;
  rect.Left = col * CellWidth;
  rect.Top = row * CellHeight;
  rect.Right = rect.Left + CellWidth;
  rect.Bottom = rect.Top + CellHeight;
}

AbstractSurface* VBitmapClip::GetCellSurface(int32_t i) {
  TRect rect;
  CellRect(i, rect);
  // Tested before CellViews is indexed, since operator[] would leave an empty entry for a bad
  // index.
  if (!validIndex(i)) RaiseListIndexError(i);
  std::unique_ptr<AbstractSurface>& entry = CellViews[i];
  // An existing view is pointed at the surface again rather than replaced, so a pointer handed out
  // earlier stays valid until the grid or surface changes.
  if (auto* view = dynamic_cast<VConstPixelsSurface*>(entry.get())) {
    view->SetSource(Surface, rect);
  } else {
    entry = GraphicFactory().CreateConstView(*Surface, rect);
  }
  return entry.get();
}

void VBitmapClip::DrawCell(AbstractSurface& target, int32_t i, int32_t x, int32_t y, uint8_t alpha) {
  TRect src;
  // Runs before the index test and fills in CellWidth and CellHeight for dest, so a grid without
  // rows or columns raises even for a bad index.
  CellRect(i, src);
  if (!validIndex(i)) return;
  const TRect dest{x, y, x + CellWidth, y + CellHeight};
  target.GetCanvas().StretchDrawSurface(*Surface, src, dest, alpha);
}

void VBitmapClip::DrawCellInto(AbstractSurface& target, int32_t i, const TRect& destRect, uint8_t alpha) {
  TRect src;
  CellRect(i, src);
  if (!validIndex(i)) return;
  target.GetCanvas().StretchDrawSurface(*Surface, src, destRect, alpha);
}

// ---- property face --------------------------------------------------------------------

int VBitmapClip::GetPropCount() { return AbstractPropertyObject::GetPropCount() + kClipPropCount; }

std::string VBitmapClip::GetPropName(int index) {
  const ClipProps& p = props();
  // The base's own indices come out negative here and fall to the default. The order of the cases
  // is the order in which the properties are listed.
  switch (index - AbstractPropertyObject::GetPropCount()) {
    case 0: return p.surface;
    case 1: return p.rows;
    case 2: return p.cols;
    case 3: return p.width;
    case 4: return p.height;
    default: return AbstractPropertyObject::GetPropName(index);
  }
}

TPropKind VBitmapClip::GetPropKind(const std::string& propName) {
  const ClipProps& p = props();
  if (propName == p.surface) return TPropKind::ObjectRef;
  if (propName == p.width || propName == p.height) return TPropKind::Number;
  return AbstractPropertyObject::GetPropKind(propName);
}

std::string VBitmapClip::GetPropClass(const std::string& propName) {
  if (propName == props().surface) return "AbstractSurface";
  return AbstractPropertyObject::GetPropClass(propName);
}

std::string VBitmapClip::GetPropValue(const std::string& propName) {
  const ClipProps& p = props();
  if (propName == p.surface) return Surface->GetName();
  if (propName == p.rows) return decimal(Rows);
  if (propName == p.cols) return decimal(Cols);
  // Reading the width or height may load the picture, and raises EDivByZero while the grid has no
  // rows or columns.
  if (propName == p.width) return decimal(GetCellWidth());
  if (propName == p.height) return decimal(GetCellHeight());
  return AbstractPropertyObject::GetPropValue(propName);
}

void VBitmapClip::SetPropValue(const std::string& propName, const std::string& value) {
  const ClipProps& p = props();
  if (propName == p.surface) {
    // Empty text clears the current surface in place; the clip keeps pointing at it and the grid
    // stays.
    if (value.empty()) {
      Surface->SetName(std::string());
      Surface->Clear();
      return;
    }
    if (AbstractSurface* s = ReferableSurfaceFromText(value)) {
      // The surface is borrowed, so it must outlive its use by the clip. An address that does not
      // resolve leaves the current surface alone.
      SetSurface(Rows, Cols, s, false);
    } else {
      DebugOutput("VBitmapClip: no picture at " + value);
    }
    return;
  }
  if (propName == p.rows || propName == p.cols) {
    const std::optional<int32_t> v = ParseInt32(value);
    if (!v || *v <= 0) {
      DebugOutput("VBitmapClip: not a grid count above 0 for " + propName + ": " + value);
      return;
    }
    // Each count is set with the other one kept, so a description can give them in either order.
    if (propName == p.rows) SetGrid(*v, Cols);
    else SetGrid(Rows, *v);
    return;
  }
  // Derived from the picture and the grid, so a written value is dropped without reaching the
  // base.
  if (propName == p.width || propName == p.height) return;
  AbstractPropertyObject::SetPropValue(propName, value);
}

bool VBitmapClip::CheckPropValue(const std::string& propName, std::string& value) {
  const ClipProps& p = props();
  if (propName == p.surface) {
    return !value.empty() && value != "$0" && ReferableSurfaceFromText(value) != nullptr;
  }
  if (propName == p.rows || propName == p.cols) {
    const std::optional<int32_t> v = ParseInt32(value);
    if (!v) return false;
    if (*v <= 0) {
      // A count of 0 or less is answered with false and a replacement of 1 in value; text that
      // does not parse leaves value as it was.
      value = "1";
      return false;
    }
    return true;
  }
  return AbstractPropertyObject::CheckPropValue(propName, value);
}
