/*
 * Hosts the updater window, whose timer shows download figures while a worker thread does the
 * update. After the first show, the published version is compared with kVersionTag: an equal
 * version ends the process after a box, and anything else starts DownloadNewVersion once. The
 * worker finds the link on the download page, downloads with retries, fetches and verifies the
 * signature, checks the file is runnable here, and only then ends the main program and installs.
 * The worker touches widgets only through OnGuiThread. It shares figures_ with the timer and
 * cancel_ with the destructor, which sets cancel_ and joins the worker before any restart.
 */
#include "updater/updater_window.h"

#include <unistd.h>

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <future>
#include <memory>

#include "app/platform/process.h"
#include "app/update/start_program.h"
#include "app/update/version.h"
#include "decoration/decoration.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "updater/panel_text.h"
#include "updater/replacement.h"
#include "app/update/signature.h"
#include "web/codecs.h"
#include "web/fetch.h"

namespace zu {
namespace {

// The download page is downloadHost plus this path; the link is the text between kLinkStart and
// kLinkEnd in that page.
constexpr std::string_view kDownloadPagePath = "/zu.zip";
constexpr std::string_view kLinkStart = "下载地址: <a href=\"";
constexpr std::string_view kLinkEnd = "\">点此下载";
constexpr std::string_view kBoxTitle = "温馨提示";

// The box has no parent and runs its own nested event loop until a button is pressed.
QMessageBox::StandardButton DefaultBox(QMessageBox::Icon icon, const std::string& title,
                                       const std::string& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, ToQString(title), ToQString(text), buttons);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// Only the directory, addresses and key are filled in here; retries, pauses and timeouts keep
// their defaults.
UpdaterSetup UpdaterSetup::ForThisProcess() {
    UpdaterSetup setup;
    setup.runDirectory = RunDirectory();
    setup.updateServer = Config().updateServer;
    setup.downloadHost = Config().downloadHost;
    setup.updateKey = Config().updateKey;
    return setup;
}

UpdaterWindow::UpdaterWindow(UpdaterSetup setup, UpdaterHooks hooks)
    : setup_(std::move(setup)), hooks_(std::move(hooks)) {
    setWindowTitle(ToQString("Zu宝宝取名软件正在升级"));
    setGeometry(50, 50, 457, 87);
    setFixedSize(457, 87);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    bar_ = new QProgressBar(central);
    bar_->setObjectName(ToQString("进度条1"));
    bar_->setGeometry(2, 2, 445, 30);
    bar_->setValue(0);
    // The percentage stands in the status bar's panel 3; the bar shows none.
    bar_->setTextVisible(false);

    // Panels 0..3: file size, speed, bytes received, percentage.
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(ToQString("状态条1"));
    statusBar_->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setObjectName(QString::number(i));
        statusBar_->addWidget(panels_[i], 1);
    }
    setStatusBar(statusBar_);

    clock_ = new QTimer(this);
    clock_->setObjectName(ToQString("时钟1"));
    // An interval of 0 marks the timer as idle; StartDownload sets 1000 ms and starts it.
    clock_->setInterval(0);  // stopped until a download starts
    connect(clock_, &QTimer::timeout, this, &UpdaterWindow::ShowDownloadProgress);

    // Nothing of the main program is touched here: it is ended only once a
    // complete new program file is at hand.
    AttachSkin(this);
}

// cancel_ is set under pauseMutex_ so that a PauseBeforeRetry waiting on pauseWake_ cannot check
// the flag, miss the notify, and sleep the full pause. The worker is joined before the old program
// may be restarted.
UpdaterWindow::~UpdaterWindow() {
    {
        std::lock_guard lock(pauseMutex_);
        cancel_ = true;
    }
    pauseWake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (restartOnEnd_) StartProgram(ProgramPath());
}

// Any index outside 0..3 gives nullptr.
QLabel* UpdaterWindow::Panel(int index) const { return index >= 0 && index < 4 ? panels_[index] : nullptr; }

void UpdaterWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // checked_ limits the check to the first show, and singleShot(0) lets the show event finish
    // before it runs.
    if (!checked_) {
        checked_ = true;
        QTimer::singleShot(0, this, &UpdaterWindow::UpdaterVersionCheck);
    }
}

std::string UpdaterWindow::ProgramPath() const { return setup_.runDirectory + "/" + setup_.programName; }
std::string UpdaterWindow::DownloadPath() const { return ProgramPath() + ".download"; }

namespace {
// A new program file is at most this large, and its signature exactly 64 bytes.
constexpr std::uint64_t kMaxProgramBytes = 512ull << 20;
}  // namespace

QMessageBox::StandardButton UpdaterWindow::Box(QMessageBox::Icon icon, const std::string& title,
                                               const std::string& text,
                                               QMessageBox::StandardButtons buttons) {
    return hooks_.box ? hooks_.box(icon, title, text, buttons) : DefaultBox(icon, title, text, buttons);
}

