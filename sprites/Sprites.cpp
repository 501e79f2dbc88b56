/*
 * Keeps a tree of sprites and drives it: time, painting, mouse, keys, focus and text properties
 * all enter through an engine and walk down from its hidden root. Parents own their children,
 * while free and focus notices travel the other way, up to the engine, which drops its pointers to
 * a sprite that is going away. Each engine entry point that can reach a handler opens a dispatch
 * guard, and a sprite deleted under a guard is only retired, then freed when the outermost guard
 * closes. A paint id ties a sprite to its recorded region, so changes in look or order hand out
 * new ids. The counters and queues are process-wide and take no lock, so all engines have to run
 * on one thread.
 */
#include "sprites/Sprites.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"
#include "sprites/graphicFactoryInter.h"

namespace {

// One counter for the whole process: ids stay unique among live sprites.
TPaintId paintCounter = 0;

// How many dispatch guards are open, over all engines. Above zero, a deleted sprite goes to the
// graveyard, because a caller further up the stack may still be inside one of its methods.
int dispatchDepth = 0;

// Retired sprites, owned here until the outermost guard closes. They have sent their notices and
// hold no route to an engine any more.
std::vector<std::unique_ptr<AbstractSprite>>& graveyard() {
  static std::vector<std::unique_ptr<AbstractSprite>> sprites;
  return sprites;
}

// Sprites whose parent is gone, waiting for the outermost free to free them: a tree is
// freed one level at a time, never by one destructor calling the next.
int freeingDepth = 0;

// Filled and emptied by releaseChildren alone. It is walked by index there, since freeing one
// entry may append more.
std::vector<std::unique_ptr<AbstractSprite>>& freeQueue() {
  static std::vector<std::unique_ptr<AbstractSprite>> sprites;
  return sprites;
}

// Every engine between its constructor and destructor. EngineOf searches it, and ForgetEverywhere
// uses it for sprites that have no notice route of their own.
std::vector<VSpriteEngine*>& liveEngines() {
  static std::vector<VSpriteEngine*> engines;
  return engines;
}

[[noreturn]] void listIndexError(int i) {
  RaiseListIndexError(i);
}

const std::string& twoListsMessage() {
  static const std::string text = Gbk("不能把一个精灵加入两个列表");
  return text;
}

// Property names as converted by Gbk. They are compared byte for byte with the names callers pass,
// so those have to be in the same encoding.
struct SpriteProps {
  std::string x = Gbk("X坐标");
  std::string y = Gbk("Y坐标");
  std::string width = Gbk("宽度");
  std::string height = Gbk("高度");
  std::string parent = Gbk("父精灵");
  std::string visible = Gbk("是否可见");
  std::string enabled = Gbk("是否响应输入");
};

const SpriteProps& props() {
  static const SpriteProps p;
  return p;
}

// Has to equal the length of the names array in GetPropName, as both the count and the index
// arithmetic rest on it.
constexpr int ownPropCount = 7;

// Throws on text that is no boolean, so the setter behind it is not reached and the sprite keeps
// its state.
bool toBool(const std::string& text) {
  if (std::optional<bool> value = ParseBool(text)) return *value;
  throw EConvertError(NotABooleanText(text));
}

const char* boolText(bool b) { return b ? "True" : "False"; }

// Puts a surface's opacity factor back however the paint ends.
class OpacityRestore {
 public:
  // Takes the factor as it is on entry; PaintTo multiplies its own alpha onto this saved value
  // rather than onto whatever the surface holds later.
  explicit OpacityRestore(AbstractSurface& surface) : surface_(surface), saved_(surface.Opacity) {}
  ~OpacityRestore() { surface_.Opacity = saved_; }
  OpacityRestore(const OpacityRestore&) = delete;
  OpacityRestore& operator=(const OpacityRestore&) = delete;
  float Saved() const { return saved_; }

 private:
  AbstractSurface& surface_;
  float saved_;
};

}  // namespace

// ---- Dispatch guard --------------------------------------------------------------------

TSpriteDispatchGuard::TSpriteDispatchGuard() { ++dispatchDepth; }

// An inner guard only counts down: when a handler run by Tick calls MouseDown, the depth goes 1,
// 2, 1, and the sprites wait for Tick's guard. At zero the sprites are really freed, and their
// children then go through the free queue, not the graveyard.
TSpriteDispatchGuard::~TSpriteDispatchGuard() {
  if (--dispatchDepth > 0) return;
  // Freeing a retired sprite may retire nothing more, but loop in case a destructor
  // opened a guard of its own.
  while (!graveyard().empty()) {
    // The batch is moved out before it is destroyed, so a destructor that retires another sprite
    // appends to an empty graveyard and not to the vector being cleared. The loop picks up what
    // was added.
    std::vector<std::unique_ptr<AbstractSprite>> dead = std::move(graveyard());
    graveyard().clear();
    dead.clear();
  }
}

// ---- VSpriteList -----------------------------------------------------------------------

void VSpriteList::dispose(std::unique_ptr<AbstractSprite> sprite) {
  // With no guard open the parameter still owns the sprite, and its destructor runs when this
  // function returns.
  if (!sprite || dispatchDepth == 0) return;  // freed here
  // Notices go out now, not at the later free, so the engine stops using the sprite at once
  // although its memory lives on.
  sprite->retire();
  graveyard().push_back(std::move(sprite));
}

VSpriteList::~VSpriteList() { Clear(); }

AbstractSprite* VSpriteList::GetItem(int i) const {
  if (i < 0 || i >= Count()) listIndexError(i);
  return items_[static_cast<size_t>(i)].get();
}

// Gives -1 for a stranger. DeleteSprite ignores that, while RemoveChild passes it on to Delete,
// which raises.
int VSpriteList::IndexOf(const AbstractSprite* s) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == s) return static_cast<int>(i);
  }
  return -1;
}

void VSpriteList::Add(std::unique_ptr<AbstractSprite> s) { items_.push_back(std::move(s)); }

// An index equal to Count() appends. The list only stores the pointer; parent, owner list and
// notices are set by AbstractSprite::InsertChild.
void VSpriteList::Insert(int i, std::unique_ptr<AbstractSprite> s) {
  if (i < 0 || i > Count()) listIndexError(i);
  items_.insert(items_.begin() + i, std::move(s));
}

// Hands ownership back without freeing or sending a notice. FreeAt and DeleteSprite pass the
// result to dispose; RemoveChild gives it to its caller.
std::unique_ptr<AbstractSprite> VSpriteList::Delete(int i) {
  if (i < 0 || i >= Count()) listIndexError(i);
  std::unique_ptr<AbstractSprite> s = std::move(items_[static_cast<size_t>(i)]);
  items_.erase(items_.begin() + i);
  return s;
}

void VSpriteList::DeleteSprite(AbstractSprite* s) {
  const int i = IndexOf(s);
  if (i < 0) return;
  dispose(Delete(i));
}

void VSpriteList::FreeAt(int i) { dispose(Delete(i)); }

void VSpriteList::Clear() {
  // Out of the list first, so nothing reached from a free notice sees a freed entry.
  std::vector<std::unique_ptr<AbstractSprite>> items = std::move(items_);
  items_.clear();
  for (auto& s : items) dispose(std::move(s));
}

