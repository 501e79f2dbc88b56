#pragma once
// The application's own message box, as the debugging forms ask their questions: a small
// decorated window with a caption, an icon, the text and OK (or OK and Cancel), modal over
// everything else (posted messages and paints go on). The text is memo markup: a file name,
// an error text or anything else from outside goes through MemoLiteral first.

#include <cstdint>
#include <functional>
#include <string>

// Buttons and icons, as the flags of the class library's box.
inline constexpr uint32_t kFormBoxOk = 0x00;
inline constexpr uint32_t kFormBoxOkCancel = 0x01;
inline constexpr uint32_t kFormBoxIconQuestion = 0x20;
inline constexpr uint32_t kFormBoxIconInformation = 0x40;

// The box's answers.
inline constexpr int kFormBoxAnswerOk = 1;
inline constexpr int kFormBoxAnswerCancel = 2;

inline constexpr int32_t kFormBoxWidth = 360;
inline constexpr int32_t kFormBoxHeight = 120;

// Shows the box and returns its answer: Enter or OK answers OK; Escape, Cancel and the
// window's close button answer Cancel (OK for a box without Cancel). Without a window
// system the text goes to the debugger output and the answer is Cancel.
int FormMessageBox(const std::string& markup, const std::string& caption, uint32_t flags);

// Tests answer the boxes themselves; an empty runner puts the window back.
using TFormMessageBoxRunner = std::function<int(const std::string& markup, const std::string& caption, uint32_t flags)>;
void SetFormMessageBoxRunner(TFormMessageBoxRunner runner);

// Called with the box's window shown and painted and its text, before its loop runs (tests
// take its picture or answer it through its window). Empty: nothing.
class TFormWindow;
using TFormMessageBoxShown = std::function<void(TFormWindow& box, const std::string& markup)>;
void SetFormMessageBoxShown(TFormMessageBoxShown shown);
