#pragma once
// The retained sprite tree of a screen and the engine that routes input into it, ticks
// its animations and paints it. Every visual element is an AbstractSprite: a rectangle in
// its parent's coordinates with visibility, input flags, an opacity, animations, children
// in z-order and events. A paint id from one global counter changes on every visual
// change; the repaint compares what each id covered between two frames.
//
// Lifetime: a sprite is owned by the list it sits in. Freeing one from inside an event
// handler is the classic way to crash an engine, so while an engine dispatches (input,
// tick, paint) a sprite freed through a list has its free notices sent at once and its
// memory released only when the outermost dispatch returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "graphics/GraphicInter.h"
#include "sprites/EditingPropertyInterface.h"
#include "sprites/ShortCutEngine.h"
#include "sprites/TabFocusEngine.h"

class AbstractSprite;
class AbstractAnimation;
class VSpriteEngine;
struct TPaintArea;
struct TPaintAreas;

enum class TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
using TMouseButtons = uint8_t;
constexpr TMouseButtons MouseButtonBit(TMouseButton b) {
  return static_cast<TMouseButtons>(1u << static_cast<unsigned>(b));
}

using TCursor = int16_t;
using TPaintId = uint32_t;

// The rectangle, in screen coordinates, that the sprite with the paint id covered in the
// current frame; false when it covered nothing.
using TRegionQuery = std::function<bool(TPaintId id, TRect& rect)>;
// Told the paint id of the sprite whose drawing the recording canvas reports next.
using TSetCurrentId = std::function<void(TPaintId id)>;

// Raised by the tree's own checks; the message says which rule a call broke (the texts are
// fixed, so callers and logs can match them).
class ESpriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opened by every engine entry point; while one is open, sprites freed through a list
// are retired and their memory kept until the outermost guard closes.
class TSpriteDispatchGuard {
 public:
  TSpriteDispatchGuard();
  ~TSpriteDispatchGuard();
  TSpriteDispatchGuard(const TSpriteDispatchGuard&) = delete;
  TSpriteDispatchGuard& operator=(const TSpriteDispatchGuard&) = delete;
};

// Ordered list of sprites, index 0 at the bottom. It owns its sprites.
class VSpriteList {
 public:
  VSpriteList() = default;
  ~VSpriteList();
  VSpriteList(const VSpriteList&) = delete;
  VSpriteList& operator=(const VSpriteList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Index errors raise std::out_of_range, as every list operation does.
  AbstractSprite* GetItem(int i) const;
  int IndexOf(const AbstractSprite* s) const;
  // Add and Insert take the sprite without setting its parent or notices.
  void Add(std::unique_ptr<AbstractSprite> s);
  void Insert(int i, std::unique_ptr<AbstractSprite> s);
  // Takes the sprite out without freeing it.
  std::unique_ptr<AbstractSprite> Delete(int i);
  void DeleteSprite(AbstractSprite* s);
  void FreeAt(int i);
  void Clear();
  void Move(int from, int to);
  // compare < 0 puts a before b.
  void Sort(const std::function<int(const AbstractSprite*, const AbstractSprite*)>& compare);
  // Depth first, pre-order, exact name; null for an empty name.
  AbstractSprite* FindByName(const std::string& name) const;

  void PaintAll(AbstractSurface& surface, const TRegionQuery& regionQuery, int offsetX,
                int offsetY);
  void RecordAll(AbstractSurface& surface, const TSetCurrentId& setCurrentId);
  void UpdateAll(int ms);
  void FreeDead();
  AbstractSprite* MouseDownTopmost(TMouseButton button, TShiftState shift, int x, int y);
  AbstractSprite* MouseMoveTopmost(TShiftState shift, int x, int y);

 private:
  // Frees the sprite now, or, while an engine dispatches, sends its free notices now and
  // keeps the memory until the dispatch is over: the handler that freed it may still be
  // running on it.
  static void dispose(std::unique_ptr<AbstractSprite> sprite);
  friend class AbstractSprite;

  std::vector<std::unique_ptr<AbstractSprite>> items_;
};

class AbstractSprite : public AbstractDisplayPropertyObject {
 public:
  using MouseEvent = std::function<void(AbstractSprite* sender, TMouseButton button,
                                        TShiftState shift, int x, int y)>;
  using MouseMoveEvent = std::function<void(AbstractSprite* sender, TShiftState shift, int x, int y)>;
  using NotifyEvent = std::function<void(AbstractSprite* sender)>;

