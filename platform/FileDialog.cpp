/*
 * Parses filter texts into names with patterns, and hands out the file dialogs in use. Two
 * borrowed pointers are kept side by side, the installed dialogs and a replacement that takes
 * precedence, so clearing the replacement uncovers the installed ones again. With neither set, a
 * built-in object answers each request as cancelled.
 */
#include "platform/FileDialog.h"

#include "platform/DebugOutput.h"

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class TNoFileDialogs final : public IFileDialogs {
 public:
  bool Run(const TFileDialogRequest& request, TFileDialogResult&) override {
    DebugOutput("file dialog: no file chooser here, \"" + request.TitleUtf8 + "\" answered as cancelled");
    return false;
  }
};

struct DialogState {
  IFileDialogs* installed = nullptr;
  IFileDialogs* replaced = nullptr;
};

DialogState& state() {
  static DialogState s;
  return s;
}

}  // namespace

std::vector<TFileDialogFilter> ParseFileDialogFilter(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<TFileDialogFilter> filters;
  // Parts are taken in pairs: "Logs|*.log; *.txt|All" splits into three, so i = 0 yields Logs with
  // two patterns, and the lone All is passed over.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFileDialogFilter f;
    f.Name = std::string(parts[i]);
    std::string_view patterns = parts[i + 1];
    size_t at = 0;
    for (;;) {
      const size_t semi = patterns.find(';', at);
      const std::string_view p =
          trimmed(patterns.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at));
      if (!p.empty()) f.Patterns.emplace_back(p);
      if (semi == std::string_view::npos) break;
      at = semi + 1;
    }
    // A name whose patterns are all blank is dropped too, so each filter returned has at least one
    // pattern.
    if (!f.Patterns.empty()) filters.push_back(std::move(f));
  }
  return filters;
}

void SetFileDialogs(IFileDialogs* dialogs) { state().replaced = dialogs; }

void InstallFileDialogs(IFileDialogs* dialogs) { state().installed = dialogs; }

IFileDialogs& FileDialogs() {
  static TNoFileDialogs none;
  if (state().replaced) return *state().replaced;
  if (state().installed) return *state().installed;
  return none;
}
