#pragma once
// Dirty-rectangle accounting of the repaint: per sprite paint id, the rectangle the sprite
// covered in the last frame; the differences between two frames become a list of
// rectangles to repaint.

#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/unitInter.h"
#include "graphics/GraphicInter.h"
#include "sprites/Sprites.h"

class IPaintRegionQuery {
 public:
  // The rectangle recorded for the id in the frame being painted.
  virtual bool TryGetRect(TPaintId id, TRect& rect) = 0;

 protected:
  ~IPaintRegionQuery() = default;
};

class IInvalidateRegion {
 public:
  // Grows the id's rectangle of this frame to hold rect.
  virtual void AddRect(TPaintId id, const TRect& rect) = 0;
  virtual void AddDirty(const TRect& rect) = 0;
  // Turns this frame's rectangles against the last frame's into the dirty list; this
  // frame's rectangles become the last frame's.
  virtual void Compute() = 0;
  virtual int DirtyCount() = 0;
  virtual bool GetDirty(int index, TRect& rect) = 0;

 protected:
  ~IInvalidateRegion() = default;
};

class VInvalidateRegionEngine : public VObject, public IPaintRegionQuery, public IInvalidateRegion {
 public:
  bool TryGetRect(TPaintId id, TRect& rect) override;
  void AddRect(TPaintId id, const TRect& rect) override;
  void AddDirty(const TRect& rect) override { Dirty.push_back(rect); }
  void Compute() override;
  int DirtyCount() override { return static_cast<int>(Dirty.size()); }
  // False for an index outside the list.
  bool GetDirty(int index, TRect& rect) override;
  // Empties the dirty list and keeps its storage.
  void ClearDirty() { Dirty.clear(); }

  const std::vector<TRect>& GetDirtyList() const { return Dirty; }
  // After Compute: how many ids drew something in this frame.
  size_t RecordedCount() const { return Recorded; }

 private:
  // One entry per id that drew in the last computed frame or draws in this one; kept from
  // frame to frame, so a steady scene allocates nothing.
  struct TIdRects {
    TRect Last;  // valid when LastFrame is the last computed frame
    TRect Now;   // valid when NowFrame is the frame being recorded
    uint32_t LastFrame = 0;
    uint32_t NowFrame = 0;
    TPaintId Id = 0;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // Every id is looked up each frame, once more while painting: the entries lie side by
  // side, found through an open table of their indices probed from the id's hash (one or
  // two neighbouring slots of a small table).
  uint32_t find(TPaintId id) const;
  size_t slotOf(TPaintId id) const { return (id * 0x9E3779B1u) >> Shift; }
  size_t slotHolding(uint32_t index) const;
  void insert(uint32_t index);
  void eraseSlot(size_t slot);
  void rehash(size_t capacity);

  std::vector<TIdRects> Entries;
  std::vector<uint32_t> Slots;  // kNone or an index into Entries
  int Shift = 32;
  // The frame being recorded; the last computed one is Frame - 1.
  uint32_t Frame = 1;
  size_t Recorded = 0;
  std::vector<TRect> Dirty;
};