void UpdaterWindow::OnGuiThread(std::function<void()> change) {
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void UpdaterWindow::UpdaterVersionCheck() {
    // Only an exact match ends the updater; an unreadable or empty version goes on to the
    // download.
    if (ReadPublishedVersion(setup_.updateServer) == kVersionTag) {
        // The main program keeps running and its file stays as it is.
        Box(QMessageBox::Information, std::string(kBoxTitle), "您已是最新版本！无需更新！", QMessageBox::Ok);
        if (hooks_.end)
            hooks_.end();
        else
            EndOwnProcess();
        return;
    }
    // The joinable test keeps a second call from starting another worker.
    if (!worker_.joinable()) worker_ = std::thread([this] { DownloadNewVersion(); });
}

void UpdaterWindow::ShowDownloadProgress() {
    // Runs each second on the GUI thread, reading the atomics the download thread writes. Panel 3
    // is computed from the bar's value, so the percentage matches the bar.
    panels_[1]->setText(ToQString(SpeedPanelText(figures_.speed)));
    bar_->setValue(ProgressPosition(figures_.received, figures_.totalSize));
    panels_[2]->setText(ToQString(KilobytesPanelText(figures_.received)));
    panels_[3]->setText(ToQString(PercentPanelText(bar_->value())));
}

void UpdaterWindow::DownloadNewVersion() {
    OnGuiThread([this] { bar_->setRange(0, 100); });
    // Whoever answers the download page (or sits between it and us) could
    // name any file: without the publisher's key nothing can be trusted.
    if (!IsUsableUpdateKey(setup_.updateKey)) return Fail(kNoUpdateKey, false);
    std::string link;
    if (!setup_.downloadHost.empty())
        link = TextBetween(WebFetch(setup_.downloadHost + std::string(kDownloadPagePath)), kLinkStart, kLinkEnd);
    if (link.empty()) return Fail(kNoDownloadLink, false);
    if (!IsHttpsLink(link)) return Fail(kNotHttpsLink, false);

    // A download that stops is tried again a few times, with a pause between
    // tries, so that a failing server is not hammered.
    DownloadOutcome outcome = StartDownload(link);
    // With downloadRetries 3, four Stopped attempts in a row end in kDownloadBrokeOff. A pause cut
    // short by cancel_ returns without any message.
    for (int retry = 0; outcome == DownloadOutcome::Stopped && retry < setup_.downloadRetries; ++retry) {
        if (!PauseBeforeRetry()) return;
        outcome = StartDownload(link);
    }
    switch (outcome) {
        case DownloadOutcome::Finished: break;
        case DownloadOutcome::Stopped: return Fail(kDownloadBrokeOff, false);
        case DownloadOutcome::Declined: return Fail(kDownloadDeclined, false);
        case DownloadOutcome::BadLink: return Fail(kBadDownloadLink, false);
        case DownloadOutcome::Cancelled: return;
    }
    // FetchSignature also returns empty when cancelled, so cancel_ is checked first so as not to
    // report kNoSignature for a closed window.
    const std::string signature = FetchSignature(link);
    if (cancel_) {
        ::unlink(DownloadPath().c_str());
        return;
    }
    if (signature.empty()) {
        ::unlink(DownloadPath().c_str());
        return Fail(kNoSignature, false);
    }
    // Each refusal deletes the downloaded file first, so a file that failed a check does not stay
    // at DownloadPath.
    if (!VerifyFileSignature(DownloadPath(), signature, setup_.updateKey)) {
        ::unlink(DownloadPath().c_str());
        return Fail(kBadSignature, false);
    }
    if (!IsExecutableForThisSystem(DownloadPath())) {
        ::unlink(DownloadPath().c_str());
        return Fail(kNotAProgram, false);
    }

    // The main program is ended only now, with a verified and runnable file at hand. mainWasEnded
    // decides whether Fail arranges a restart at window end.
    const bool mainWasEnded = PrepareReplacement();
    switch (InstallNewProgram(DownloadPath(), ProgramPath(), setup_.startGrace)) {
        case InstallResult::Started:
            OnGuiThread([this] {
                if (hooks_.end)
                    hooks_.end();
                else
                    EndOwnProcess();
            });
            return;
        case InstallResult::NoBackup:
        // After NotStarted there is no download file left to delete, because it was renamed into
        // place and the backup renamed back over it.
        case InstallResult::NotReplaced:
            ::unlink(DownloadPath().c_str());
            return Fail(kNotReplaced, mainWasEnded);
        case InstallResult::NotStarted: return Fail(kNotStarted, mainWasEnded);
    }
}

DownloadOutcome UpdaterWindow::StartDownload(const std::string& link) {
    // Each attempt starts its figures from zero, so a retry does not show the previous attempt's
    // bytes.
    figures_.Reset();
    OnGuiThread([this] {
        clock_->setInterval(1000);
        clock_->start();
    });
    DownloadTask task;
    task.link = link;
    task.targetPath = DownloadPath();
    task.notify = [this](DownloadNote note, double value) { return OnDownloadNote(note, value); };
    task.figures = &figures_;
    task.cancel = &cancel_;
    task.stallTimeout = setup_.stallTimeout;
    task.maxBytes = kMaxProgramBytes;
    const DownloadOutcome outcome = RunDownload(task);
    // A finished download already stopped the timer in OnDownloadNote; every other outcome stops
    // it here.
    if (outcome != DownloadOutcome::Finished) {
        OnGuiThread([this] {
            clock_->stop();
            clock_->setInterval(0);
        });
    }
    return outcome;
}

std::string UpdaterWindow::FetchSignature(const std::string& link) {
    // Without notify or figures, the signature download shows no progress and asks nothing about
    // an existing file.
    const std::string path = DownloadPath() + ".sig";
    DownloadTask task;
    task.link = link + ".sig";
    task.targetPath = path;
    task.cancel = &cancel_;
    task.stallTimeout = setup_.stallTimeout;
    task.maxBytes = kSignatureSize;
    DownloadOutcome outcome = RunDownload(task);
    for (int retry = 0; outcome == DownloadOutcome::Stopped && retry < setup_.downloadRetries; ++retry) {
        if (!PauseBeforeRetry()) break;
        outcome = RunDownload(task);
    }
    std::string signature;
    if (outcome == DownloadOutcome::Finished) {
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            // Up to one byte more than kSignatureSize is read, so a longer file yields a longer
            // string instead of being cut to size.
            char bytes[kSignatureSize + 1];
            signature.assign(bytes, std::fread(bytes, 1, sizeof bytes, in));
            std::fclose(in);
        }
    }
    ::unlink(path.c_str());
    return signature;
}