  AbstractSprite();
  ~AbstractSprite() override;

  // ---- Overridable behaviour --------------------------------------------------------
  virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void DoMouseMove(TShiftState shift, int x, int y);
  // Own coordinates; a click needs the release inside the sprite with a click button.
  virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DoClick();
  virtual void SizeChanged() {}
  virtual void DoResize();
  virtual void DoMove();
  virtual void AdjustSize(int& /*w*/, int& /*h*/) {}
  // Own coordinates.
  virtual bool HitTest(int x, int y);
  virtual void Update(int /*ms*/) {}
  // Draws the sprite at its absolute rectangle; the base draws nothing.
  virtual void Paint(AbstractSurface& /*surface*/) {}
  virtual void Changed();
  virtual void DoExit();
  virtual TRect GetAbsoluteRect();
  virtual TPoint GetAbsolutePos();
  virtual void SetWidth(int w);
  virtual void SetHeight(int h);
  virtual void Kill();
  virtual void ClearChildren();
  // Screen coordinates; answers the sprite that took the press, or null.
  virtual AbstractSprite* MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual AbstractSprite* MouseMove(TShiftState shift, int x, int y);
  virtual void Click();
  virtual void KeyDown(uint16_t& /*key*/, TShiftState /*shift*/) {}
  virtual void KeyUp(uint16_t& /*key*/, TShiftState /*shift*/) {}
  virtual void KeyPress(char& /*ch*/) {}

  // ---- State ------------------------------------------------------------------------
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool IsDead() const { return dead_; }
  AbstractSprite* GetParent() const { return parent_; }
  VSpriteList& GetChildren() { return children_; }
  const VSpriteList& GetChildren() const { return children_; }
  VSpriteList* GetOwnerList() const { return ownerList_; }
  TPaintId GetPaintId() const { return paintId_; }
  // (X, Y, X + Width, Y + Height) in the parent's coordinates.
  TRect GetBoundsRect() const { return {x_, y_, x_ + width_, y_ + height_}; }
  float GetAlpha() const { return alpha_; }
  bool GetVisible() const { return visible_; }
  bool GetEnabled() const { return enabled_; }
  bool GetFocused() const { return focused_; }
  bool GetHovered() const { return hovered_; }
  bool GetCaptured() const { return captured_; }
  bool GetCanFocus() const { return canFocus_; }
  void SetCanFocus(bool b) { canFocus_ = b; }
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor c) { cursor_ = c; }
  bool GetUseDefaultCursor() const { return useDefaultCursor_; }
  void SetUseDefaultCursor(bool b) { useDefaultCursor_ = b; }
  TMouseButton GetLastButton() const { return lastButton_; }
  TMouseButtons GetClickButtons() const { return clickButtons_; }
  void SetClickButtons(TMouseButtons b) { clickButtons_ = b; }
  // Freed while an engine dispatched: notices sent, memory not yet released.
  bool IsRetired() const { return retired_; }
  // Expires when the sprite is freed or retired: for what keeps a pointer to the sprite
  // across frames and must check it before each use.
  std::weak_ptr<const void> GetLifeToken();

  void SetX(int v);
  void SetY(int v);
  // SetX, then SetY: a move of both coordinates reports two moves.
  void SetPos(int x, int y);
  void SetVisible(bool b);
  void SetEnabled(bool b);
  // Clamped to [0, 1]; a change renews the ids of the whole subtree.
  void SetAlpha(float a);
  void NewPaintId();
  void RenewPaintIds();

  bool CanFocusNow() const { return canFocus_ && enabled_ && visible_ && !dead_; }
  bool IsInteractive() const { return enabled_ && visible_; }
  void SetFocus();

  // ---- Tree -------------------------------------------------------------------------
  // Takes the child on top. A child already in a list raises ESpriteError and stays with
  // the caller, as does one that would become its own ancestor.
  template <typename T>
  T* AddChild(std::unique_ptr<T>&& child) {
    T* raw = child.get();
    CheckInsertChild(raw);
    InsertChild(children_.Count(), std::unique_ptr<AbstractSprite>(child.release()));
    return raw;
  }
  void InsertChild(int index, std::unique_ptr<AbstractSprite>&& child);
  // Raises ESpriteError when the sprite cannot become a child of this one.
  void CheckInsertChild(const AbstractSprite* child) const;
  // The child comes back to the caller; raises std::out_of_range for a non-child.
  std::unique_ptr<AbstractSprite> RemoveChild(AbstractSprite* child);
  // Null without a parent.
  std::unique_ptr<AbstractSprite> RemoveFromParent();
  void DeleteChild(AbstractSprite* child) { children_.DeleteSprite(child); }
  void BringToFront();
  void SendToBack();
  void SetZIndex(int i);