// The target is the index the sprite has afterwards: in A B C D, moving 0 to 2 takes A out,
// leaving B C D, and puts it back at 2 for B C A D. Equal indexes return before the range check,
// so they change nothing and raise nothing.
void VSpriteList::Move(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= Count()) listIndexError(from);
  if (to < 0 || to >= Count()) listIndexError(to);
  // A new place changes what covers what, so the moved subtree gets new ids. Done before the move
  // out of the slot, which leaves a null pointer there.
  items_[static_cast<size_t>(from)]->RenewPaintIds();
  std::unique_ptr<AbstractSprite> s = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(s));
}

// Orders by a negative, zero or positive result; equal sprites keep their relative order, so
// overlapping ones do not swap on a repeated sort.
void VSpriteList::Sort(
    const std::function<int(const AbstractSprite*, const AbstractSprite*)>& compare) {
  std::vector<AbstractSprite*> before;
  for (auto& s : items_) before.push_back(s.get());
  std::stable_sort(items_.begin(), items_.end(),
                   [&compare](const std::unique_ptr<AbstractSprite>& a,
                              const std::unique_ptr<AbstractSprite>& b) {
                     return compare(a.get(), b.get()) < 0;
                   });
  // Ids are renewed from the first changed position to the end. Sorting A B C D into A C B D keeps
  // A's id and renews C, B and D, even though D has not moved.
  size_t first = 0;
  while (first < items_.size() && items_[first].get() == before[first]) ++first;
  for (size_t i = first; i < items_.size(); ++i) items_[i]->RenewPaintIds();
}

// Depth first, a sprite before its children, so with duplicate names the first in list order wins.
// An empty name finds nothing, or it would match the first unnamed sprite.
AbstractSprite* VSpriteList::FindByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& s : items_) {
    if (s->GetName() == name) return s.get();
    if (AbstractSprite* found = s->GetChildren().FindByName(name)) return found;
  }
  return nullptr;
}

// List order is drawing order: a later sprite covers an earlier one, and children cover their
// parent. The mouse walks below go the opposite way for that reason.
void VSpriteList::PaintAll(AbstractSurface& surface, const TRegionQuery& regionQuery, int offsetX,
                           int offsetY) {
  for (int i = 0; i < Count(); ++i) {
    items_[static_cast<size_t>(i)]->PaintTo(surface, regionQuery, offsetX, offsetY);
  }
}

void VSpriteList::RecordAll(AbstractSurface& surface, const TSetCurrentId& setCurrentId) {
  for (int i = 0; i < Count(); ++i) {
    AbstractSprite* s = items_[static_cast<size_t>(i)].get();
    // Announced before the sprite draws, so that what follows can be booked under its id. Its
    // children announce their own ids only after it has painted itself.
    if (setCurrentId) setCurrentId(s->GetPaintId());
    s->RecordPaint(surface, setCurrentId);
  }
}

void VSpriteList::UpdateAll(int ms) {
  // Over the count taken at the start: deleting sprites of the tree during a tick (in
  // place of Kill) runs the pass past the end, which raises and ends the frame's update.
  const int count = Count();
  // A sprite appended during the pass lies beyond this count and gets its first tick in the next
  // one.
  for (int i = 0; i < count; ++i) GetItem(i)->TickTree(ms);
}

// Runs from the end, so removing an entry does not shift those still to be visited. A dead sprite
// takes its children with it; only a living one has its children searched.
void VSpriteList::FreeDead() {
  for (int i = Count() - 1; i >= 0; --i) {
    // The list may have become shorter than when the loop began; such indexes are passed over
    // until one is in range again.
    if (i >= Count()) continue;
    AbstractSprite* s = items_[static_cast<size_t>(i)].get();
    if (s->IsDead()) {
      FreeAt(i);
    } else {
      s->GetChildren().FreeDead();
    }
  }
}

// Front to back: the sprite drawn last is asked first, and the first one that takes the press ends
// the search. A sprite that is not interactive is skipped along with its whole subtree.
AbstractSprite* VSpriteList::MouseDownTopmost(TMouseButton button, TShiftState shift, int x,
                                              int y) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;
    AbstractSprite* s = items_[static_cast<size_t>(i)].get();
    if (!s->IsInteractive()) continue;
    if (AbstractSprite* r = s->MouseDown(button, shift, x, y)) return r;
  }
  return nullptr;
}

// Same order as for a press, so the sprite that reacts to a move is the one a click at that point
// would reach.
AbstractSprite* VSpriteList::MouseMoveTopmost(TShiftState shift, int x, int y) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;
    AbstractSprite* s = items_[static_cast<size_t>(i)].get();
    if (!s->IsInteractive()) continue;
    if (AbstractSprite* r = s->MouseMove(shift, x, y)) return r;
  }
  return nullptr;
}

// ---- AbstractSprite --------------------------------------------------------------------

AbstractSprite::AbstractSprite() { NewPaintId(); }

// A retired sprite has sent its notices already, so they are not repeated. The life token goes
// first, so weak holders see the sprite as gone before any notice runs. Children are released
// after the sprite's own notice.
AbstractSprite::~AbstractSprite() {
  lifeToken_.reset();
  if (!retired_) {
    if (freeNotice_) {
      freeNotice_(this);
    } else {
      // Without a parent or engine route, for example after RemoveSprite, an engine may still hold
      // this address as hover, capture or focus. Asking every live engine clears it.
      VSpriteEngine::ForgetEverywhere(this);
    }
  }
  releaseChildren();
  for (auto& a : animations_) a->SetStopped(true);
  animations_.clear();
  endedAnimations_.clear();
}

// Keeps deep trees from recursing through destructors. For a chain A, B, C, freeing A queues B and
// starts the loop; B's destructor queues C and returns at the depth check; the same loop then
// frees C.
void AbstractSprite::releaseChildren() {
  if (children_.Count() == 0) return;
  if (dispatchDepth > 0) {
    children_.Clear();  // retired whole, freed when the dispatch is over
    return;
  }
  // Out of the list first, as Clear does. A child outlives this sprite in the queue, so
  // its notices go where this sprite's go.
  std::vector<std::unique_ptr<AbstractSprite>> items = std::move(children_.items_);
  children_.items_.clear();
  auto& queue = freeQueue();
  for (auto& child : items) {
    child->parent_ = nullptr;
    child->ownerList_ = nullptr;
    child->freeNotice_ = freeNotice_;
    child->focusNotice_ = focusNotice_;
    queue.push_back(std::move(child));
  }
  // A loop further up the stack is already walking the queue and will reach what was just added.
  if (freeingDepth > 0) return;
  ++freeingDepth;
  // Each freed sprite queues its own children; the index survives the queue growing.
  for (size_t i = 0; i < queue.size(); ++i) std::unique_ptr<AbstractSprite>(std::move(queue[i])).reset();
  // Only emptied pointers are left by now. Clearing during the walk would upset the index of the
  // outer loop.
  queue.clear();
  --freeingDepth;
}

