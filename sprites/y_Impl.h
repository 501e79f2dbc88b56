#pragma once
// The one concrete editable surface and canvas of the sprite layer, over a 32-bit pixel
// surface, and the graphic factory that makes them. Every alpha the canvas draws with is
// scaled by its surface's opacity factor, which is how a translucent subtree is painted.

#include <memory>
#include <string>

#include "graphics/GraphicInter.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/PlatformWindow.h"
#include "platform/Region.h"
#include "sprites/InvalidateRegionEngine.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"

class VYSurface;

class VYCanvas : public AbstractCanvas {
 public:
  explicit VYCanvas(VYSurface& surface) : surface_(surface) {}

  void TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) override;
  void TextOutClipped(int32_t x, int32_t y, const TRect& clipRect, const std::string& text,
                      TARGBColor32 colour) override;
  void TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                TARGBColor32 colour) override;
  TYFont* GetFont() override;
  void SetFont(const TYFont& font) override;
  void DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                          uint8_t alpha) override;
  void RotateCW(AbstractSurface& dest) override;
  void Rotate180(AbstractSurface& dest) override;
  void RotateCCW(AbstractSurface& dest) override;
  void Clear(TARGBColor32 colour, bool blend) override;
  void FillRect(const TRect& rect, TARGBColor32 colour, bool blend) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) override;
  void DrawBevel(const TRect& rect, int32_t depth) override;
  void TextExtent(const std::string& text, TSize& size) override;
  void GetPixelsBuf(TPixelsBuf& buf) override;
  void AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                             uint8_t alpha) override;
  void DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                         bool withAlpha) override;
  void StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                                TARGBColor32 colour, bool withAlpha) override;
  void BlendFillRect(const TRect& rect, TARGBColor32 colour) override;

 private:
  TPixelsBuf own();
  uint8_t scaled(uint8_t alpha) const;
  TARGBColor32 scaled(TARGBColor32 colour) const;
  // Turns the own picture into dest, sized width x height first.
  template <typename Rotate>
  void rotateInto(AbstractSurface& dest, bool quarter, Rotate rotate);

  VYSurface& surface_;
};

class VYSurface : public AbstractSurface {
 public:
  // An empty surface with pixels of its own.
  VYSurface();
  // Over the given pixels, owned from now on.
  explicit VYSurface(std::unique_ptr<TAbstractPixelsSurface> pixels);
  // Over pixels that someone else owns and that outlive the surface.
  explicit VYSurface(TAbstractPixelsSurface& pixels);

  void Assign(AbstractSurface& src) override;
  int32_t GetWidth() override { return pixels_->GetWidth(); }
  int32_t GetHeight() override { return pixels_->GetHeight(); }
  void SetWidth(int32_t width) override;
  void SetHeight(int32_t height) override;
  bool IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) override;
  void LoadFromFile(const std::string& fileName, int32_t rows, int32_t cols) override;
  void SaveToFile(const std::string& fileName) override;
  AbstractCanvas& GetCanvas() override { return canvas_; }

  TAbstractPixelsSurface& Pixels() { return *pixels_; }

 private:
  std::unique_ptr<TAbstractPixelsSurface> owned_;
  TAbstractPixelsSurface* pixels_;
  VYCanvas canvas_{*this};
};

class VYFactory : public AbstractGraphicFactory {
 public:
  std::unique_ptr<AbstractSurface> CreateSurface() override;
  std::unique_ptr<AbstractSurface> CreateSubSurface(AbstractSurface& surface,
                                                    const TRect& rect) override;
  std::unique_ptr<AbstractScreen> CreateScreen(PlatformWindow& parent) override;
};

// ---- Host control ----------------------------------------------------------------------
// A control on a window with a back buffer the size of its client area. The window's
// paint request copies the buffer's invalid part to the window.

class TCustomPaintBox32 : protected IWindowEvents {
 public:
  // 192 x 192 at (0, 0) of parent, which must outlive the control; it takes the window's
  // events.
  explicit TCustomPaintBox32(PlatformWindow& parent);
  virtual ~TCustomPaintBox32();
  TCustomPaintBox32(const TCustomPaintBox32&) = delete;
  TCustomPaintBox32& operator=(const TCustomPaintBox32&) = delete;

  // (0, 0, Width, Height).
  void GetViewport(TRect& rect) const { rect = TRect::FromSize(0, 0, Width, Height); }
  // Follows every growth of the viewport at once, keeps up to ResizeMargin spare pixels
  // when it shrinks.
  void ResizeBuffer();
  void Invalidate();
  // Control pixels.
  void InvalidateArea(const TRect& rect);

