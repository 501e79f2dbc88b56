#pragma once
// Card sprites: one playing card, the cell of the card clip for its number (or a fixed
// picture such as the deal card), drawn at its natural size or stretched, optionally
// tinted. Two variants draw the same picture through a transformation: the rotary card
// (turned and zoomed: played cards, the trick history, the points-won panel) and the
// projected card (warped into a trapezoid: an onlooker's hand).

#include <cstdint>
#include <memory>

#include "graphics/GraphicInter.h"
#include "model/CardType.h"
#include "sprites/BitmapClip.h"
#include "sprites/RotarySprite.h"
#include "sprites/Sprites.h"
#include "table/ProjecSprite.h"

// The tint value that means "untinted".
inline constexpr TARGBColor32 kNoTint = 0xFFFFFFFF;

class VCardSprite : public AbstractSprite {
 public:
  // Size := the clip's cell size; untinted. The clip is borrowed from the screen's lists.
  VCardSprite(VBitmapClip* clip, TCardNo card);
  // The fixed picture (borrowed) instead of the clip; size := the picture's size.
  static std::unique_ptr<VCardSprite> CreateOnSurface(AbstractSurface* picture, TCardNo card);
  // Same number, clip, fixed picture, size and dirty flag, in no tree.
  static std::unique_ptr<VCardSprite> CreateCopy(VCardSprite& other);

  // The clip cell the card shows: CardPicIndex, so -1 for a number outside the deck.
  virtual int32_t PictureIndex();
  // Brings the derived picture up to date; the base only clears the dirty flag.
  virtual void Rebuild();
  virtual void SetCardNumber(TCardNo card);
  // Rebuilt, copied, at the same position and size.
  virtual std::unique_ptr<VCardSprite> Clone();
  // What the card draws: the plain picture here, the transformed one in the variants; null
  // when there is nothing to draw.
  virtual AbstractSurface* GetPicture();

  // The fixed picture when set, else the clip cell of PictureIndex; null for a cell the
  // clip does not hold.
  AbstractSurface* GetPictureSurface();
  TCardNo GetCardNumber() const { return CardNumber; }
  VBitmapClip* GetClip() const { return Clip; }
  AbstractSurface* GetFixedPicture() const { return FixedPicture; }
  TARGBColor32 GetTint() const { return Tint; }
  void SetTint(TARGBColor32 colour);
  bool GetStretched() const { return Stretched; }
  void SetStretched(bool stretched);
  bool IsDirty() const { return Dirty; }
  // Dirty and a new paint id.
  void MarkDirty();

  // False for a width or height of 0 or less; else the picture is opaque (alpha above 32)
  // at the point, scaled into the picture when the card is stretched.
  bool HitTest(int x, int y) override;
  void Paint(AbstractSurface& surface) override;

 protected:
  struct TFixed {};
  VCardSprite(TFixed, AbstractSurface* picture, TCardNo card);
  // The copy part of CreateCopy, for the variants' clones.
  void CopyFrom(const VCardSprite& other);
  void ClearDirty() { Dirty = false; }
  // The size the card's picture has before any stretching: the clip cell or the picture.
  void BaseSize(int32_t& width, int32_t& height);

 private:
  bool Stretched = false;
  TCardNo CardNumber = kNoCard;
  VBitmapClip* Clip = nullptr;
  AbstractSurface* FixedPicture = nullptr;
  TARGBColor32 Tint = kNoTint;
  bool Dirty = false;
};

class VRotaryCardSprite : public VCardSprite {
 public:
  // The table's cards use sample mode 2.
  VRotaryCardSprite(VBitmapClip* clip, TCardNo card, uint8_t sampleMode);
  ~VRotaryCardSprite() override;

  virtual int32_t DrawOffsetX() { return 0; }
  virtual int32_t DrawOffsetY() { return 0; }

  double GetZoomX() const { return Rotary->GetZoomX(); }
  double GetZoomY() const { return Rotary->GetZoomY(); }
  void SetZoomX(double zoom);
  void SetZoomY(double zoom);
  VRotarySprite& GetRotary() { return *Rotary; }

  void Rebuild() override;
  std::unique_ptr<VCardSprite> Clone() override;
  AbstractSurface* GetPicture() override;
  // Stretched: the zooms follow the size (width / cell width, height / cell height).
  void SizeChanged() override;
  bool HitTest(int x, int y) override;
  void Paint(AbstractSurface& surface) override;

 private:
  std::unique_ptr<VRotarySprite> Rotary;  // owned, outside the tree: the card paints it
};

class VProjecCardSprite : public VCardSprite, public ISpriteProjection {
 public:
  // Quad := the clip cell's rectangle; dirty. An onlooker's hand uses card 0, mode 2.
  VProjecCardSprite(VBitmapClip* clip, TCardNo card, uint8_t sampleMode);
  ~VProjecCardSprite() override;

  void SetQuad(const TProjectionQuad& quad) override;
  void GetQuad(TProjectionQuad& quad) override { quad = Quad; }
  uint8_t GetSampleMode() const { return SampleMode; }
  // Null until the first rebuild (and for a card without a picture).
  VProjecSprite* GetProjection() const { return Projection.get(); }

  void Rebuild() override;
  std::unique_ptr<VCardSprite> Clone() override;
  AbstractSurface* GetPicture() override;
  bool HitTest(int x, int y) override;
  void Paint(AbstractSurface& surface) override;

 private:
  TProjectionQuad Quad;
  uint8_t SampleMode;
  std::unique_ptr<VProjecSprite> Projection;  // made on demand, outside the tree
};
