#pragma once
// The open and save dialogs. The forms describe a dialog (title, the class library's
// filter text, the filter picked first) and get back the chosen file and filter; the
// dialog itself is the system's file chooser, installed at start-up, and tests put their
// own in its place. The chooser runs without a blocking loop of its own: while it is up,
// the program's loop runs nested (posted messages, paints and the link go on), and input
// to the program's windows is dropped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class PlatformWindow;

// One entry of a filter: its name as shown, and its patterns ("*.Log").
struct TFileDialogFilter {
  std::string Name;
  std::vector<std::string> Patterns;
  friend bool operator==(const TFileDialogFilter&, const TFileDialogFilter&) = default;
};

// "name|patterns|name|patterns...", patterns separated by ";", blanks around them dropped.
// A name without its patterns is left out.
std::vector<TFileDialogFilter> ParseFileDialogFilter(std::string_view text);

struct TFileDialogRequest {
  bool Save = false;
  std::string TitleUtf8;
  std::string Filter;    // the class library's form, ASCII
  int FilterIndex = 1;   // from 1
  std::filesystem::path InitialFolder;  // empty: the chooser's own choice
  PlatformWindow* Owner = nullptr;      // the window the dialog stands over
};

struct TFileDialogResult {
  std::filesystem::path FileName;
  int FilterIndex = 1;  // the filter in use when the file was chosen, from 1
};

class IFileDialogs {
 public:
  // False when cancelled or when no dialog can be shown.
  virtual bool Run(const TFileDialogRequest& request, TFileDialogResult& result) = 0;

 protected:
  ~IFileDialogs() = default;
};

// Borrowed; nullptr puts the installed one back.
void SetFileDialogs(IFileDialogs* dialogs);
// What start-up installs (the system's chooser); borrowed, nullptr: none.
void InstallFileDialogs(IFileDialogs* dialogs);
// The dialogs in use. Without any, every dialog is answered as cancelled and logged.
IFileDialogs& FileDialogs();