  PlatformWindow& GetParentWindow() { return Parent; }
  int32_t GetLeft() const { return Left; }
  int32_t GetTop() const { return Top; }
  int32_t GetWidth() const { return Width; }
  int32_t GetHeight() const { return Height; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TAlign GetAlign() const { return Align; }
  // alClient keeps the control the size of the window's client area.
  void SetAlign(TAlign a);
  TCursor GetCursor() const { return Cursor; }
  void SetCursor(TCursor c);
  TBmpSurface& GetBuffer() { return Buffer; }
  bool IsBufferValid() const { return BufferValid; }

 protected:
  // Makes the buffer match what the window should show.
  virtual void PaintBuffer() { BufferValid = true; }
  // Runs after each put of the buffer on the window.
  virtual void AfterPut() {}

  void WindowPaint() override;
  void WindowResized(int32_t width, int32_t height) override;
  // The control's rectangle in its window.
  TRegionRect boundsOnParent() const { return ToRegionRect(TRect::FromSize(Left, Top, Width, Height)); }

  PlatformWindow& Parent;
  TBmpSurface Buffer;
  bool BufferResized = false;
  int32_t ResizeMargin = 40;
  bool BufferValid = false;
  bool RepaintAll = false;
  int32_t Left = 0, Top = 0, Width = 192, Height = 192;
  TAlign Align = TAlign::alNone;
  TCursor Cursor = 0;
};

// The host's frame-rate label and software cursor are sprites of the widget layer (the
// glowing label, the bitmap sprite), which this layer cannot link: the widget layer
// registers their makers at start-up. A host made before that, or without them (tests of
// this layer), draws plain stand-ins.
struct THostOverlayMakers {
  std::function<std::unique_ptr<AbstractSprite>()> MakeFpsLabel;
  std::function<void(AbstractSprite& label, const std::string& text)> SetFpsText;
  std::function<std::unique_ptr<AbstractSprite>()> MakeCursorSprite;
  // The sprite takes the picture and its size.
  std::function<void(AbstractSprite& cursor, std::unique_ptr<AbstractSurface> picture)> SetCursorPicture;
};
// All four members set, or none (the stand-ins again).
void SetHostOverlayMakers(THostOverlayMakers makers);
bool HostOverlayMakersInstalled();

// The engine link: input into the sprite engine, the frame-rate label (Ctrl+R) and the
// software cursor picture.
class VYPaintBox : public TCustomPaintBox32, public VObject {
 public:
  using NotifyEvent = std::function<void(VYPaintBox* sender)>;

  explicit VYPaintBox(PlatformWindow& parent);
  ~VYPaintBox() override;

  // Borrowed; null detaches. Registers Ctrl+R with the engine's shortcuts, owned by this host.
  void SetEngine(VSpriteEngine* engine);
  VSpriteEngine* GetEngine() const { return Engine; }
  void ToggleFps() { ShowFps = !ShowFps; }
  bool GetShowFps() const { return ShowFps; }
  bool GetSoftCursor() const { return SoftCursor; }
  // On, without a picture yet: "Cursor.PNG" of the program folder, hot spot (1, 2).
  void SetSoftCursor(bool b);
  // A picture that cannot be read leaves the cursor without one (logged).
  void SetCursorPicture(const std::string& fileName, int32_t hotX, int32_t hotY);
  void SetOnPaint(std::function<void()> handler) { OnPaint = std::move(handler); }
  const std::function<void()>& GetOnPaint() const { return OnPaint; }
  void SetOnHostMouseEnter(NotifyEvent e) { OnHostMouseEnter = std::move(e); }
  void SetOnHostMouseLeave(NotifyEvent e) { OnHostMouseLeave = std::move(e); }
  double GetPaintFps() const { return PaintFps; }
  void SetPaintFps(double fps) { PaintFps = fps; }
  // The label's text, which the screen sets each frame.
  void SetFpsText(const std::string& text);
  AbstractSprite& GetFpsLabel() { return *FpsLabelSprite; }
  AbstractSprite& GetCursorSprite() { return *CursorSpriteRaw; }
  VYSurface& GetBufferSurface() { return BufferSurface; }

 protected:
  void WindowMouseDown(TInputButton button, uint16_t shift, int32_t x, int32_t y) override;
  void WindowMouseUp(TInputButton button, uint16_t shift, int32_t x, int32_t y) override;
  void WindowMouseMove(uint16_t shift, int32_t x, int32_t y) override;
  void WindowMouseEnter() override;
  void WindowMouseLeave() override;
  void WindowKeyDown(uint16_t key, uint16_t shift) override;
  void WindowKeyUp(uint16_t key, uint16_t shift) override;
  void WindowChar(uint16_t code) override;
  void AfterPut() override {
    if (OnPaint) OnPaint();
  }

  // The frame-rate measure of one repaint.
  void MeasurePaint();
  // Puts the label and the cursor on top of the engine's sprites for one paint; the
  // returned guard takes them out again, however the paint ends.
  struct Overlay {
    VYPaintBox& box;
    ~Overlay();
  };
  Overlay AddOverlay();