// Called by dispose while a guard is open. Afterwards the sprites are intact objects that no
// longer report to anyone.
void AbstractSprite::retire() {
  // Every notice first, parents before children, then the whole subtree is marked. The
  // sprites below this one only forward their notices up to it, so each goes straight to
  // where this sprite's go. No recursion: trees may be deep.
  std::vector<AbstractSprite*> subtree;
  std::vector<AbstractSprite*> pending{this};
  const NotifyEvent notice = freeNotice_;
  while (!pending.empty()) {
    AbstractSprite* s = pending.back();
    pending.pop_back();
    // Already retired: its notices are sent and its children were marked along with it.
    if (s->retired_) continue;
    s->lifeToken_.reset();
    if (notice) {
      notice(s);
    } else {
      VSpriteEngine::ForgetEverywhere(s);
    }
    subtree.push_back(s);
    // Pushed last to first, so they are popped in list order.
    for (int i = s->children_.Count() - 1; i >= 0; --i) pending.push_back(s->children_.GetItem(i));
  }
  // Marking waits until the last notice is out. Clearing the notices matters because they capture
  // raw pointers to a parent or engine that may be destroyed before the graveyard is emptied.
  for (AbstractSprite* s : subtree) {
    s->retired_ = true;
    for (auto& a : s->animations_) a->SetStopped(true);
    s->freeNotice_ = nullptr;
    s->focusNotice_ = nullptr;
  }
}

// Lets outside code hold a sprite's address and ask whether it still counts: the weak pointer
// expires when the sprite is retired or destroyed. The token is made on first request, its value
// has no meaning, and a retired sprite gives an empty pointer.
std::weak_ptr<const void> AbstractSprite::GetLifeToken() {
  if (retired_) return {};
  if (!lifeToken_) lifeToken_ = std::make_shared<char>();
  return lifeToken_;
}

// One step of the climb: each parent passes the sender on to its own notice until the engine's
// handler is reached. At the top of a detached tree the notice goes to all live engines.
void AbstractSprite::forwardFreeNotice(AbstractSprite* sender) {
  if (freeNotice_) {
    freeNotice_(sender);
  } else {
    VSpriteEngine::ForgetEverywhere(sender);
  }
}

void AbstractSprite::forwardFocusNotice(AbstractSprite* sender) {
  if (focusNotice_) focusNotice_(sender);
}

void AbstractSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  captured_ = true;
  if (onMouseDown_) onMouseDown_(this, button, shift, x, y);
}

void AbstractSprite::DoMouseEnter() {
  if (onMouseEnter_) onMouseEnter_(this);
}

void AbstractSprite::DoMouseLeave() {
  if (onMouseLeave_) onMouseLeave_(this);
}

void AbstractSprite::DoMouseMove(TShiftState shift, int x, int y) {
  if (onMouseMove_) onMouseMove_(this, shift, x, y);
}

// Takes local coordinates. A click needs the release to land inside the sprite and its button to
// be in clickButtons_. The retired check follows the handler because that may have deleted the
// sprite.
void AbstractSprite::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  captured_ = false;
  if (onMouseUp_) onMouseUp_(this, button, shift, x, y);
  if (retired_ || !HitTest(x, y)) return;
  // Stored ahead of Click, so a click handler can read which button it was.
  lastButton_ = button;
  if (clickButtons_ & MouseButtonBit(button)) Click();
}

void AbstractSprite::DoClick() {
  if (onClick_) onClick_(this);
}

void AbstractSprite::DoResize() {
  SizeChanged();
  if (onResize_) onResize_(this);
}

void AbstractSprite::DoMove() {
  if (onMove_) onMove_(this);
}

// Local coordinates with the right and bottom edges excluded: a width of 10 accepts x from 0 to 9,
// and a width of 0 accepts nothing.
bool AbstractSprite::HitTest(int x, int y) {
  return x >= 0 && x < width_ && y >= 0 && y < height_;
}

// Renews this sprite's id only. Where the subtree's look or order is affected, RenewPaintIds is
// used.
void AbstractSprite::Changed() { NewPaintId(); }

// The flag drops before the handler runs, so a second call from inside it does nothing.
void AbstractSprite::DoExit() {
  if (!focused_) return;
  focused_ = false;
  if (onExit_) onExit_(this);
}

TRect AbstractSprite::GetAbsoluteRect() {
  const TPoint p = GetAbsolutePos();
  return {p.X, p.Y, p.X + width_, p.Y + height_};
}

// Adds up positions along the parents: a child at 5,7 in a parent at 100,50 lies at 105,57. The
// root counts too, and painting relies on that by shifting it for the time of a paint.
TPoint AbstractSprite::GetAbsolutePos() {
  if (!parent_) return {x_, y_};
  const TPoint p = parent_->GetAbsolutePos();
  return {p.X + x_, p.Y + y_};
}

void AbstractSprite::SetWidth(int w) {
  if (w != width_) resizeTo(w, height_);
}

void AbstractSprite::SetHeight(int h) {
  if (h != height_) resizeTo(width_, h);
}

// AdjustSize runs while the old size is still in place. The fields and the paint id are settled
// before DoResize, so a resize handler already sees the new size.
void AbstractSprite::resizeTo(int w, int h) {
  AdjustSize(w, h);
  width_ = w;
  height_ = h;
  Changed();
  DoResize();
}

// Only marks the sprite, so it can be called from its own tick or handlers. The next Tick that
// advances time frees it in FreeDead; until then it keeps its place and can still be painted.
void AbstractSprite::Kill() { dead_ = true; }

void AbstractSprite::ClearChildren() { children_.Clear(); }

// Takes engine coordinates; children, which are drawn on top, are asked first. The sprite returned
// becomes the engine's capture.
AbstractSprite* AbstractSprite::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (AbstractSprite* r = children_.MouseDownTopmost(button, shift, x, y)) return r;
  const TPoint p = GetAbsolutePos();
  if (!HitTest(x - p.X, y - p.Y)) return nullptr;
  captured_ = true;
  SetFocus();
  // SetFocus runs enter and exit handlers, which may retire this sprite. The press is then
  // dropped, but the sprite is still returned, so the search stops here and nothing beneath it
  // gets the press.
  if (!retired_) DoMouseDown(button, shift, x - p.X, y - p.Y);
  return this;
}

void AbstractSprite::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  captured_ = false;
  const TPoint p = GetAbsolutePos();
  DoMouseUp(button, shift, x - p.X, y - p.Y);
}

AbstractSprite* AbstractSprite::MouseMove(TShiftState shift, int x, int y) {
  const TPoint p = GetAbsolutePos();
  // While the button is held the moves stay with this sprite, even outside its bounds and over its
  // children, so a drag does not lose it.
  if (captured_) {
    DoMouseMove(shift, x - p.X, y - p.Y);
    return this;
  }
  if (AbstractSprite* r = children_.MouseMoveTopmost(shift, x, y)) return r;
  if (!HitTest(x - p.X, y - p.Y)) return nullptr;
  DoMouseMove(shift, x - p.X, y - p.Y);
  return this;
}

void AbstractSprite::Click() { DoClick(); }

void AbstractSprite::SetX(int v) {
  if (v == x_) return;
  x_ = v;
  NewPaintId();
  DoMove();
}