  // Index 0 runs first; a new animation goes there and is owned by the sprite.
  AbstractAnimation* AddAnimation(std::unique_ptr<AbstractAnimation> animation);
  // Ends the animation without finishing it.
  void RemoveAnimation(AbstractAnimation* animation);
  int AnimationCount() const { return static_cast<int>(animations_.size()); }
  AbstractAnimation* GetAnimation(int i) const { return animations_.at(static_cast<size_t>(i)).get(); }

  // Paints the sprite and its subtree through the surface's opacity factor; (offsetX,
  // offsetY) is the screen position of the surface's top-left corner. The region query may
  // be empty.
  void PaintTo(AbstractSurface& surface, const TRegionQuery& regionQuery, int offsetX, int offsetY);
  // The recording pass: painting onto a recording view only reports what each id touches.
  void RecordPaint(AbstractSurface& surface, const TSetCurrentId& setCurrentId);
  // Animations, Update, then the children, each over the count taken at the start.
  void TickTree(int ms);

  // ---- Events -----------------------------------------------------------------------
  void SetOnMouseDown(MouseEvent e) { onMouseDown_ = std::move(e); }
  void SetOnMouseUp(MouseEvent e) { onMouseUp_ = std::move(e); }
  void SetOnMouseMove(MouseMoveEvent e) { onMouseMove_ = std::move(e); }
  void SetOnMouseEnter(NotifyEvent e) { onMouseEnter_ = std::move(e); }
  void SetOnMouseLeave(NotifyEvent e) { onMouseLeave_ = std::move(e); }
  void SetOnClick(NotifyEvent e) { onClick_ = std::move(e); }
  void SetOnResize(NotifyEvent e) { onResize_ = std::move(e); }
  void SetOnMove(NotifyEvent e) { onMove_ = std::move(e); }
  void SetOnEnter(NotifyEvent e) { onEnter_ = std::move(e); }
  void SetOnExit(NotifyEvent e) { onExit_ = std::move(e); }

  // ---- Property face ----------------------------------------------------------------
  int GetPropCount() override;
  std::string GetPropName(int index) override;
  TPropKind GetPropKind(const std::string& propName) override;
  std::string GetPropClass(const std::string& propName) override;
  std::string GetPropValue(const std::string& propName) override;
  // A number or flag property given text that is no number or flag raises EConvertError.
  void SetPropValue(const std::string& propName, const std::string& value) override;
  bool CheckPropValue(const std::string& propName, std::string& value) override;

  int GetLeft() override { return x_; }
  void SetLeft(int x) override { SetX(x); }
  int GetTop() override { return y_; }
  void SetTop(int y) override { SetY(y); }
  int GetDisplayWidth() override { return width_; }
  void SetDisplayWidth(int w) override { SetWidth(w); }
  int GetDisplayHeight() override { return height_; }
  void SetDisplayHeight(int h) override { SetHeight(h); }
  // The absolute rectangle filled and outlined in a translucent blue, the sprite painted in
  // it and "name: AbstractSprite" centred below it.
  void DrawDesignFrame(AbstractSurface& surface) override;
  bool CanHaveChildren() override { return true; }
  IDisplayPropertyObject* GetParentObject() override { return parent_; }
  int GetChildCount() override { return children_.Count(); }
  IDisplayPropertyObject* GetChildObject(int index) override;
  void AddChildObject(std::unique_ptr<AbstractDisplayPropertyObject>& child) override;
  void DeleteChildObject(IDisplayPropertyObject* child) override;
  std::unique_ptr<AbstractDisplayPropertyObject> DetachChildObject(
      IDisplayPropertyObject* child) override;
  void SetChildObjectIndex(IDisplayPropertyObject* child, int index) override;

 private:
  friend class VSpriteList;
  friend class VSpriteEngine;

