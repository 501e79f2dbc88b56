#pragma once
// A screen without a host control: every placement and paint request is ignored. Tests
// that only need a screen to drive (or that count repaints) derive from it.

#include "sprites/ScreenInter.h"

class NullScreen : public AbstractScreen {
 public:
  TAlign GetAlign() override { return TAlign::alNone; }
  void SetAlign(TAlign) override {}
  void SetHeight(int32_t) override {}
  void SetLeft(int32_t) override {}
  void SetTop(int32_t) override {}
  void SetWidth(int32_t) override {}
  int32_t GetHeight() override { return 0; }
  int32_t GetLeft() override { return 0; }
  int32_t GetTop() override { return 0; }
  int32_t GetWidth() override { return 0; }
  TCursor GetCursor() override { return 0; }
  void SetCursor(TCursor) override {}
  void SetOnPaint(NotifyEvent) override {}
  NotifyEvent GetOnPaint() override { return {}; }
  PlatformWindow* GetHandle() override { return nullptr; }
  void Refresh() override {}
  void InvalidateRect(const TRect&) override {}
  TCustomPaintBox32* GetHostControl() override { return nullptr; }
};
