#pragma once
// The replay data form: a developer's form, captioned "添加玩家录像数据", into which a shared
// game's text is pasted and added to the local replay file, so the replay list can play it.

#include <cstdint>
#include <memory>
#include <string>

#include "widgets/FormWindow.h"

class PlatformWindow;
class TReplayWriteFile;
class VFormButtonSprite;
class VFormMemoSprite;

// The outer size of 650 x 350 less the window frame.
inline constexpr int32_t kAddReplayDataWidth = 642;
inline constexpr int32_t kAddReplayDataHeight = 316;

class TfrmAddReplayData {
 public:
  // Raises std::runtime_error when no window can be made.
  TfrmAddReplayData();
  ~TfrmAddReplayData();
  TfrmAddReplayData(const TfrmAddReplayData&) = delete;
  TfrmAddReplayData& operator=(const TfrmAddReplayData&) = delete;

  // Shown over owner until its window is closed.
  void ShowModal(const PlatformWindow* owner);

  // The replay writer on "KRTReplay.rpy" in the program folder; nothing is opened yet.
  void FormCreate();
  // The memo's text without its blanks at either end, added strictly (header and digest
  // checked); a box tells how it went. A blank memo does nothing.
  void btnAddClick();
  void FormDestroy();

  bool Closed() const { return Closed_; }
  TFormWindow& Form() { return *Window; }
  VFormMemoSprite& MemoReplayData() { return *Memo; }
  VFormButtonSprite& BtnAdd() { return *Add; }
  TReplayWriteFile* Writer() const { return ReplayWriter.get(); }

 private:
  std::unique_ptr<TFormWindow> Window;
  std::unique_ptr<TReplayWriteFile> ReplayWriter;
  VFormButtonSprite* Add = nullptr;
  VFormMemoSprite* Memo = nullptr;
  bool Closed_ = false;
};

// Makes the form unless one is shown already, shows it modally over owner, then frees it
// and clears the reference, also when the modal loop ends by an exception (which goes on).
void ShowAddReplayDataForm(const PlatformWindow* owner);
// The form being shown, null when none.
TfrmAddReplayData* AddReplayDataForm();
