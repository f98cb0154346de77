// A timed scenario of what a parent waits for: the real program (the whole
// start-up, the built-in naming service, real speech) on an X server of its
// own (Xvfb), page 1 filled in (张, a girl born 2024-03-15 at 14, count 1000,
// three-character mode), and a click on "按钮2" made through the X server as
// a mouse makes it (XTest). It prints, and judges nothing:
//   - for each run, its time from the click to the list page loaded in the
//     pane and the names listed; the time of the run's 18 list requests sent
//     straight to the service just before it (one after the other) and the
//     ratio of both; how many times the window was brought up to date (its
//     update requests, each a frame of the whole window); the longest time
//     the window went without handling its events (a 5 ms timer's longest
//     gap);
//   - in one more run, how long clicks elsewhere in the window (on the
//     toolbar's "宝宝取名", sent from another thread every 45 ms whatever the
//     window is doing, as a user clicks) waited until the window handled them;
//   - the medians, and the memory of the program and of its web engine
//     processes after start, after the first run and after all runs.
//   BenchNamingRun [runs] [--picture FILE]   (runs: 5 by default; FILE gets a
//                                             picture of the window after run 1)
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QSet>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/controls.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "naming/naming_run.h"
#include "naming/pane.h"
#include "naming/reply_reading.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "support/own_x_server.h"
#include "support/process_memory.h"
#include "support/x_input.h"
#include "web/codecs.h"
#include "web/fetch.h"

using namespace zu;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QPoint CentreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const std::pair<const char*, const char*> kEntries[] = {{"组合框1", "张"},  {"组合框2", "2024"}, {"组合框3", "03"},
                                                       {"组合框4", "15"},  {"组合框5", "14"},   {"组合框6", "女"},
                                                       {"组合框22", "1000"}};

class Scenario : public QObject {
public:
    Scenario(MainWindow& window, int runs, QString picture, pid_t xServer)
        : QObject(&window), window_(window), runs_(runs), picture_(std::move(picture)), xServer_(xServer) {}

    void Start() {
        pane_ = Control<QWebEngineView>(&window_, "超文本浏览框1");
        page_ = naming::PageOf(pane_);
        if (!input_.ok() || !page_) {
            Say("no X display or no list pane");
            QCoreApplication::exit(1);
            return;
        }
        // The button goes down before the run starts (the run is the click's
        // handler); the run's list page is the first page loaded after that
        // which carries names.
        connect(Control<QAbstractButton>(&window_, "按钮2"), &QAbstractButton::pressed, this, [this] {
            if (waiting_) pressed_ = true;
        });
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
            if (waiting_ && pressed_ && !page_->Names().empty()) RunEnded();
        });
        window_.installEventFilter(this);
        gapTimer_.setInterval(5);
        connect(&gapTimer_, &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            longestGap_ = std::max(longestGap_, now - lastTick_);
            lastTick_ = now;
        });
        connect(Control<QAbstractButton>(&window_, "按钮8"), &QAbstractButton::clicked, this, [this] {
            std::lock_guard<std::mutex> lock(clicks_);
            handled_.push_back(Clock::now());
        });
        // The five panes first load their blank pages; the figures begin
        // once they have, and the window has settled.
        WaitForPanes([this] {
            Say("memory after start: " + test::DescribeMemory(test::MemoryOfTree(getpid(), xServer_)));
            window_.SelectPage(1);
            for (const auto& [box, text] : kEntries)
                Control<QComboBox>(&window_, box)->setCurrentText(ToQString(text));
            Control<QAbstractButton>(&window_, "单选框2")->setChecked(true);
            QTimer::singleShot(500, this, [this] { NextRun(); });
        });
    }

protected:
    // The window brings its changed widgets up to date on the screen with an
    // update request, one frame of the whole window each. (A widget that
    // repaints at once, as a pressed button does, is not counted.)
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::UpdateRequest && waiting_) ++frames_;
        return false;
    }

