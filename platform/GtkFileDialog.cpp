/*
 * Builds a modal GTK file chooser from a request, shows it and turns its answer into a result. Run
 * sets up the title, buttons, filters and folder, then waits in RunModalLoop until the signal
 * handler or a quit request writes a nonzero response into a ChooserRun on its stack. The hook
 * stored by SetGtkChooserShown runs between showing the chooser and entering that loop.
 * GtkFileDialogs hands out one shared instance, which the caller does not own.
 */
#include "platform/GtkFileDialog.h"

#include <memory>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/GtkSystem.h"
#include "platform/PlatformWindow.h"

#if KORVATH_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace {

TGtkChooserShown& shownHook() {
  static TGtkChooserShown hook;
  return hook;
}

#if KORVATH_HAVE_GTK

struct ChooserRun {
  int response = 0;  // 0 while the chooser is up
};

// Closing the chooser's window also arrives here, as GTK_RESPONSE_DELETE_EVENT; it ends the run
// without counting as a choice.
void onResponse(GtkDialog*, gint response, gpointer data) {
  // GTK answers 0 for nothing; any answer ends the run.
  static_cast<ChooserRun*>(data)->response = response == 0 ? GTK_RESPONSE_CANCEL : response;
}

class TGtkFileDialogs final : public IFileDialogs {
 public:
  bool Run(const TFileDialogRequest& request, TFileDialogResult& result) override;
};

bool TGtkFileDialogs::Run(const TFileDialogRequest& request, TFileDialogResult& result) {
  if (!GtkStarted()) {
    DebugOutput("file dialog: GTK is not running, \"" + request.TitleUtf8 + "\" answered as cancelled");
    return false;
  }
  // Input to every window of the program stops: the modal loop's own window is never shown.
  std::string error;
  std::unique_ptr<PlatformWindow> blocker = PlatformWindow::Create("", 0, 0, 1, 1, false, error);
  if (!blocker) {
    DebugOutput("file dialog: " + error);
    return false;
  }
  const GtkFileChooserAction action = request.Save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = !request.TitleUtf8.empty() ? request.TitleUtf8 : request.Save ? "保存" : "打开";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  request.Save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // The form asks about an existing file itself.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  // Keeps the choice to local files, which gtk_file_chooser_get_filename can name as a path.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Kept in request order to map between the request's 1-based index and GTK's filter pointers.
  // The pointers are borrowed, so they are compared before the dialog is destroyed.
  std::vector<GtkFileFilter*> filters;
  for (const TFileDialogFilter& f : ParseFileDialogFilter(request.Filter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.Name.c_str());
    for (const std::string& pattern : f.Patterns) gtk_file_filter_add_pattern(filter, CaseInsensitivePattern(pattern).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser holds it from here
    filters.push_back(filter);
  }
  // An index of 2 selects filters[1]; 0 or one past the list leaves the chooser's own choice.
  if (request.FilterIndex >= 1 && static_cast<size_t>(request.FilterIndex) <= filters.size())
    gtk_file_chooser_set_filter(chooser, filters[static_cast<size_t>(request.FilterIndex) - 1]);
  if (!request.InitialFolder.empty())
    gtk_file_chooser_set_current_folder(chooser, request.InitialFolder.string().c_str());

  // The handler holds this address, so run has to outlive the dialog.
  ChooserRun run;
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), &run);
  TGtkWaitCap cap;
  gtk_widget_show_all(dialog);
  if (shownHook()) shownHook()(dialog);
  RunModalLoop(*blocker, [&] {
    // A quit request counts as a cancel, so the nested loop can end; an answer already given is
    // not overwritten.
    if (run.response == 0 && QuitRequested()) run.response = GTK_RESPONSE_CANCEL;
    return run.response != 0;
  });
  bool chosen = false;
  if (run.response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      result.FileName = name;
      g_free(name);
      chosen = true;
    }
    // The request's index stands when the chooser's filter is none of those added here.
    result.FilterIndex = request.FilterIndex;
    GtkFileFilter* now = gtk_file_chooser_get_filter(chooser);
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] == now) result.FilterIndex = static_cast<int>(i) + 1;
  }
  gtk_widget_destroy(dialog);
  // Lets GLib handle what the destruction left ready before control returns to the caller.
  PumpGtk();
  return chosen;
}

#endif

}  // namespace

// Turns each ASCII letter into a two-letter set and copies other bytes unchanged, so wildcards and
// UTF-8 sequences survive: "a?.L" becomes "[Aa]?.[Ll]".
std::string CaseInsensitivePattern(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      out += c;
      continue;
    }
    const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
    out += '[';
    out += static_cast<char>(l - 'a' + 'A');
    out += l;
    out += ']';
  }
  return out;
}

IFileDialogs* GtkFileDialogs() {
#if KORVATH_HAVE_GTK
  static TGtkFileDialogs dialogs;
  return GtkStarted() ? &dialogs : nullptr;
#else
  return nullptr;
#endif
}

void SetGtkChooserShown(TGtkChooserShown shown) { shownHook() = std::move(shown); }
