// The naming features of the main window's pages.
#pragma once

class QWidget;

namespace zu {

// Both of the two below: the five result panes get their pages and the
// handlers are connected.
void InstallNamingFeatures(QWidget* window);
// Connects the naming, scoring and pick handlers to the controls of `window`.
// A handler that uses the panes first makes sure that they have their pages.
void InstallNamingHandlers(QWidget* window);
// Gives the five result panes their pages (guards, shared profile, GBK), once.
// The first pages of the process start the web engine, a good part of the
// whole start-up; the window does not need it to come up, so the program
// does this at the first activation, when the blank pages are written.
void InstallResultPages(QWidget* window);
// "男" in "组合框14" enables the father's name box and disables the mother's;
// any other text the reverse (start-up, every end of a parent-child run).
void ApplySexToParentBoxes(QWidget* window);
// First activation: the five panes given their pages (InstallResultPages),
// and the blank pages written and shown in them.
void WriteBlankPages(QWidget* window);

}  // namespace zu