  void forwardFreeNotice(AbstractSprite* sender);
  void forwardFocusNotice(AbstractSprite* sender);
  void clearOwnerLinks();
  void resizeTo(int w, int h);
  // Counts the parts of the subtree that overlap inside clip and unites them into u.
  void countOverlaps(const TRegionQuery& regionQuery, int offsetX, int offsetY, const TRect& clip,
                     TRect& u, int& count);
  // PaintTo for many sub-surfaces of one surface at once; root is moved so that absolute
  // positions land inside each.
  void paintToAreas(TPaintAreas& areas, const TRegionQuery& regionQuery, AbstractSprite& root);
  // Sends the free notices of the subtree now; the memory goes later.
  void retire();
  // Frees the children (and their subtrees) without one destructor calling the next.
  void releaseChildren();
  bool isAncestorOf(const AbstractSprite* s) const;
  AbstractSprite* childOf(IDisplayPropertyObject* child);
  void setParentByText(const std::string& value);

  TPaintId paintId_ = 0;
  float alpha_ = 1.0f;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool focused_ = false;
  bool dead_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool canFocus_ = false;
  bool hovered_ = false;
  bool captured_ = false;
  bool useDefaultCursor_ = true;
  bool retired_ = false;
  std::shared_ptr<const void> lifeToken_;  // made on the first GetLifeToken
  TCursor cursor_ = 0;
  TMouseButton lastButton_ = TMouseButton::mbLeft;
  TMouseButtons clickButtons_ = MouseButtonBit(TMouseButton::mbLeft);
  AbstractSprite* parent_ = nullptr;
  VSpriteList* ownerList_ = nullptr;
  std::vector<std::unique_ptr<AbstractAnimation>> animations_;
  // Animations ended while an animation pass runs; freed when it ends.
  std::vector<std::unique_ptr<AbstractAnimation>> endedAnimations_;
  int animationPasses_ = 0;
  VSpriteList children_;

  MouseEvent onMouseDown_, onMouseUp_;
  MouseMoveEvent onMouseMove_;
  NotifyEvent onMouseEnter_, onMouseLeave_, onClick_, onResize_, onMove_, onEnter_, onExit_;
  NotifyEvent freeNotice_, focusNotice_;
};

// Base of every animation a sprite owns.
class AbstractAnimation {
 public:
  AbstractAnimation() = default;
  virtual ~AbstractAnimation() = default;
  AbstractAnimation(const AbstractAnimation&) = delete;
  AbstractAnimation& operator=(const AbstractAnimation&) = delete;

  // Hands Next to the sprite (it first runs at the next pass), then fires OnFinish.
  virtual void Finish();
  // True when done; the base is done at once.
  virtual bool Step(AbstractSprite* sprite, int ms);
  virtual bool Process(AbstractSprite* sprite, int ms);

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& s) { name_ = s; }
  bool IsStopped() const { return stopped_; }
  void SetStopped(bool b) { stopped_ = b; }
  void SetOnFinish(std::function<void()> handler) { onFinish_ = std::move(handler); }
  AbstractSprite* GetSprite() const { return sprite_; }
  void SetSprite(AbstractSprite* s) { sprite_ = s; }
  AbstractAnimation* GetNext() const { return next_.get(); }
  void SetNext(std::unique_ptr<AbstractAnimation> next) { next_ = std::move(next); }

 protected:
  // OnFinish alone, without handing Next over: for an animation being freed, whose sprite
  // may be going too.
  void FireOnFinish() {
    if (onFinish_) onFinish_();
  }

 private:
  std::string name_;
  std::unique_ptr<AbstractAnimation> next_;
  AbstractSprite* sprite_ = nullptr;
  bool stopped_ = false;
  std::function<void()> onFinish_;
};

// One screen's sprite tree with its input routing, tick, focus, tab order and shortcuts.
class VSpriteEngine {
 public:
  using MouseEvent =
      std::function<void(VSpriteEngine* sender, TMouseButton button, TShiftState shift, int x, int y)>;
  using MouseMoveEvent = std::function<void(VSpriteEngine* sender, TShiftState shift, int x, int y)>;
  using NotifyEvent = std::function<void(VSpriteEngine* sender)>;
  using KeyEvent = std::function<void(VSpriteEngine* sender, uint16_t& key, TShiftState shift)>;
  using KeyPressEvent = std::function<void(VSpriteEngine* sender, char& ch)>;

  explicit VSpriteEngine(TCursor defaultCursor);
  ~VSpriteEngine();
  VSpriteEngine(const VSpriteEngine&) = delete;
  VSpriteEngine& operator=(const VSpriteEngine&) = delete;

