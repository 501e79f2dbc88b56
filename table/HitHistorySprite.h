#pragma once
// The trick history: a full-screen panel that dims the table and shows the plays of the
// last complete tricks, one trick a page, each seat's play in a framed box at its seat. It
// reads the table data once, when it is made. Any click closes it, except one on a visible
// page button. Positions are on the 1024 x 768 base and pass through the screen scale.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/InRoomType.h"
#include "shell/PageListViewSprite.h"
#include "sprites/Sprites.h"

class VBitmapSprite;
class VButtonSprite;
class VGameBase;
class VHandCardSpriteEx;

// The card colour of a won trick's point cards.
inline constexpr TARGBColor32 kHistoryPointTint = 0xFFF9DFA2;

class VHitHistoryListCellValue : public VCellValue {
 public:
  THitPaiInfo Hit;
  uint8_t ViewSeat = 0;     // 0 own (bottom), 1 right, 2 top, 3 left
  int32_t TrickNumber = 0;  // trick index + 1
  uint8_t TrumpSuit = 0;
};

// Fills the document with the plays of at most count tricks, newest first, four values (one
// a seat) a trick. A trick not yet played by every seat is skipped for the one before it.
void FillHitHistory(const TPaiShiData& table, VCellDocument& document, int32_t count);

// How the cards of one play are laid out in a history box (unscaled).
struct THitHistoryLayout {
  int32_t CardWidth = 0, CardHeight = 0, Step = 0;
  int32_t PerRow = 0, Rows = 0, Margin = 0;
  // Each row's top in the box; as many as Rows.
  std::vector<int32_t> RowY;
};
THitHistoryLayout HitHistoryLayout(int32_t cardCount);

class VHitHistoryListCellSprite : public VCellSprite {
 public:
  explicit VHitHistoryListCellSprite(VGameBase& game);

  // Frees the previous play's rows; no value hides the box, else the box goes to the seat's
  // place with the play's cards in rows.
  void SetData(VCellValue* value) override;

  VBitmapSprite* GetBox() const { return Box; }
  VBitmapSprite* GetLight() const { return Light; }
  int32_t RowCount() const { return static_cast<int32_t>(Rows.size()); }
  VHandCardSpriteEx* GetRow(int32_t index) const { return Rows.at(static_cast<size_t>(index)); }

 private:
  void freeRows();

  VGameBase& Game;
  VBitmapSprite* Box = nullptr;
  VBitmapSprite* Light = nullptr;
  std::vector<VHandCardSpriteEx*> Rows;
};

class VHitHistoryListSprite;

namespace hit_history_detail {
// Holds the list's document so that it exists before the list view is built on it and goes
// after the view has let it go.
struct TDocumentHolder {
  std::unique_ptr<VCellDocument> OwnedDocument = std::make_unique<VCellDocument>();
};
}  // namespace hit_history_detail

class VHitHistoryListSprite : private hit_history_detail::TDocumentHolder, public VPageListViewSprite {
 public:
  VHitHistoryListSprite(VGameBase& game, const TPaiShiData& table, int32_t trickCount);

  // At most 1 shows the page buttons only when there is more than one page.
  void SetTrickCount(int32_t count);
  int32_t GetTrickCount() const { return TrickCount; }
  std::unique_ptr<VCellSprite> CreateCell();
  VHitHistoryListCellSprite* GetCell(int32_t index) const;

 private:
  VGameBase& Game;
  int32_t TrickCount = 0;
};

class VHitHistorySprite : public AbstractSprite {
 public:
  using CloseEvent = std::function<void(VHitHistorySprite* panel)>;

  // The table's first- and next-trick buttons are cloned (they stay the table's).
  VHitHistorySprite(VGameBase& game, const TPaiShiData& table, VButtonSprite* firstButton,
                    VButtonSprite* nextButton, int32_t trickCount);

  void SetOnClose(CloseEvent e) { OnClose = std::move(e); }
  // Hides the panel, then the close event.
  void Close();
  void OlderAreaClick();
  void NewerAreaClick();

  VHitHistoryListSprite* GetList() const { return List; }
  VButtonSprite* GetOlderButton() const { return OlderButton; }
  VButtonSprite* GetNewerButton() const { return NewerButton; }
  AbstractSprite* GetClickArea() const { return ClickArea; }

 private:
  VButtonSprite* addPageButton(VButtonSprite* source, bool visible, void (VHitHistorySprite::*areaClick)());

  VHitHistoryListSprite* List = nullptr;
  AbstractSprite* ClickArea = nullptr;
  VButtonSprite* OlderButton = nullptr;
  VButtonSprite* NewerButton = nullptr;
  CloseEvent OnClose;
};