void AbstractSprite::SetY(int v) {
  if (v == y_) return;
  y_ = v;
  NewPaintId();
  DoMove();
}

// Two separate steps: when both values change, the move handler runs twice, the first time with
// the new x and the old y.
void AbstractSprite::SetPos(int x, int y) {
  SetX(x);
  SetY(y);
}

void AbstractSprite::SetVisible(bool b) {
  if (b == visible_) return;
  visible_ = b;
  Changed();
}

void AbstractSprite::SetEnabled(bool b) {
  if (b == enabled_) return;
  enabled_ = b;
  Changed();
}

// Clamped to 0 through 1, so 1.5 is stored as 1. The alpha also applies to the children when
// painting, hence new ids for the whole subtree.
void AbstractSprite::SetAlpha(float a) {
  if (a < 0.0f) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  if (a == alpha_) return;
  alpha_ = a;
  RenewPaintIds();
}

// A region recorded under the old id is no longer found for this sprite, so it counts as
// unrecorded until it is recorded again.
void AbstractSprite::NewPaintId() { paintId_ = paintCounter++; }

void AbstractSprite::RenewPaintIds() {
  // An explicit stack: a tree from outside can be deeper than the thread's stack.
  std::vector<AbstractSprite*> pending{this};
  while (!pending.empty()) {
    AbstractSprite* s = pending.back();
    pending.pop_back();
    s->NewPaintId();
    // The reverse push makes the ids of the subtree grow in drawing order: a parent, then its
    // children from first to last.
    for (int i = s->children_.Count() - 1; i >= 0; --i) pending.push_back(s->children_.GetItem(i));
  }
}

// The flag is set first, so a call from the enter handler returns at once. The new sprite's enter
// handler runs before the notice makes the engine send the old one its exit. If the enter handler
// retires this sprite, the notice is empty and the focus does not move.
void AbstractSprite::SetFocus() {
  if (focused_ || !CanFocusNow()) return;
  focused_ = true;
  if (onEnter_) onEnter_(this);
  if (focusNotice_) focusNotice_(this);
}

// A sprite counts as its own ancestor here, which setParentByText and AddChildObject rely on to
// refuse putting a sprite into itself.
bool AbstractSprite::isAncestorOf(const AbstractSprite* s) const {
  for (const AbstractSprite* p = s; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

void AbstractSprite::CheckInsertChild(const AbstractSprite* child) const {
  if (!child) throw std::invalid_argument("no sprite to insert");
  if (child->ownerList_) throw ESpriteError(twoListsMessage());
  // A sprite that owned its own ancestor would never be freed.
  // A sprite without children is above nothing: long chains are built without walking them.
  if (child == this || (child->children_.Count() > 0 && child->isAncestorOf(this)))
    throw ESpriteError("a sprite cannot go into its own subtree");
}

// Both checks come before the move, so when one throws the caller's pointer still owns the child.
void AbstractSprite::InsertChild(int index, std::unique_ptr<AbstractSprite>&& child) {
  CheckInsertChild(child.get());
  if (index < 0 || index > children_.Count()) listIndexError(index);
  AbstractSprite* c = child.get();
  children_.Insert(index, std::move(child));
  c->parent_ = this;
  c->ownerList_ = &children_;
  // These capture the parent's address, so they may last only as long as the child is under it.
  // RemoveChild, retire and releaseChildren each clear or replace them.
  c->freeNotice_ = [this](AbstractSprite* s) { forwardFreeNotice(s); };
  c->focusNotice_ = [this](AbstractSprite* s) { forwardFocusNotice(s); };
  c->RenewPaintIds();
}

void AbstractSprite::clearOwnerLinks() {
  parent_ = nullptr;
  ownerList_ = nullptr;
  freeNotice_ = nullptr;
  focusNotice_ = nullptr;
}

// Raises when the sprite is no child of this one. No free notice is sent, so an engine may go on
// pointing at the sprite; if it is freed while detached, ForgetEverywhere clears that.
std::unique_ptr<AbstractSprite> AbstractSprite::RemoveChild(AbstractSprite* child) {
  std::unique_ptr<AbstractSprite> owned = children_.Delete(children_.IndexOf(child));
  owned->clearOwnerLinks();
  return owned;
}

std::unique_ptr<AbstractSprite> AbstractSprite::RemoveFromParent() {
  if (!parent_) return nullptr;
  return parent_->RemoveChild(this);
}

void AbstractSprite::BringToFront() {
  if (ownerList_) ownerList_->Move(ownerList_->IndexOf(this), ownerList_->Count() - 1);
}

void AbstractSprite::SendToBack() {
  if (ownerList_) ownerList_->Move(ownerList_->IndexOf(this), 0);
}

// The index has to be within the siblings, or Move raises. A sprite without an owner list ignores
// the call.
void AbstractSprite::SetZIndex(int i) {
  if (ownerList_) ownerList_->Move(ownerList_->IndexOf(this), i);
}

// Goes to the front of the list. TickTree works from a copy, so an animation added during a pass
// is first stepped on the next tick. A null pointer adds nothing and comes back as null.
AbstractAnimation* AbstractSprite::AddAnimation(std::unique_ptr<AbstractAnimation> animation) {
  AbstractAnimation* a = animation.get();
  if (a) animations_.insert(animations_.begin(), std::move(animation));
  return a;
}

void AbstractSprite::RemoveAnimation(AbstractAnimation* animation) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [animation](const auto& a) { return a.get() == animation; });
  if (it == animations_.end()) return;
  std::unique_ptr<AbstractAnimation> owned = std::move(*it);
  animations_.erase(it);
  // A removed animation ends silently: its finish handler is dropped, and Finish, which would
  // start the next one, is not called.
  owned->SetOnFinish(nullptr);
  owned->SetStopped(true);
  // A pass in progress may still hold it (even be inside its step).
  if (animationPasses_ > 0) endedAnimations_.push_back(std::move(owned));
}

// Order per sprite: its animations, its own Update, then its children. Each stage may run code
// that retires the sprite, so the flag is read again before going on. This needs the guard Tick
// holds, which keeps a retired sprite in memory.
void AbstractSprite::TickTree(int ms) {
  if (retired_) return;
  {
    // Passes can nest when an animation ticks the sprite again, so only the outermost one frees
    // the ended animations. Until then none of their addresses can be reused, and comparing
    // pointers with the copy stays reliable.
    struct PassScope {
      AbstractSprite& s;
      explicit PassScope(AbstractSprite& sprite) : s(sprite) { ++s.animationPasses_; }
      ~PassScope() {
        if (--s.animationPasses_ == 0) s.endedAnimations_.clear();
      }
    } scope(*this);
    std::vector<AbstractAnimation*> copy;
    copy.reserve(animations_.size());
    for (auto& a : animations_) copy.push_back(a.get());
    auto find = [this](AbstractAnimation* a) {
      return std::find_if(animations_.begin(), animations_.end(),
                          [a](const auto& item) { return item.get() == a; });
    };
    for (AbstractAnimation* a : copy) {
      // An animation from the copy has left the list; the ones after it wait for the next tick.
      if (find(a) == animations_.end()) break;
      const bool done = a->Process(this, ms);
      if (retired_) return;
      if (!done) continue;
      auto it = find(a);
      if (it == animations_.end()) continue;  // it ended itself meanwhile
      std::unique_ptr<AbstractAnimation> owned = std::move(*it);
      // Out of the list before Finish, which may insert the follow-up animation into this same
      // vector and so invalidate the iterator.
      animations_.erase(it);
      owned->Finish();
      endedAnimations_.push_back(std::move(owned));
      if (retired_) return;
    }
  }
  Update(ms);
  if (retired_) return;
  children_.UpdateAll(ms);
}

