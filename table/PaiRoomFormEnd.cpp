// The table screen's sprites of a hand's end: the trump information and money event bubbles'
// items, the money numbers on the seat cards and the service money.
#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/ScreenScale.h"
#include "table/PaiRoomForm.h"
#include "widgets/ControlSprite.h"

// Builds the small sprites shown at a hand's end and returns each as a unique_ptr, so the caller
// decides where it goes and the form keeps no handle to it. Label pictures take a longer way:
// numbers are painted onto a private copy of the picture, which then becomes a sprite owning that
// copy. Every sprite returned is disabled, and fixed positions go through ScaleSize.
std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewNoTrumpItem() {
  auto item = std::make_unique<VBitmapSprite>(surface("wuzhu1"));
  item->SetStretch(true);
  item->SetEnabled(false);
  return item;
}

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::NewZhuInfoNumber() {
  VBitmapClip* digits = clip("ZhuInfoPopNum");
  auto number = std::make_unique<VBmpNumberSprite>(digits, 0);
  number->SetDigitSpacing(digits->GetCellWidth());
  number->SetAlign(0);
  number->SetHeight(digits->GetCellHeight());
  number->SetEnabled(false);
  return number;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::labelWithNumbers(const char* picture,
                                                              const std::vector<TLabelNumber>& numbers) {
  AbstractSurface* source = surface(picture);
  std::unique_ptr<AbstractSurface> copy = Game.GetFactory().CreateSurface();
  // The digits go on a copy; painted on the source picture, they would still be there for the next
  // label made from it.
  copy->Assign(*source);
  std::unique_ptr<VBmpNumberSprite> number = NewZhuInfoNumber();
  for (const TLabelNumber& n : numbers) {
    number->SetValue(n.Value);
    const int64_t used = int64_t{DigitCount(n.Value, false)} * number->GetDigitAdvance();
    // Centres the digits, then shifts them left by LeftOffset: on a 200 wide picture, three digits
    // with an advance of 20 use 60, so x is 70, or 60 with an offset of 10.
    const auto x = static_cast<int32_t>((int64_t{copy->GetWidth()} - used) / 2 - n.LeftOffset);
    number->DrawTo(*copy, x, n.Top);
  }
  // Read before the move below, which leaves copy empty.
  const int32_t width = copy->GetWidth(), height = copy->GetHeight();
  std::unique_ptr<VBitmapSprite> label = NewHiddenBitmap(std::move(copy));
  label->SetWidth(ScaleSize(width));
  label->SetHeight(ScaleSize(height));
  return label;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewZhuInfoLabel(const std::vector<TLabelNumber>& numbers) {
  return labelWithNumbers("ZhuInfoLabel", numbers);
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewChongGuanLabel(const std::vector<TLabelNumber>& numbers) {
  return labelWithNumbers("ChongGuanLabel", numbers);
}

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::NewMoneyChangeNumber(int64_t change) {
  // Zero takes the winning digits but gets no plus sign; the width below leaves out the sign on
  // the same condition.
  VBitmapClip* digits = clip(change < 0 ? "LoseJinBiMoney" : "WinJinBiMoney");
  auto number = std::make_unique<VBmpNumberSprite>(digits, change);
  number->SetDigitSpacing(digits->GetCellWidth());
  number->SetShowPlus(change != 0);
  number->SetAlign(2);
  number->SetWidth(ScaleSize(digits->GetCellWidth() * DigitCount(change, change != 0)));
  number->SetHeight(digits->GetCellHeight());
  number->SetEnabled(false);
  return number;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewRevenuePicture() {
  auto picture = std::make_unique<VBitmapSprite>(surface("Revenue"));
  picture->SetPos(ScaleSize(998), ScaleSize(56));
  picture->SetStretch(true);
  picture->SetEnabled(false);
  return picture;
}

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::NewRevenueNumber(int64_t value) {
  VBitmapClip* digits = clip("RevenueNumber");
  auto number = std::make_unique<VBmpNumberSprite>(digits, value);
  number->SetDigitSpacing(0);
  // The digits run downwards: one cell wide, and as many cells high as the value has digits.
  number->SetVerticalStep(digits->GetCellHeight());
  number->SetAlign(0);
  number->SetWidth(digits->GetCellWidth());
  number->SetHeight(digits->GetCellHeight() * DigitCount(value, false));
  number->SetPos(ScaleSize(1000), ScaleSize(130));
  number->SetEnabled(false);
  return number;
}
