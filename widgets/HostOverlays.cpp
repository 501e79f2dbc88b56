/*
 * Fills a table of four callbacks that build the host's two overlay sprites and update them
 * through their AbstractSprite base, then installs the table with SetHostOverlayMakers.
 */
#include "widgets/HostOverlays.h"

#include <memory>

#include "sprites/graphicFactoryInter.h"
#include "sprites/y_Impl.h"
#include "widgets/ControlSprite.h"

void RegisterHostOverlayMakers() {
  THostOverlayMakers makers;
  makers.MakeFpsLabel = [] {
    auto label = std::make_unique<VBlareLabelSprite>();
    label->SetAlignment(0);
    label->SetPos(0, 0);
    label->SetWidth(100);
    label->SetHeight(20);
    label->SetFontSize(11);
    label->SetFontColor(MakeARGBColor32(255, 255, 255, 255));
    label->SetAlpha(uint8_t{200});
    label->SetInnerAlpha(220);
    label->SetOuterAlpha(160);
    label->SetGlowColor(0xFFFFAAAA);
    label->SetEnabled(false);
    return std::unique_ptr<AbstractSprite>(std::move(label));
  };
  // The unchecked cast is valid only for a label that came from MakeFpsLabel.
  makers.SetFpsText = [](AbstractSprite& label, const std::string& text) {
    static_cast<VBlareLabelSprite&>(label).SetCaption(text);
  };
  makers.MakeCursorSprite = [] {
    std::unique_ptr<VBitmapSprite> cursor = VBitmapSprite::CreateEmpty();
    // The cursor starts with an empty surface. release() gives up the pointer, so the owning flag
    // set next is what makes the sprite answerable for it.
    cursor->SetSurface(GraphicFactory().CreateSurface().release());
    cursor->SetOwnsSurface(true);
    cursor->SetEnabled(false);
    return std::unique_ptr<AbstractSprite>(std::move(cursor));
  };
  makers.SetCursorPicture = [](AbstractSprite& cursor, std::unique_ptr<AbstractSurface> picture) {
    auto& bitmap = static_cast<VBitmapSprite&>(cursor);
    bitmap.SetSurface(picture.release());
    bitmap.SetOwnsSurface(true);
    // Fitted after the swap, as the new picture may have another size.
    bitmap.FitToSurface();
  };
  SetHostOverlayMakers(std::move(makers));
}
