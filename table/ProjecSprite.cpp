#include "table/ProjecSprite.h"

#include <algorithm>

namespace {

constexpr int64_t kOne = 65536;  // 1.0 in 16.16

}  // namespace

TProjectionQuad TProjectionQuad::OfSize(int32_t width, int32_t height) {
  return {0, width * 256, 0, width * 256, 0, height * 256};
}

VProjecSprite::VProjecSprite(AbstractSurface& picture, const TProjectionQuad& quad, uint8_t sampleMode)
    : VMapSprite(picture, sampleMode), Quad(quad) {
  computeCoefficients();
  Invalidate();
}

VProjecSprite::VProjecSprite(const VProjecSprite& other)
    : VMapSprite(other, true), Quad(other.Quad), MinX(other.MinX), MaxX(other.MaxX), Height256(other.Height256) {}

std::unique_ptr<VProjecSprite> VProjecSprite::CreateCopy(const VProjecSprite& other) {
  return std::unique_ptr<VProjecSprite>(new VProjecSprite(other));
}

void VProjecSprite::SetQuad(const TProjectionQuad& quad) {
  if (quad == Quad) return;
  Quad = quad;
  // Kept current at once too: the draw offset may be asked before the next rebuild.
  computeCoefficients();
  Invalidate();
}

void VProjecSprite::computeCoefficients() {
  MinX = std::min({Quad.TopLeftX, Quad.TopRightX, Quad.BottomLeftX, Quad.BottomRightX});
  MaxX = std::max({Quad.TopLeftX, Quad.TopRightX, Quad.BottomLeftX, Quad.BottomRightX});
  Height256 = int64_t{Quad.BottomY} - Quad.TopY;
}

void VProjecSprite::Rebuild() {
  if (IsDirty()) computeCoefficients();
  VMapSprite::Rebuild();
}

void VProjecSprite::GetTargetLayout(int32_t& width, int32_t& height, TRect& rect) {
  const int32_t b = BorderSize();
  // A quad without height (or turned upside down) or without width maps nothing: only
  // the transparent border is left.
  const int64_t spanX = int64_t{MaxX} - MinX;
  const int64_t innerWidth = spanX > 0 ? (spanX + 255) / 256 : 0;
  const int64_t innerHeight = Height256 > 0 ? (Height256 + 255) / 256 : 0;
  width = static_cast<int32_t>(innerWidth + 2 * b);
  height = static_cast<int32_t>(innerHeight + 2 * b);
  rect = {b, b, width - b, height - b};
}

void VProjecSprite::MapPoint(int32_t x, int32_t y, int64_t& sourceX, int64_t& sourceY) {
  const int64_t b = BorderSize();
  // Outside the bordered source, or a row without width: a transparent border pixel.
  sourceX = (b - 1) * kOne;
  sourceY = (b - 1) * kOne;
  if (Height256 <= 0) return;
  const int64_t rowFromTop = int64_t{y} - b;  // whole pixels below the top edge
  const int64_t rowSource = b * kOne + rowFromTop * GetSourceHeight() * kOne * 256 / Height256;
  // The row's edges in 1/256 pixel, interpolated between the top and the bottom edge.
  const int64_t left = Quad.TopLeftX + (int64_t{Quad.BottomLeftX} - Quad.TopLeftX) * rowFromTop * 256 / Height256;
  const int64_t right =
      Quad.TopRightX + (int64_t{Quad.BottomRightX} - Quad.TopRightX) * rowFromTop * 256 / Height256;
  if (right - left <= 0) return;
  const int64_t column = int64_t{MinX} + (int64_t{x} - b) * 256;
  const int64_t columnSource = b * kOne + (column - left) * GetSourceWidth() * kOne / (right - left);
  const int64_t rowLimit = (GetSourceHeight() + 2 * b) * kOne;
  const int64_t columnLimit = (GetSourceWidth() + 2 * b) * kOne;
  if (rowSource < 0 || rowSource >= rowLimit || columnSource < 0 || columnSource >= columnLimit) return;
  sourceX = columnSource;
  sourceY = rowSource;
}

void VProjecSprite::GetDrawOffset(int32_t& dx, int32_t& dy, TRect& rect) {
  int32_t width = 0, height = 0;
  TRect inner;
  GetTargetLayout(width, height, inner);
  dx = MinX / 256 - 1;
  dy = Quad.TopY / 256 - 1;
  rect = {inner.Left - 1, inner.Top - 1, inner.Right + 1, inner.Bottom + 1};
}