private:
    // Runs `then` once every pane has finished loading its own page (the
    // blank page of the first activation) and the window has settled.
    template <typename F>
    void WaitForPanes(F then) {
        const auto panes = window_.findChildren<QWebEngineView*>();
        auto waiting = std::make_shared<QSet<QWebEngineView*>>(panes.begin(), panes.end());
        for (QWebEngineView* pane : panes) {
            connect(pane, &QWebEngineView::loadFinished, this, [this, pane, waiting, then](bool) {
                auto* page = naming::PageOf(pane);
                if (!page || pane->url() != page->OwnAddress() || !waiting->remove(pane) || !waiting->isEmpty())
                    return;
                QTimer::singleShot(1500, this, then);
            });
        }
    }

    // The 18 requests of a run, straight to the service, one after the other.
    double TimeRequests() {
        const naming::ListQueryValues values{"张", "2024", "03", "15", "14", "女"};
        const std::string query = naming::ListQuery(Config().listEndpoint, values);
        const auto start = Clock::now();
        std::size_t bytes = 0;
        for (int i = 0; i < naming::BatchCount(1000); ++i) bytes += WebFetchBytes(query).size();
        if (bytes == 0) Say("the service did not answer");
        return Ms(Clock::now() - start);
    }

    // Each run is measured right after its 18 requests on their own, so that
    // both meet the same load of the machine.
    void NextRun() {
        if (static_cast<int>(times_.size()) == runs_) {
            ClickProbeRun();
            return;
        }
        requests_.push_back(TimeRequests());
        // The pointer comes to rest on the button before the click, as a
        // hand brings it there; the time runs from the click.
        const QPoint at = CentreOf(Control<QWidget>(&window_, "按钮2"));
        input_.MoveTo(at.x(), at.y());
        QTimer::singleShot(200, this, [this] {
            waiting_ = true;
            pressed_ = false;
            frames_ = 0;
            longestGap_ = {};
            lastTick_ = Clock::now();
            gapTimer_.start();
            clicked_ = Clock::now();
            input_.Click();
        });
    }

    void RunEnded() {
        const double ms = Ms(Clock::now() - clicked_);
        waiting_ = false;
        gapTimer_.stop();
        const std::size_t names = page_->Names().size();
        if (probing_) {
            EndClickProbe(ms, names);
            return;
        }
        times_.push_back(ms);
        gaps_.push_back(Ms(longestGap_));
        ratios_.push_back(ms / requests_.back());
        std::printf("run %zu: %.0f ms, %zu names; the 18 requests alone %.1f ms, ratio %.1f; %d window updates; "
                    "longest time without handling events %.0f ms\n",
                    times_.size(), ms, names, requests_.back(), ratios_.back(), frames_, Ms(longestGap_));
        std::fflush(stdout);
        if (times_.size() == 1) {
            if (!picture_.isEmpty()) QTimer::singleShot(300, this, [this] { window_.grab().save(picture_); });
            QTimer::singleShot(800, this, [this] {
                Say("memory after the first run: " + test::DescribeMemory(test::MemoryOfTree(getpid(), xServer_)));
            });
        }
        // The run's closing words and the pane's painting settle first.
        QTimer::singleShot(1000, this, [this] { NextRun(); });
    }

    // One more run, with a click on the toolbar's button of page 1 (the page
    // in view, so it changes nothing) every 250 ms.
    void ClickProbeRun() {
        probing_ = true;
        const QPoint button = CentreOf(Control<QWidget>(&window_, "按钮2"));
        input_.MoveTo(button.x(), button.y());
        QTimer::singleShot(200, this, [this] {
            const QPoint target = CentreOf(Control<QWidget>(&window_, "按钮8"));
            stopClicking_ = false;
            clicker_ = std::thread([this, target] {
                test::XInput own;  // a connection of the thread's own
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                while (!stopClicking_) {
                    {
                        std::lock_guard<std::mutex> lock(clicks_);
                        sent_.push_back(Clock::now());
                    }
                    own.Click(target.x(), target.y());
                    std::this_thread::sleep_for(std::chrono::milliseconds(45));
                }
            });
            waiting_ = true;
            pressed_ = false;
            clicked_ = Clock::now();
            input_.Click();
        });
    }

    void EndClickProbe(double ms, std::size_t names) {
        stopClicking_ = true;
        clicker_.join();
        // Clicks still on their way are handled before the figures are read.
        QTimer::singleShot(500, this, [this, ms, names] {
            std::vector<double> waits;
            {
                std::lock_guard<std::mutex> lock(clicks_);
                for (std::size_t i = 0; i < std::min(sent_.size(), handled_.size()); ++i)
                    waits.push_back(Ms(handled_[i] - sent_[i]));
            }
            std::sort(waits.begin(), waits.end());
            std::printf("run with clicks elsewhere: %.0f ms, %zu names; %zu clicks during the run, handled after "
                        "median %.0f ms, longest %.0f ms\n",
                        ms, names, waits.size(), Median(waits), waits.empty() ? 0.0 : waits.back());
            Figures();
        });
    }

    void Figures() {
        std::printf("count 1000, three characters, %d batches, median of %d runs: run %.0f ms (min %.0f, max %.0f); "
                    "the 18 requests alone %.1f ms; run / requests %.1f (min %.1f, max %.1f); longest time without "
                    "handling events %.0f ms\n",
                    naming::BatchCount(1000), runs_, Median(times_), *std::min_element(times_.begin(), times_.end()),
                    *std::max_element(times_.begin(), times_.end()), Median(requests_), Median(ratios_),
                    *std::min_element(ratios_.begin(), ratios_.end()),
                    *std::max_element(ratios_.begin(), ratios_.end()), Median(gaps_));
        Say("memory after the runs: " + test::DescribeMemory(test::MemoryOfTree(getpid(), xServer_)));
        QCoreApplication::exit(0);
    }

    MainWindow& window_;
    int runs_;
    QString picture_;
    pid_t xServer_;
    test::XInput input_;
    QWebEngineView* pane_ = nullptr;
    naming::ResultPage* page_ = nullptr;
    bool waiting_ = false, pressed_ = false, probing_ = false;
    int frames_ = 0;
    Clock::time_point clicked_, lastTick_;
    Clock::duration longestGap_{};
    QTimer gapTimer_;
    std::vector<double> times_, gaps_, requests_, ratios_;
    std::thread clicker_;
    std::atomic<bool> stopClicking_{false};
    std::mutex clicks_;
    std::vector<Clock::time_point> sent_, handled_;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    QString picture;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--picture" && i + 1 < argc) picture = QString::fromLocal8Bit(argv[++i]);
        else if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
    }
    test::OwnXServer x;
    if (!x.ok()) {
        Say("Xvfb did not start");
        return 1;
    }
    Say("X server " + x.display());
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A fresh registry, run folder and instance lock, as on a first start.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
    SetRunDirectory(home.path().toStdString());

    int qtArgc = 1;
    return RunProgram(qtArgc, argv, [&](MainWindow& window) { (new Scenario(window, runs, picture, x.pid()))->Start(); });
}