// ---- Painting -------------------------------------------------------------------------

void AbstractSprite::countOverlaps(const TRegionQuery& regionQuery, int offsetX, int offsetY,
                                   const TRect& clip, TRect& u, int& count) {
  // Gathers the union of the recorded rectangles and notes whether any meets the union so far. The
  // count stays 1 for 0..10 and 20..30 side by side, and the union becomes 0..30. A third at
  // 12..18 touches neither, yet meets the union and raises the count to 2, so the answer errs
  // towards overlap.
  TRect r;
  if (regionQuery(paintId_, r)) {
    // Recorded regions are in whole-surface coordinates; the offset brings them into the part
    // being painted.
    r = r.Translated(-offsetX, -offsetY).Intersected(clip);
    if (!r.IsEmpty()) {
      if (count == 0) {
        u = r;
        count = 1;
      } else {
        if (!r.Intersected(u).IsEmpty()) ++count;
        u = u.United(r);
      }
    }
  }
  for (int i = 0; i < children_.Count(); ++i) {
    children_.GetItem(i)->countOverlaps(regionQuery, offsetX, offsetY, clip, u, count);
  }
}

void AbstractSprite::PaintTo(AbstractSurface& surface, const TRegionQuery& regionQuery,
                             int offsetX, int offsetY) {
  // Skips the whole subtree, since children are only painted from here.
  if (!visible_ || alpha_ <= 0.0f) return;
  OpacityRestore restore(surface);
  std::unique_ptr<AbstractSurface> background;
  TRect u;
  if (alpha_ < 1.0f && !surface.IsConstant()) {
    const TRect clip{0, 0, surface.GetWidth(), surface.GetHeight()};
    int count = 0;
    if (regionQuery) {
      countOverlaps(regionQuery, offsetX, offsetY, clip, u, count);
    } else {
      // Without regions the whole surface is taken as the union. A sprite without children counts
      // 1 and is drawn directly; one with children takes the background route.
      u = clip;
      count = children_.Count() + 1;
    }
    if (count == 0) return;  // nothing of the subtree lies on the surface
    if (count == 1) {
      // No two parts overlap: each is drawn once, straight at the combined opacity.
      surface.Opacity = restore.Saved() * alpha_;
    } else {
      // Overlapping parts must not show through each other: paint them opaque, then mix
      // the saved background back over the whole union once.
      surface.Opacity = 1.0f;
      u = u.Intersected(clip);
      if (!u.IsEmpty()) {
        // A snapshot of the union before anything is drawn, shifted so that the union's corner
        // lands on 0,0 of the new surface.
        background = GraphicFactory().CreateSurface();
        background->SetTransparent(false);
        background->SetWidth(u.Width());
        background->SetHeight(u.Height());
        const bool transparent = surface.GetTransparent();
        surface.SetTransparent(false);
        background->GetCanvas().DrawSurface(surface, -u.Left, -u.Top, 255);
        surface.SetTransparent(transparent);
      }
    }
  }
  // Children paint with the opacity set above and multiply their own alpha onto it: 0.5 inside a
  // directly drawn 0.5 gives 0.25.
  Paint(surface);
  children_.PaintAll(surface, regionQuery, offsetX, offsetY);
  surface.Opacity = restore.Saved();
  if (background) {
    // The background's share is what the sprite leaves over: alpha 0.25 gives 0.75 * 255 = 191.25,
    // rounded to 191.
    const auto a = static_cast<uint8_t>(std::lrint((1.0f - alpha_) * 255.0f));
    surface.GetCanvas().DrawSurface(*background, u.Left, u.Top, a);
  }
}

// One rectangle to repaint, in coordinates of the whole surface, with the sub-surface that covers
// it.
struct TPaintArea {
  TRect Rect;
  std::unique_ptr<AbstractSurface> Surface;
};

// The areas of one walk, and which of them meet each cell of a coarse grid over the
// surface: a sprite is tested only against the areas of the cells its rectangle touches.
struct TPaintAreas {
  static constexpr int kCellShift = 6;  // cells of 64 x 64 pixels
  // Empty rectangles are left out, so positions here need not match those in the caller's list.
  // The position is also the bit number in Cells.
  std::vector<TPaintArea> List;
  // One bit per area, per cell; empty with more than 64 areas or one reaching outside the
  // surface.
  std::vector<uint64_t> Cells;
  int Columns = 0, Rows = 0;

  // Opens a sub-surface for each area, then builds the grid if it can be used. When Cells stays
  // empty, paintToAreas tests each area in turn, with the same result.
  TPaintAreas(AbstractSurface& surface, const std::vector<TRect>& rects) {
    const TRect whole{0, 0, surface.GetWidth(), surface.GetHeight()};
    bool inside = true;
    for (const TRect& r : rects) {
      if (r.IsEmpty()) continue;
      List.push_back({r, GraphicFactory().CreateSubSurface(surface, r)});
      inside = inside && whole.Intersected(r) == r;
    }
    if (List.size() > 64 || !inside) return;
    // Rounds down and adds one, so a partly filled last cell is covered: 800 pixels give 12 + 1 =
    // 13 columns, numbered 0 to 12.
    Columns = (surface.GetWidth() >> kCellShift) + 1;
    Rows = (surface.GetHeight() >> kCellShift) + 1;
    Cells.assign(size_t(Columns) * Rows, 0);
    for (size_t k = 0; k < List.size(); ++k) {
      int x1, y1, x2, y2;
      if (!cellRange(List[k].Rect, x1, y1, x2, y2)) continue;
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Cells[size_t(y) * Columns + x] |= uint64_t(1) << k;
    }
  }

  // The cells a rectangle touches, clamped to the grid; false when it misses the grid.
  bool cellRange(const TRect& r, int& x1, int& y1, int& x2, int& y2) const {
    if (r.IsEmpty() || r.Right <= 0 || r.Bottom <= 0) return false;
    x1 = std::max(r.Left, 0) >> kCellShift;
    y1 = std::max(r.Top, 0) >> kCellShift;
    // Right and Bottom are exclusive, so the last pixel decides: a right edge of 64 ends in column
    // 0, one of 65 in column 1.
    x2 = std::min((r.Right - 1) >> kCellShift, Columns - 1);
    y2 = std::min((r.Bottom - 1) >> kCellShift, Rows - 1);
    // A rectangle beyond the right or bottom edge starts after the clamped end and is reported as
    // a miss.
    return x1 <= x2 && y1 <= y2;
  }