int UpdaterWindow::OnDownloadNote(DownloadNote note, double value) {
    switch (note) {
        // 0 lets the download continue and 1 stops it, as DownloadNote::FileExists expects.
        case DownloadNote::FileExists: return AskWhetherToOverwrite();
        case DownloadNote::SizeKnown:
            OnGuiThread([this, value] { panels_[0]->setText(ToQString(KilobytesPanelText(value))); });
            return 0;
        case DownloadNote::Finished:
            OnGuiThread([this] {
                clock_->stop();
                clock_->setInterval(0);
                for (QLabel* panel : panels_) panel->clear();
                bar_->setValue(0);
            });
            return 0;
    }
    return 0;
}

int UpdaterWindow::AskWhetherToOverwrite() {
    // The promise is shared with the queued lambda. If the window goes before that lambda runs,
    // the promise dies unset and get() throws future_error, which counts as "stop".
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    OnGuiThread([this, answer] {
        const auto button = Box(QMessageBox::Question, "", "文件已存在,继续下载吗?", QMessageBox::Yes | QMessageBox::No);
        answer->set_value(button == QMessageBox::Yes ? 0 : 1);
    });
    // The window may be closed while the question waits; the answer is then "stop".
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (cancel_) return 1;
    try {
        return result.get();
    } catch (const std::future_error&) {
        return 1;
    }
}

bool UpdaterWindow::PauseBeforeRetry() {
    std::unique_lock lock(pauseMutex_);
    // The predicate turns true once cancel_ is set, which makes wait_for return true; so this
    // gives false when cancelled and true after a full retryPause.
    return !pauseWake_.wait_for(lock, setup_.retryPause, [this] { return cancel_.load(); });
}

bool UpdaterWindow::PrepareReplacement() {
    // Waits up to 5 s only when a running copy was ended, so that the new file does not start
    // beside the old process.
    const bool ended = EndProcessByName(setup_.programName, setup_.runDirectory);
    if (ended) WaitUntilEnded(setup_.programName, setup_.runDirectory, std::chrono::seconds(5));
    return ended;
}

void UpdaterWindow::Fail(std::string_view what, bool restartOldProgram) {
    // The old program file is in place. A copy that was ended to replace it is
    // started again when this window ends, not now: at once, it would end this
    // updater before its message was read, find the version still different
    // and start the updater again, round and round.
    if (restartOldProgram) restartOnEnd_ = true;
    // The text is converted before queueing, so the lambda owns its own copy; showing it and
    // emitting UpdateFailed both happen on the GUI thread.
    OnGuiThread([this, text = ToQString(what)] {
        clock_->stop();
        clock_->setInterval(0);
        statusBar_->showMessage(text);
        emit UpdateFailed(text);
    });
}

}  // namespace zu
