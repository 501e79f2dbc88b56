#pragma once
// A scroll bar made of four buttons: the track behind, the two arrows at the ends and the
// thumb, whose place along the track shows the position within [Min, Max].

#include <cstdint>
#include <functional>
#include <memory>

#include "sprites/BitmapClip.h"
#include "widgets/ControlSprite.h"

class VScrollBarSprite : public AbstractSprite {
 public:
  // Sender is the part that caused the change.
  using ScrollEvent = std::function<void(AbstractSprite* sender)>;

  // Orientation 0 horizontal, 1 vertical. Each part a button on its own clip (first frame
  // 0, frame step 1). Clips are borrowed.
  static std::unique_ptr<VScrollBarSprite> CreateWithClips(VBitmapClip* trackClip,
                                                           VBitmapClip* upClip,
                                                           VBitmapClip* downClip,
                                                           VBitmapClip* thumbClip,
                                                           uint8_t orientation, int32_t position,
                                                           int32_t min, int32_t max);
  // The track on its own clip; the arrows and the thumb share one clip, each with its first
  // frame and the common frame step.
  static std::unique_ptr<VScrollBarSprite> Create(VBitmapClip* trackClip, VBitmapClip* buttonClip,
                                                  int32_t upFirstFrame, int32_t downFirstFrame,
                                                  int32_t thumbFirstFrame, int32_t frameStep,
                                                  uint8_t orientation, int32_t position,
                                                  int32_t min, int32_t max);
  ~VScrollBarSprite() override;

  // Each lays out when anything differs; the layout clamps the position into [Min, Max].
  void SetRange(int32_t position, int32_t min, int32_t max);
  void SetPosition(int32_t position);
  void ScrollTo(int32_t position) { SetPosition(position); }
  void SetMax(int32_t max);
  void SetPageStep(int32_t n) { PageStep = n; }
  void SetArrowStep(int32_t n) { ArrowStep = n; }
  void SetOnScroll(ScrollEvent e) { OnScroll = std::move(e); }

  // -1 for Up, 1 for Down, else 0.
  int ButtonDirection(const AbstractSprite* button) const;

  int32_t GetPosition() const { return Position; }
  int32_t GetMin() const { return Min; }
  int32_t GetMax() const { return Max; }
  int32_t GetPageStep() const { return PageStep; }
  int32_t GetArrowStep() const { return ArrowStep; }
  int32_t GetTrackLength() const { return TrackLength; }
  int GetDirection() const { return Direction; }
  uint8_t GetOrientation() const { return Orientation; }
  bool GetDragging() const { return Dragging; }
  VButtonSprite* GetTrack() const { return Track; }
  VButtonSprite* GetUp() const { return Up; }
  VButtonSprite* GetDown() const { return Down; }
  VButtonSprite* GetThumb() const { return Thumb; }

  void DoResize() override;

 private:
  VScrollBarSprite(std::unique_ptr<VButtonSprite> track, std::unique_ptr<VButtonSprite> up,
                   std::unique_ptr<VButtonSprite> down, std::unique_ptr<VButtonSprite> thumb,
                   uint8_t orientation, int32_t position, int32_t min, int32_t max);

  void layout();
  void changeBy(int64_t delta, int direction, AbstractSprite* sender);
  void trackReleased(int x, int y);
  void thumbPressed(int x, int y);
  void thumbMoved(int x, int y);
  bool vertical() const { return Orientation != 0; }
  // Along the bar: X and widths when horizontal, Y and heights when vertical.
  int along(const AbstractSprite* s) const { return vertical() ? s->GetY() : s->GetX(); }
  int lengthOf(const AbstractSprite* s) const {
    return vertical() ? s->GetHeight() : s->GetWidth();
  }

  VButtonSprite* Track = nullptr;  // children of the bar
  VButtonSprite* Up = nullptr;
  VButtonSprite* Down = nullptr;
  VButtonSprite* Thumb = nullptr;
  uint8_t Orientation = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Position = 0;
  int32_t PageStep = 1;
  int32_t ArrowStep = 1;
  int32_t TrackLength = 0;
  int Direction = 0;
  bool Dragging = false;
  TPoint DragCursor;      // screen coordinates at the press
  int32_t DragThumb = 0;  // the thumb's coordinate along the bar at the press
  ScrollEvent OnScroll;
};
