#pragma once
// Points the documents' default boxes (net/ProcessCtrl) at the client's modal boxes.
// The start-up code calls it once the window system runs; until then documents log their
// notices and answer their questions with Cancel.

void InstallProcessMessageBoxes();
// Back to the headless forms.
void UninstallProcessMessageBoxes();
