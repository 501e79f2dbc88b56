// The system's file chooser behind the dialogs' interface: its filters ignore case, and on
// a display (the display tests run under xvfb-run) an open and a save are answered through
// the chooser itself while the program's loop goes on, and a cancel gives nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/FileDialog.h"
#include "platform/GtkFileDialog.h"
#include "platform/GtkSystem.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"

#if KORVATH_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace {

TEST(GtkFileDialog, PatternsIgnoreCase) {
  // Each letter becomes a bracket with both its cases, while wildcards, digits and punctuation
  // stay as they are.
  EXPECT_EQ(CaseInsensitivePattern("*.Log"), "*.[Ll][Oo][Gg]");
  EXPECT_EQ(CaseInsensitivePattern("*.TXT"), "*.[Tt][Xx][Tt]");
  EXPECT_EQ(CaseInsensitivePattern("a_1?.*"), "[Aa]_1?.*");
  EXPECT_EQ(CaseInsensitivePattern(""), "");
}

TEST(FileDialogFilter, TheClassLibrarysForm) {
  using F = TFileDialogFilter;
  // The text alternates between a name and its patterns, separated by "|"; the patterns of one
  // filter are separated by ";".
  EXPECT_EQ(ParseFileDialogFilter("(*.Log;*.Txt)|*.Log;*.Txt|*.Log|*.Log|*.Txt|*.Txt"),
            (std::vector<F>{{"(*.Log;*.Txt)", {"*.Log", "*.Txt"}}, {"*.Log", {"*.Log"}}, {"*.Txt", {"*.Txt"}}}));
  // Spaces around patterns are trimmed and empty ones dropped, leaving "*" and "*.a". "no
  // patterns" has an empty list and "last" has no partner, so neither becomes a filter.
  EXPECT_EQ(ParseFileDialogFilter("All| * ; ;*.a |no patterns||last"), (std::vector<F>{{"All", {"*", "*.a"}}}));
  EXPECT_TRUE(ParseFileDialogFilter("").empty());
  EXPECT_TRUE(ParseFileDialogFilter("name only").empty());
}

#if KORVATH_HAVE_GTK
class GtkChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // A skip here also keeps the test body from running, so the tests can count on a display.
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    ASSERT_TRUE(StartGtk(error)) << error;
    // The process id keeps the folders of test runs going on at the same time apart.
    folder = std::filesystem::temp_directory_path() / ("korvath-chooser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "day.log") << "x";
  }
  void TearDown() override {
    // The hook captures this, so it must be removed before the fixture goes.
    SetGtkChooserShown(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    StopWindowSystem();
  }
  // Answers the chooser once it shows want (a response before its folder has loaded is
  // swallowed), pumping from posted calls as the loop runs.
  void answerWhenShown(std::filesystem::path want, int response, bool typeName = false) {
    // Captures by value because the hook runs later, inside Run, when this function's parameters
    // no longer exist.
    SetGtkChooserShown([=, this](void* widget) {
      auto* chooser = GTK_FILE_CHOOSER(widget);
      // A new file cannot be selected, so for a save its name is typed; the folder then comes from
      // the request.
      if (typeName) gtk_file_chooser_set_current_name(chooser, want.filename().c_str());
      else gtk_file_chooser_select_filename(chooser, want.c_str());
      poll(widget, want, response, 0);
    });
  }
  void poll(void* widget, std::filesystem::path want, int response, int turns) {
    // Looks once and posts itself again, so the loop can turn between two looks and the chooser
    // can load its folder. After 2000 fruitless turns it responds anyway, so that Run returns and
    // the test fails instead of hanging.
    PostCallTo(0, [=, this] {
      gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget));
      const bool ready = name != nullptr && std::filesystem::path(name) == want;
      // The caller owns the returned name; g_free accepts null as well.
      g_free(name);
      if (ready || turns > 2000) {
        ++answered;
        gtk_dialog_response(GTK_DIALOG(widget), response);
      } else {
        poll(widget, want, response, turns + 1);
      }
    });
  }
  std::filesystem::path folder;
  int answered = 0;
};

TEST_F(GtkChooser, OpensAFileWhoseNameDiffersInCaseFromTheFilter) {
  IFileDialogs* dialogs = GtkFileDialogs();
  ASSERT_NE(dialogs, nullptr);
  answerWhenShown(folder / "day.log", GTK_RESPONSE_ACCEPT);
  TFileDialogRequest request;
  request.Filter = "(*.Log;*.Txt)|*.Log;*.Txt|*.Log|*.Log|*.Txt|*.Txt";
  // Filters count from 1, so 2 means the "*.Log" entry, whose pattern has to match the lower-case
  // "day.log".
  request.FilterIndex = 2;
  request.InitialFolder = folder;
  TFileDialogResult result;
  ASSERT_TRUE(dialogs->Run(request, result));
  // Proves that the answer came through the chooser, and only once.
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(result.FileName, folder / "day.log");
  EXPECT_EQ(result.FilterIndex, 2);
}

TEST_F(GtkChooser, SavesUnderATypedNameAndCancelGivesNothing) {
  IFileDialogs* dialogs = GtkFileDialogs();
  ASSERT_NE(dialogs, nullptr);
  answerWhenShown(folder / "new", GTK_RESPONSE_ACCEPT, true);
  TFileDialogRequest request;
  request.Save = true;
  request.Filter = "*.Log|*.Log|*.Txt|*.Txt";
  request.InitialFolder = folder;
  TFileDialogResult result;
  ASSERT_TRUE(dialogs->Run(request, result));
  // The name stays as typed: no extension is added from the filter.
  EXPECT_EQ(result.FileName, folder / "new");
  // The request named no filter, and the first is reported.
  EXPECT_EQ(result.FilterIndex, 1);

  // The file is selected before the cancel, so an empty result shows that the selection is not
  // passed on.
  answerWhenShown(folder / "day.log", GTK_RESPONSE_CANCEL);
  request.Save = false;
  TFileDialogResult none;
  EXPECT_FALSE(dialogs->Run(request, none));
  EXPECT_TRUE(none.FileName.empty());
}
#endif

}  // namespace