  template <typename T>
  T* AddSprite(std::unique_ptr<T>&& sprite) {
    T* raw = sprite.get();
    root_->CheckInsertChild(raw);
    InsertSprite(root_->GetChildren().Count(), std::unique_ptr<AbstractSprite>(sprite.release()));
    return raw;
  }
  void InsertSprite(int index, std::unique_ptr<AbstractSprite>&& sprite);
  std::unique_ptr<AbstractSprite> RemoveSprite(AbstractSprite* sprite);
  VSpriteList& GetSprites() { return root_->GetChildren(); }
  AbstractSprite& GetRoot() { return *root_; }

  IShortCutEngine* GetShortCutEngine() { return &shortCuts_; }
  ITabFocusEngine* GetTabFocusEngine() { return &tabFocus_; }
  VShortCutEngine& ShortCuts() { return shortCuts_; }
  VTabFocusEngine& TabFocus() { return tabFocus_; }

  void Tick(uint32_t ms);
  // The two passes the host runs each frame; nothing happens without a surface or for an
  // empty rectangle.
  void Paint(AbstractSurface* surface, const TRect& rect, const TRegionQuery& regionQuery);
  // Paint of each of the rectangles, which must not overlap, in one walk of the tree: a
  // sprite whose recorded rectangle misses one of them does not run its paint there.
  void PaintAreas(AbstractSurface* surface, const std::vector<TRect>& rects, const TRegionQuery& regionQuery);
  void RecordPaint(AbstractSurface* surface, const TRect& rect, const TSetCurrentId& setCurrentId);

  // X and Y in the host's client pixels.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseEnter();
  void MouseLeave();
  void KeyDown(uint16_t& key, TShiftState shift);
  void KeyUp(uint16_t& key, TShiftState shift);
  void KeyPress(char& ch);
  void FocusNext();

  AbstractSprite* GetHoverSprite() const { return hoverSprite_; }
  AbstractSprite* GetCaptureSprite() const { return captureSprite_; }
  AbstractSprite* GetFocusSprite() const { return focusSprite_; }
  TCursor GetCurrentCursor() const { return currentCursor_; }
  TCursor GetDefaultCursor() const { return defaultCursor_; }
  double GetTimeScale() const { return timeScale_; }
  void SetTimeScale(double s) { timeScale_ = s; }
  double GetTimeCarry() const { return timeCarry_; }

  void SetOnMouseDown(MouseEvent e) { onMouseDown_ = std::move(e); }
  void SetOnMouseUp(MouseEvent e) { onMouseUp_ = std::move(e); }
  void SetOnMouseMove(MouseMoveEvent e) { onMouseMove_ = std::move(e); }
  void SetOnMouseEnter(NotifyEvent e) { onMouseEnter_ = std::move(e); }
  void SetOnMouseLeave(NotifyEvent e) { onMouseLeave_ = std::move(e); }
  void SetOnKeyDown(KeyEvent e) { onKeyDown_ = std::move(e); }
  void SetOnKeyUp(KeyEvent e) { onKeyUp_ = std::move(e); }
  void SetOnKeyPress(KeyPressEvent e) { onKeyPress_ = std::move(e); }

  // The engine whose root is the top of the sprite's tree; null for a sprite outside.
  static VSpriteEngine* EngineOf(const AbstractSprite* sprite);
  // Every live engine forgets the sprite: the path of a sprite freed outside any tree.
  static void ForgetEverywhere(AbstractSprite* sprite);

 private:
  void freeNotice(AbstractSprite* s);
  void focusNotice(AbstractSprite* s);
  void leaveHover();

  double timeScale_ = 1.0;
  double timeCarry_ = 0.0;
  VTabFocusEngine tabFocus_;
  VShortCutEngine shortCuts_;
  std::unique_ptr<AbstractSprite> root_;
  AbstractSprite* hoverSprite_ = nullptr;
  AbstractSprite* captureSprite_ = nullptr;
  AbstractSprite* focusSprite_ = nullptr;
  TCursor currentCursor_;
  TCursor defaultCursor_;
  MouseEvent onMouseDown_, onMouseUp_;
  MouseMoveEvent onMouseMove_;
  NotifyEvent onMouseEnter_, onMouseLeave_;
  KeyEvent onKeyDown_, onKeyUp_;
  KeyPressEvent onKeyPress_;
};
