#pragma once
// The system's open and save dialogs: GTK's file chooser, shown without a blocking loop of
// its own. While it is up the program's loop runs nested (posted messages, paints, the
// link and GLib go on) and no input reaches the program's own windows; the chooser
// answers through its response. Filters match their patterns without regard to case, as
// the file names the forms save ("a.Log") and find ("b.log") differ in case.

#include <functional>
#include <string>
#include <string_view>

#include "platform/FileDialog.h"

// The chooser when GTK is built in and started, else nullptr.
IFileDialogs* GtkFileDialogs();

// "*.Log" as a pattern that ignores ASCII case: "*.[Ll][Oo][Gg]".
std::string CaseInsensitivePattern(std::string_view pattern);

// Tests: called with the chooser (a GtkFileChooserDialog) once it is shown, to answer it.
using TGtkChooserShown = std::function<void(void* chooser)>;
void SetGtkChooserShown(TGtkChooserShown shown);