  bool ShowFps = false;
  bool SoftCursor = false;
  double PaintFps = 0;
  uint32_t FpsWindowStart = 0;
  int32_t FpsPaints = 0;
  std::function<void()> OnPaint;
  NotifyEvent OnHostMouseEnter, OnHostMouseLeave;
  // Held here between paints; in the engine's tree only while one runs.
  std::unique_ptr<AbstractSprite> FpsLabel, CursorSprite;
  AbstractSprite* FpsLabelSprite;
  AbstractSprite* CursorSpriteRaw;
  // How this host's overlays are set: the makers' when it was made with them.
  THostOverlayMakers Makers;
  bool CursorHasPicture = false;
  int32_t CursorHotX = 0, CursorHotY = 0;
  VSpriteEngine* Engine = nullptr;
  VYSurface BufferSurface{Buffer};
};

// Dirty-region repaint: each frame records what every visible sprite would draw, per
// paint id, and repaints only where that changed.
class VYFastPaintBox : public VYPaintBox {
 public:
  explicit VYFastPaintBox(PlatformWindow& parent);
  ~VYFastPaintBox() override;

  void Repaint(bool full);
  void RecordRect(AbstractSurface* surface, const TRect& rect);
  void SetCurrentPaintId(TPaintId id) { CurrentPaintId = id; }
  VInvalidateRegionEngine& GetRegionEngine() { return Region; }
  const TRegion& GetPendingRegion() const { return PendingRegion; }
  // What the last repaint painted into the buffer, each rectangle as painted.
  const std::vector<TRect>& GetPaintedRects() const { return PaintedRects; }

  // Rectangles painted one by one; more are painted as their bounding box or, when that
  // costs less, as the boxes of the clusters they form.
  static constexpr int kMaxSeparateRects = 20;
  // What each rectangle of a one-walk paint of many costs beyond its pixels, counted in
  // pixels, with so many sprites drawing: the sprites near it are tested against it, the
  // few that meet it run their paint (screen_bench measures both).
  static constexpr int64_t AreaOverhead(size_t sprites) { return 512 + int64_t(sprites) * 2; }
  // A cluster's pixels, in halves: they hold the sprites that changed, so more layers than
  // the screen's average, in short rows.
  static constexpr int64_t kClusterPixelWeight = 3;

 protected:
  void PaintBuffer() override;
  void PaintRegion(const TRegion& region) { PaintDirty(region.Rects()); }
  // Paints the union of the rectangles (clipped to the buffer) and gives what it made
  // valid: that union, or the boxes painted around it.
  TRegion PaintDirty(std::vector<TRegionRect> pieces);

  TRegion PendingRegion;
  VInvalidateRegionEngine Region;
  std::unique_ptr<AbstractSurface> RecordView;
  TPaintId CurrentPaintId = 0;
  std::vector<TRect> PaintedRects;
};

// The concrete screen: a dirty-region host control filling its window.
class VYScreen : public AbstractScreen {
 public:
  explicit VYScreen(PlatformWindow& parent);
  ~VYScreen() override;

  TAlign GetAlign() override { return Host->GetAlign(); }
  void SetAlign(TAlign a) override { Host->SetAlign(a); }
  void Repaint() override;
  void SetHeight(int32_t v) override;
  void SetLeft(int32_t v) override;
  void SetTop(int32_t v) override;
  void SetWidth(int32_t v) override;
  int32_t GetHeight() override { return Host->GetHeight(); }
  int32_t GetLeft() override { return Host->GetLeft(); }
  int32_t GetTop() override { return Host->GetTop(); }
  int32_t GetWidth() override { return Host->GetWidth(); }
  TCursor GetCursor() override { return Host->GetCursor(); }
  void SetCursor(TCursor c) override { Host->SetCursor(c); }
  void SetOnPaint(NotifyEvent handler) override;
  NotifyEvent GetOnPaint() override { return OnPaint; }
  PlatformWindow* GetHandle() override { return &Host->GetParentWindow(); }
  bool GetSoftCursor() override { return Host->GetSoftCursor(); }
  void SetSoftCursor(bool b) override { Host->SetSoftCursor(b); }
  void SetCursorPicture(const std::string& fileName, int32_t hotX, int32_t hotY) override {
    Host->SetCursorPicture(fileName, hotX, hotY);
  }
  void SetEngine(VSpriteEngine* engine) override;
  void Refresh() override;
  void InvalidateRect(const TRect& rect) override { Host->InvalidateArea(rect); }
  TCustomPaintBox32* GetHostControl() override { return Host.get(); }
  VYFastPaintBox& GetHost() { return *Host; }

 private:
  std::unique_ptr<VYFastPaintBox> Host;
  NotifyEvent OnPaint;
};

// "%3.1ffps": the rate with one decimal, then "fps".
std::string FormatFpsText(double fps);