  // The areas that may meet r, one bit each (the grid must be kept).
  uint64_t Candidates(const TRect& r) const {
    // Sharing a cell does not mean touching, so the caller still has to intersect the rectangles.
    // The OR keeps an area found in several cells from being returned twice.
    int x1, y1, x2, y2;
    if (!cellRange(r, x1, y1, x2, y2)) return 0;
    uint64_t bits = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) bits |= Cells[size_t(y) * Columns + x];
    return bits;
  }
};

// Paints one subtree into all areas in a single walk. Within each area the order stays the same as
// in PaintTo: a sprite, then its children from first to last.
void AbstractSprite::paintToAreas(TPaintAreas& areas, const TRegionQuery& regionQuery, AbstractSprite& root) {
  if (!visible_ || alpha_ <= 0.0f) return;
  // Shifts the tree so that the area's corner becomes 0,0. All areas share the one root, so this
  // has to run before every paint into an area.
  auto enter = [&root](const TPaintArea& a) {
    root.x_ = -a.Rect.Left;
    root.y_ = -a.Rect.Top;
  };
  if (alpha_ < 1.0f) {
    // A translucent subtree mixes with what lies below it surface by surface.
    for (TPaintArea& a : areas.List) {
      enter(a);
      PaintTo(*a.Surface, regionQuery, a.Rect.Left, a.Rect.Top);
    }
    return;
  }
  TRect drawn;
  // A sprite without a recorded region could draw anywhere, so it is painted into every area.
  const bool recorded = regionQuery(paintId_, drawn);
  auto paintInto = [&](TPaintArea& a) {
    enter(a);
    OpacityRestore restore(*a.Surface);
    Paint(*a.Surface);
  };
  if (recorded && !areas.Cells.empty()) {
    // Visits the set bits from the lowest up, clearing one each round: binary 1010 gives area 1,
    // then area 3.
    for (uint64_t bits = areas.Candidates(drawn); bits != 0; bits &= bits - 1) {
      TPaintArea& a = areas.List[size_t(std::countr_zero(bits))];
      if (!drawn.Intersected(a.Rect).IsEmpty()) paintInto(a);
    }
  } else {
    for (TPaintArea& a : areas.List)
      if (!recorded || !drawn.Intersected(a.Rect).IsEmpty()) paintInto(a);
  }
  // Children are walked even if this sprite met no area, since nothing keeps them inside their
  // parent's bounds.
  for (int i = 0; i < children_.Count(); ++i) children_.GetItem(i)->paintToAreas(areas, regionQuery, root);
}

// Paints without applying alpha: a sprite at 0.3 is recorded like an opaque one, and only one at 0
// is left out.
void AbstractSprite::RecordPaint(AbstractSurface& surface, const TSetCurrentId& setCurrentId) {
  if (!visible_ || alpha_ <= 0.0f) return;
  Paint(surface);
  children_.RecordAll(surface, setCurrentId);
}

// ---- Property face ---------------------------------------------------------------------

int AbstractSprite::GetPropCount() {
  return AbstractDisplayPropertyObject::GetPropCount() + ownPropCount;
}

// The sprite's names follow those of the base class: with a base count of 3, index 3 is the x
// position and 9 the enabled flag. Other indexes are left to the base class.
std::string AbstractSprite::GetPropName(int index) {
  const int base = AbstractDisplayPropertyObject::GetPropCount();
  const SpriteProps& p = props();
  const std::string* names[ownPropCount] = {&p.x,      &p.y,       &p.width,  &p.height,
                                            &p.parent, &p.visible, &p.enabled};
  const int own = index - base;
  if (own >= 0 && own < ownPropCount) return *names[own];
  return AbstractDisplayPropertyObject::GetPropName(index);
}

TPropKind AbstractSprite::GetPropKind(const std::string& propName) {
  if (propName == props().parent) return TPropKind::ObjectRef;
  return AbstractDisplayPropertyObject::GetPropKind(propName);
}

std::string AbstractSprite::GetPropClass(const std::string& propName) {
  if (propName == props().parent) return "AbstractSprite";
  return AbstractDisplayPropertyObject::GetPropClass(propName);
}

std::string AbstractSprite::GetPropValue(const std::string& propName) {
  const SpriteProps& p = props();
  if (propName == p.x) return std::to_string(x_);
  if (propName == p.y) return std::to_string(y_);
  if (propName == p.width) return std::to_string(width_);
  if (propName == p.height) return std::to_string(height_);
  // A top-level sprite reports the root's name here, as the root is its parent.
  if (propName == p.parent) return parent_ ? parent_->GetName() : std::string();
  if (propName == p.visible) return boolText(visible_);
  if (propName == p.enabled) return boolText(enabled_);
  return AbstractDisplayPropertyObject::GetPropValue(propName);
}

// Goes through the ordinary setters, so a property edit renews paint ids and fires move and resize
// events as code would.
void AbstractSprite::SetPropValue(const std::string& propName, const std::string& value) {
  const SpriteProps& p = props();
  if (propName == p.x) {
    SetX(StrToInt(value));
  } else if (propName == p.y) {
    SetY(StrToInt(value));
  } else if (propName == p.width) {
    SetWidth(StrToInt(value));
  } else if (propName == p.height) {
    SetHeight(StrToInt(value));
  } else if (propName == p.parent) {
    setParentByText(value);
  } else if (propName == p.visible) {
    SetVisible(toBool(value));
  } else if (propName == p.enabled) {
    SetEnabled(toBool(value));
  } else {
    AbstractDisplayPropertyObject::SetPropValue(propName, value);
  }
}

void AbstractSprite::setParentByText(const std::string& value) {
  // The tree owns its sprites, so a sprite only changes parent inside its engine's tree:
  // the empty text makes it a top-level sprite, a name makes it the last child of the
  // named sprite. Anything else (no engine, unknown name, a sprite of its own subtree)
  // changes nothing.
  VSpriteEngine* engine = VSpriteEngine::EngineOf(this);
  // The root has no parent to leave, and a detached sprite has no tree to look names up in.
  if (!engine || this == &engine->GetRoot()) return;
  AbstractSprite* target = nullptr;
  if (value.empty()) {
    target = &engine->GetRoot();
    // Already top-level: returning here keeps its place in the drawing order.
    if (parent_ == target) return;
  } else {
    target = engine->GetSprites().FindByName(value);
    if (!target || isAncestorOf(target)) return;
  }
  // The sprite is below the root at this point, so it has a parent and the result is not null.
  // Naming the current parent again moves the sprite to the end of its siblings.
  std::unique_ptr<AbstractSprite> self = RemoveFromParent();
  target->InsertChild(target->GetChildren().Count(), std::move(self));
}

// May rewrite the value in place as well as judge it: a width of "-5" is accepted and becomes "0",
// while text that is no 32-bit number is refused. An empty name is refused too, as FindByName
// could not find it.
bool AbstractSprite::CheckPropValue(const std::string& propName, std::string& value) {
  const SpriteProps& p = props();
  if (propName == NamePropName()) return !value.empty();
  if (propName == p.width || propName == p.height) {
    const std::optional<int32_t> v = ParseInt32(value);
    if (!v) return false;
    if (*v < 0) value = "0";
    return true;
  }
  if (propName == p.x || propName == p.y || propName == p.parent || propName == p.visible ||
      propName == p.enabled) {
    return true;
  }
  return AbstractDisplayPropertyObject::CheckPropValue(propName, value);
}

