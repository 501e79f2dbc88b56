// fuzz-deps: sprites
// Animation descriptions come from panel code and resource texts: any text must parse or
// fail with the conversion error, and whatever animation it builds must step to its end on
// a sprite that answers every capability without a crash or a hang.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Errors.h"
#include "platform/DebugOutput.h"
#include "sprites/AnimationDescription.h"
#include "sprites/AnimationFactory.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/Sprites.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {
      "PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:1;1;1;2;2",
      "PropertyChanging|FrameTime=1;TotalLoops=2;PropertyName=X;PropertyType=Float;IsAbsChange=true:0.5;-1e3",
      "Indexing|FrameTime=60;TotalLoops=1:-1;0;1;2;3;4;5;6;7;8;9;10;-1;-1",
      "SwitchShowing|FrameTime=150;TotalLoops=2:1;0",
      "Moving|FrameTime=5;TotalLoops=3;Shaking=True;AbsPoint=3,4:1,1;-2,\"3\"",
      "Zooming|ObjectName=z;FrameTime=0;TotalLoops=1;Keep=Center:2;0.5;x",
      "Rotarying|FrameTime=1;TotalLoops=1;AngleType=radian;Increase=true:1;2",
      "switchshowing|frametime=30; TOTALLOOPS=1:1",
  };
}

namespace {

class FuzzSprite : public AbstractSprite,
                   public ISpriteFrameIndex,
                   public ISpriteZoom,
                   public ISpriteRotation,
                   public IAnimationListener {
 public:
  void SetFrameIndex(int index) override { frame = index; }
  int GetFrameIndex() override { return frame; }
  void SetZoom(double z) override { zoom = z; }
  double GetZoom() override { return zoom; }
  void SetAngle(double a) override { angle = a; }
  double GetAngle() override { return angle; }
  void AnimationStep(AbstractAnimation*, int32_t&) override {}

  int frame = 0;
  double zoom = 1.0, angle = 0.0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetDebugOutputHook([](std::string_view) {}), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    VAnimationDescription description(text);
    for (int32_t i = -1; i <= description.GetValueCount(); ++i) (void)description.GetValue(i);
  } catch (const EConvertError&) {
  }
  std::unique_ptr<VAnimationExt> animation;
  try {
    animation = VAnimationFactory::CreateAnimation(text);
  } catch (const EConvertError&) {
    return 0;
  }
  if (!animation) return 0;
  FuzzSprite sprite;
  sprite.SetWidth(40);
  sprite.SetHeight(20);
  // A bounded number of frames: a description may ask for more loops than the run allows.
  const int32_t frameTime = animation->GetFrameTime();
  const int step = frameTime > 0 && frameTime < 1000 ? frameTime : 1000;
  sprite.AddAnimation(std::move(animation));
  for (int i = 0; i < 2000 && sprite.AnimationCount() > 0; ++i) sprite.TickTree(step);
  return 0;
}
