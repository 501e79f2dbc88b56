#pragma once
// File dialogs for tests: each Run records its request and takes the next queued answer
// (a file and filter, or a cancel); with none queued it cancels. Installed for the
// fixture's life.

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/FileDialog.h"

class TFakeFileDialogs final : public IFileDialogs {
 public:
  TFakeFileDialogs() { SetFileDialogs(this); }
  ~TFakeFileDialogs() { SetFileDialogs(nullptr); }
  TFakeFileDialogs(const TFakeFileDialogs&) = delete;
  TFakeFileDialogs& operator=(const TFakeFileDialogs&) = delete;

  void Choose(std::filesystem::path file, int filterIndex = 1) {
    Answers.push_back(TFileDialogResult{std::move(file), filterIndex});
  }
  void Cancel() { Answers.push_back(std::nullopt); }

  bool Run(const TFileDialogRequest& request, TFileDialogResult& result) override {
    Requests.push_back(request);
    if (Answers.empty()) return false;
    const std::optional<TFileDialogResult> answer = Answers.front();
    Answers.pop_front();
    if (!answer) return false;
    result = *answer;
    return true;
  }

  std::vector<TFileDialogRequest> Requests;
  std::deque<std::optional<TFileDialogResult>> Answers;
};