void AbstractSprite::DrawDesignFrame(AbstractSurface& surface) {
  AbstractCanvas& canvas = surface.GetCanvas();
  constexpr TARGBColor32 frameColour = MakeARGBColor32(70, 20, 250, 75);
  const TRect r = GetAbsoluteRect();
  // The fill goes under the sprite's own picture and the frame over it, so an empty sprite stays
  // visible and a full one keeps its outline.
  canvas.FillRect(r, frameColour, true);
  Paint(surface);
  DrawFrame(canvas, r, frameColour);
  const std::string label = GetName() + ": AbstractSprite";
  TSize size;
  canvas.TextExtent(label, size);
  // Centred under the frame: with left 100, width 80 and a label 60 wide it starts at 110. A wider
  // label sticks out equally on both sides.
  canvas.TextOut(r.Left + (r.Width() - size.cx) / 2, r.Bottom, label, WhiteColor32);
}

// Accepts direct children only; null, other kinds of object and sprites from elsewhere in the tree
// give null, and the callers then do nothing.
AbstractSprite* AbstractSprite::childOf(IDisplayPropertyObject* child) {
  auto* s = dynamic_cast<AbstractSprite*>(child);
  return s && s->parent_ == this ? s : nullptr;
}

IDisplayPropertyObject* AbstractSprite::GetChildObject(int index) {
  if (index < 0 || index >= children_.Count()) return nullptr;
  return children_.GetItem(index);
}

// When the object is refused, the caller's pointer keeps it; an empty pointer afterwards means it
// was taken.
void AbstractSprite::AddChildObject(std::unique_ptr<AbstractDisplayPropertyObject>& child) {
  auto* s = dynamic_cast<AbstractSprite*>(child.get());
  // These tests cover what CheckInsertChild would throw for, so after the release below
  // InsertChild does not refuse the sprite.
  if (!s || s->ownerList_ || s->isAncestorOf(this)) return;
  child.release();
  InsertChild(children_.Count(), std::unique_ptr<AbstractSprite>(s));
}

void AbstractSprite::DeleteChildObject(IDisplayPropertyObject* child) {
  if (AbstractSprite* s = childOf(child)) DeleteChild(s);
}

std::unique_ptr<AbstractDisplayPropertyObject> AbstractSprite::DetachChildObject(
    IDisplayPropertyObject* child) {
  AbstractSprite* s = childOf(child);
  if (!s) return nullptr;
  return RemoveChild(s);
}

void AbstractSprite::SetChildObjectIndex(IDisplayPropertyObject* child, int index) {
  if (AbstractSprite* s = childOf(child)) s->SetZIndex(index);
}

namespace {
// Registers the class while this unit's static objects are initialised; the comma expression only
// gives the constant a value.
const bool baseSpriteRegistered = (TSpriteReg::RegisterSpriteClass({"AbstractSprite", true},
                                                                   "BaseSprite", "Sprite.ico"),
                                   true);
}  // namespace

// ---- AbstractAnimation -----------------------------------------------------------------

void AbstractAnimation::Finish() {
  // The sprite takes over the follow-up animation before the finish handler runs, so the handler
  // already finds it in the list.
  if (next_ && sprite_) sprite_->AddAnimation(std::move(next_));
  FireOnFinish();
}

// True means done, so an animation that does not override this ends on its first tick.
bool AbstractAnimation::Step(AbstractSprite*, int) { return true; }

// A stopped animation reports itself done without a step; TickTree then takes it out and still
// calls Finish.
bool AbstractAnimation::Process(AbstractSprite* sprite, int ms) {
  return stopped_ || Step(sprite, ms);
}

// ---- VSpriteEngine ---------------------------------------------------------------------

VSpriteEngine::VSpriteEngine(TCursor defaultCursor)
    : tabFocus_([](AbstractSprite* s) { return s->CanFocusNow(); }),
      shortCuts_(false),
      root_(std::make_unique<AbstractSprite>()),
      currentCursor_(defaultCursor),
      defaultCursor_(defaultCursor) {
  // Notices that reach the root from anywhere below it come to the engine, also for
  // sprites that were put under the root by another way than InsertSprite.
  root_->freeNotice_ = [this](AbstractSprite* x) { freeNotice(x); };
  root_->focusNotice_ = [this](AbstractSprite* x) { focusNotice(x); };
  liveEngines().push_back(this);
}

// Under the guard the root's children are retired and report while the engine's members still
// exist. The guard closes at the end of the body, ahead of those members' destruction, so sprites
// freed there come before them too.
VSpriteEngine::~VSpriteEngine() {
  TSpriteDispatchGuard guard;
  root_.reset();
  std::erase(liveEngines(), this);
}

// The topmost sprite identifies the engine; a detached tree ends in a sprite that is no engine's
// root and gives null.
VSpriteEngine* VSpriteEngine::EngineOf(const AbstractSprite* sprite) {
  if (!sprite) return nullptr;
  const AbstractSprite* top = sprite;
  while (top->parent_) top = top->parent_;
  for (VSpriteEngine* e : liveEngines()) {
    if (e->root_.get() == top) return e;
  }
  return nullptr;
}

void VSpriteEngine::ForgetEverywhere(AbstractSprite* sprite) {
  for (VSpriteEngine* e : liveEngines()) e->freeNotice(sprite);
}

// InsertChild has routed the notices through the root; these replace them with a direct call to
// the engine. The raw pointer is taken first because the insertion empties the caller's.
void VSpriteEngine::InsertSprite(int index, std::unique_ptr<AbstractSprite>&& sprite) {
  AbstractSprite* s = sprite.get();
  root_->InsertChild(index, std::move(sprite));
  s->freeNotice_ = [this](AbstractSprite* x) { freeNotice(x); };
  s->focusNotice_ = [this](AbstractSprite* x) { focusNotice(x); };
}

std::unique_ptr<AbstractSprite> VSpriteEngine::RemoveSprite(AbstractSprite* sprite) {
  return root_->RemoveChild(sprite);
}

// Any field of the engine that holds a sprite has to be cleared here, or it would outlive the
// sprite. For a sprite the engine does not hold, the comparisons simply fail.
void VSpriteEngine::freeNotice(AbstractSprite* s) {
  if (hoverSprite_ == s) hoverSprite_ = nullptr;
  if (captureSprite_ == s) captureSprite_ = nullptr;
  if (focusSprite_ == s) focusSprite_ = nullptr;
  tabFocus_.Remove(s);
  shortCuts_.UnregisterOwner(s);
}

void VSpriteEngine::focusNotice(AbstractSprite* s) {
  AbstractSprite* previous = focusSprite_;
  if (previous && previous != s) previous->DoExit();
  // The exit handler may have freed the new focus.
  focusSprite_ = s->IsRetired() ? nullptr : s;
}

