// The run skeleton shared by the baby, generation-character and parent-child
// pages, and the pieces of it (pane reset, progress, retry question).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "naming/reply_reading.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace zu::naming {

// The points a feature fills in; controls are named by their stored names.
struct FeaturePoints {
    std::string_view surnameBox;  // empty: the feature runs its own entry check first
    std::vector<std::pair<std::string_view, std::string_view>> settings;  // value name, combo box
    std::string_view pane, overlayPicture, overlayLabel, progressBar, runButton, countBox;
    double progressOffset = 0;  // subtracted from the count for the progress maximum
    std::vector<std::string_view> lockSet, releaseSet;
    std::array<std::string_view, 6> queryBoxes;  // surname, year, month, day, hour, sex
    bool fetchText = false;                      // WebFetch instead of WebFetchBytes
    NameRules rules;
    bool speaksBatchFailure = false;  // run button caption + "失败·请检查是否网络是否连接·"
    std::function<void(QWidget*)> successFinish;
    std::function<void(QWidget*)> endStep;  // after a declined retry
};

enum class RunEnd { Done, Retry };

// One naming request; Retry when the user answered Yes to the retry question
// (the pane is then blank and disabled, and the caller starts the run again).
RunEnd NamingRun(QWidget* window, const FeaturePoints& feature);

// Runs `attempt` again for as long as it ends asking for a retry: a user who
// keeps answering Yes never deepens the stack.
void RunWithRetries(const std::function<RunEnd()>& attempt);

// The start-of-run sequence on the feature's pane, overlay and progress bar.
void ResetPane(QWidget* window, const FeaturePoints& feature);
// Adds 1 to the bar and writes "%.13g"(maximum + 5) + "|" + position to the label.
void AdvanceProgress(QWidget* window, const FeaturePoints& feature);
// The same on controls already found (a run finds them once, not per name).
void AdvanceProgress(QProgressBar* bar, QLabel* label);
// The bar at `position`, held within its range (a bar cannot show more than full).
void SetBarPosition(QProgressBar* bar, int position);
// After a run has ended: a bar whose range is empty (a count of 0 or one that
// is not a number) gets a range of one step, full or empty, because Qt draws
// an empty range as an endless busy animation. Any other bar stays as it is.
void StillBar(QProgressBar* bar, bool full);
// The success ending's label: maximum + 5 on both sides of "|".
void SetFinishedLabel(QWidget* window, std::string_view label, std::string_view bar);

// A page holds at most the names a count of 1000 asks for, whatever the
// service sends.
inline constexpr std::size_t kMaxNamesPerPage = 1000;

// Tells the user that a result page could not be written (a full disk, a
// folder that cannot be written): a warning box, application-modal, no parent.
void PageWriteFailure();
inline constexpr std::string_view kPageWriteFailureText =
    "结果页面无法写入磁盘（磁盘已满或文件夹无法写入），请检查后再试。";

// The question after a failed run: Yes or No, application-modal, no parent.
bool RetryQuestion();
inline constexpr std::string_view kRetryTitle = "温馨提示";

// Lets the window handle its pending events.
void Pump();
// The same at the points that a run passes many times a second (every name,
// every batch): there the window handles its events only once a frame's time
// (kPumpIntervalMs) has passed since it last did. Whenever it handles them it
// also repaints what changed, and in a window with web panes each repaint is a
// frame of the whole window: a frame per name made a run of a thousand names
// last seconds. Once a frame still moves the bar and the label on as the names
// arrive and answers a click elsewhere within a frame or two.
void PumpWhenDue();
inline constexpr int kPumpIntervalMs = 16;

// Only one list-page run at a time: the three pages share the list page file,
// and a run started inside another run's pumping would freeze the outer one
// until it ends. True while a run of pages 1, 2 or 7 is in progress.
bool ListRunActive();
class ListRunScope {
public:
    ListRunScope();
    ~ListRunScope();
    ListRunScope(const ListRunScope&) = delete;
    ListRunScope& operator=(const ListRunScope&) = delete;
};

// Small helpers over the stored control names.
std::string BoxText(QWidget* window, std::string_view comboBox);
std::string Caption(QWidget* window, std::string_view button);
void SetCaption(QWidget* window, std::string_view widget, std::string_view gbk);
void SetEnabled(QWidget* window, const std::vector<std::string_view>& names, bool enabled);
void SetVisible(QWidget* window, const std::vector<std::string_view>& names, bool visible);
bool Checked(QWidget* window, std::string_view button);

}  // namespace zu::naming