// Scaled time is handed on in whole milliseconds and the fraction is carried over. At scale 0.5,
// two ticks of 5 ms give 2.5, so 2 with 0.5 kept, then 3.0, so 3. A tick that comes to less than 1
// updates nothing and frees no dead sprites.
void VSpriteEngine::Tick(uint32_t ms) {
  TSpriteDispatchGuard guard;
  const double t = static_cast<double>(ms) * timeScale_ + timeCarry_;
  const double whole = std::trunc(t);
  timeCarry_ = t - whole;
  if (whole <= 0.0) return;
  // Converting a double beyond the int range is undefined, so large steps are capped first.
  const int n = whole >= static_cast<double>(std::numeric_limits<int>::max())
                    ? std::numeric_limits<int>::max()
                    : static_cast<int>(whole);
  // Before the update, so a sprite killed since the last pass is not ticked again.
  GetSprites().FreeDead();
  GetSprites().UpdateAll(n);
}

void VSpriteEngine::Paint(AbstractSurface* surface, const TRect& rect,
                          const TRegionQuery& regionQuery) {
  if (!surface || rect.IsEmpty()) return;
  TSpriteDispatchGuard guard;
  std::unique_ptr<AbstractSurface> sub = GraphicFactory().CreateSubSurface(*surface, rect);
  // Absolute positions then land inside the sub-surface; the root is never painted, so it
  // moves without a paint id or a move event.
  struct RootPlace {
    AbstractSprite& root;
    ~RootPlace() { root.x_ = root.y_ = 0; }
  } place{*root_};
  // For a rectangle starting at 100, a sprite at 130 is drawn at 30 in the sub-surface. The same
  // corner goes to PaintAll as the offset, to bring recorded regions into line.
  root_->x_ = -rect.Left;
  root_->y_ = -rect.Top;
  GetSprites().PaintAll(*sub, regionQuery, rect.Left, rect.Top);
}

// Walks the sprites once for all rectangles, where Paint would walk them once for each. Without
// recorded regions, or with a single rectangle, it falls back to Paint.
void VSpriteEngine::PaintAreas(AbstractSurface* surface, const std::vector<TRect>& rects,
                               const TRegionQuery& regionQuery) {
  if (!surface) return;
  if (!regionQuery || rects.size() < 2) {
    for (const TRect& r : rects) Paint(surface, r, regionQuery);
    return;
  }
  TSpriteDispatchGuard guard;
  TPaintAreas areas(*surface, rects);
  struct RootPlace {
    AbstractSprite& root;
    ~RootPlace() { root.x_ = root.y_ = 0; }
  } place{*root_};
  VSpriteList& sprites = GetSprites();
  for (int i = 0; i < sprites.Count(); ++i) sprites.GetItem(i)->paintToAreas(areas, regionQuery, *root_);
}

// The rectangle only decides whether to record at all. Sprites draw onto the whole surface with
// the root at 0,0, so their regions come out in surface coordinates.
void VSpriteEngine::RecordPaint(AbstractSurface* surface, const TRect& rect,
                                const TSetCurrentId& setCurrentId) {
  if (!surface || rect.IsEmpty()) return;
  TSpriteDispatchGuard guard;
  GetSprites().RecordAll(*surface, setCurrentId);
}

void VSpriteEngine::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TSpriteDispatchGuard guard;
  AbstractSprite* s = GetSprites().MouseDownTopmost(button, shift, x, y);
  // The press handler may have deleted the sprite; its notice has passed by then, so a retired one
  // must not be stored.
  captureSprite_ = s && !s->IsRetired() ? s : nullptr;
  if (onMouseDown_) onMouseDown_(this, button, shift, x, y);
}

void VSpriteEngine::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TSpriteDispatchGuard guard;
  // The release goes to the sprite that took the press, wherever the pointer is now. If that
  // sprite was freed meanwhile, its notice has cleared the capture and only the engine's handler
  // runs.
  if (captureSprite_) {
    captureSprite_->MouseUp(button, shift, x, y);
    captureSprite_ = nullptr;
  }
  if (onMouseUp_) onMouseUp_(this, button, shift, x, y);
}

void VSpriteEngine::MouseMove(TShiftState shift, int x, int y) {
  TSpriteDispatchGuard guard;
  // During a capture the hover, the cursor and the engine's own move handler are left alone.
  if (captureSprite_) {
    captureSprite_->MouseMove(shift, x, y);
    return;
  }
  AbstractSprite* h = GetSprites().MouseMoveTopmost(shift, x, y);
  if (h && h->IsRetired()) h = nullptr;
  // The old sprite is told of the leave before the new one gets its enter. Either handler may
  // delete the new sprite, so it is checked again after each.
  if (h != hoverSprite_) {
    leaveHover();
    if (h && !h->IsRetired()) {
      h->hovered_ = true;
      h->DoMouseEnter();
    }
    if (h && h->IsRetired()) h = nullptr;
  }
  hoverSprite_ = h;
  currentCursor_ = h && !h->GetUseDefaultCursor() ? h->GetCursor() : defaultCursor_;
  if (onMouseMove_) onMouseMove_(this, shift, x, y);
}

// The field is cleared before the handler runs, so a nested call from the leave handler finds no
// hover and does not send a second leave.
void VSpriteEngine::leaveHover() {
  AbstractSprite* old = hoverSprite_;
  hoverSprite_ = nullptr;
  if (!old) return;
  old->hovered_ = false;
  old->DoMouseLeave();
}

void VSpriteEngine::MouseEnter() {
  TSpriteDispatchGuard guard;
  if (captureSprite_) return;
  leaveHover();
  if (onMouseEnter_) onMouseEnter_(this);
}

void VSpriteEngine::MouseLeave() {
  TSpriteDispatchGuard guard;
  if (captureSprite_) return;
  leaveHover();
  if (onMouseLeave_) onMouseLeave_(this);
}

// The focused sprite comes first, then the engine's handler, then shortcuts. The key is passed by
// reference, so the shortcut is built from whatever value those two leave in it.
void VSpriteEngine::KeyDown(uint16_t& key, TShiftState shift) {
  TSpriteDispatchGuard guard;
  if (focusSprite_) focusSprite_->KeyDown(key, shift);
  if (onKeyDown_) onKeyDown_(this, key, shift);
  shortCuts_.Dispatch(::MakeShortCut(key, shift));
}

void VSpriteEngine::KeyUp(uint16_t& key, TShiftState shift) {
  TSpriteDispatchGuard guard;
  if (focusSprite_) focusSprite_->KeyUp(key, shift);
  if (onKeyUp_) onKeyUp_(this, key, shift);
}

void VSpriteEngine::KeyPress(char& ch) {
  TSpriteDispatchGuard guard;
  if (focusSprite_) focusSprite_->KeyPress(ch);
  if (onKeyPress_) onKeyPress_(this, ch);
  // Tested after the handlers: one that replaces the tab character keeps the focus where it is.
  if (ch == '\t') FocusNext();
}

void VSpriteEngine::FocusNext() {
  TSpriteDispatchGuard guard;
  AbstractSprite* n = tabFocus_.NextOf(focusSprite_);
  // SetFocus does the rest: its notice sends the exit to the old sprite and updates focusSprite_.
  if (n && n != focusSprite_) n->SetFocus();
}
