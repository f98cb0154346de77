// Timed scenarios, not tests: what a hostile or broken naming service costs the
// real window (offscreen) with the built-in features, against the loopback
// server.
//   HostileServiceFigures slow            scoring against a server that never
//                                         answers, and one that drips 2 bytes a
//                                         second for 60 s: how long the click
//                                         handler runs, the longest time the
//                                         window handles no event, when a click
//                                         and a close request are taken
//   HostileServiceFigures list MB         a baby-naming run (count 100) whose
//                                         reply is MB megabytes of names
//   HostileServiceFigures company MB      a company run whose six replies are
//                                         MB megabytes each
// The last two print the process's peak resident memory and the page written.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "naming/naming.h"
#include "naming/page_texts.h"
#include "naming_fixture.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "speech/recording_speech_engine.h"
#include "support/loopback_server.h"

using namespace zu;

namespace {

long PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double Seconds(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

// Records when the window takes a close request, and keeps it open.
class CloseWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double at = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        if (at < 0) at = Seconds(*clock);
        event->ignore();
        return true;
    }
};

void Slow(MainWindow& window, test::LoopbackServer& server, const char* what, test::ScriptedReply reply) {
    server.Enqueue(reply);
    Control<QComboBox>(&window, "组合框7")->setCurrentText(ToQString("张伟明"));
    QElapsedTimer clock;
    // The longest stretch in which the window handled no event, measured by a
    // timer that should fire every 10 ms.
    double lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = Seconds(clock);
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    // One second in, a click on another button and a request to close.
    double clickAt = -1;
    auto* other = Control<QAbstractButton>(&window, "按钮2");
    const auto connection = QObject::connect(other, &QAbstractButton::pressed, [&] {
        if (clickAt < 0) clickAt = Seconds(clock);
    });
    // Kept to the end of the program: a close request taken late must not end it.
    static CloseWatch watch;
    watch.clock = &clock;
    watch.at = -1;
    window.installEventFilter(&watch);
    QTimer::singleShot(1000, [&] {
        QTest::mousePress(other, Qt::LeftButton);
        QTest::mouseRelease(other, Qt::LeftButton);
        QCoreApplication::postEvent(&window, new QCloseEvent);
    });
    clock.start();
    ticker.start();
    Control<QAbstractButton>(&window, "按钮3")->click();
    const double handler = Seconds(clock);
    longestGap = std::max(longestGap, handler - lastTick);
    ticker.stop();
    QObject::disconnect(connection);
    auto taken = [](double at, double posted) {
        char text[48];
        if (at < 0) return std::string("not during the fetch");
        std::snprintf(text, sizeof text, "%.0f ms after it was sent", (at - posted) * 1000);
        return std::string(text);
    };
    std::printf("%s: the click handler ran %.1f s; longest time without handling an event %.0f ms; "
                "a click: %s; a close request: %s\n",
                what, handler, longestGap * 1000, taken(clickAt, 1.0).c_str(), taken(watch.at, 1.0).c_str());
    std::fflush(stdout);
    test::WaitUntil([] { return false; }, 500);  // the click's own handler runs now; let it pass
}

// The oversized replies come from a server in a process of its own, so that
// the figures are the program's alone. Returns the server's base address.
pid_t g_replyServer = -1;

std::string StartReplyServer(const std::string& mode, std::size_t megabytes) {
    int ports[2];
    if (pipe(ports) != 0) return {};
    g_replyServer = fork();
    if (g_replyServer != 0) {
        char text[64] = {};
        const ssize_t n = read(ports[0], text, sizeof text - 1);
        return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
    }
    // One name repeated until the reply has the size asked for.
    std::string body;
    if (mode == "list") {
        const std::string unit = test::ListReplyBody({"张伟明"});
        const std::string item = unit.substr(unit.find("<li>"), unit.find("</ul>") - unit.find("<li>"));
        body = "<html><body><ul>";
        while (body.size() < megabytes << 20) body += item;
        body += "</ul></body></html>";
    } else {
        const std::string unit = test::CompanyReplyBody({"华为有限"});
        const std::string item = unit.substr(unit.find("<li>"), unit.find("</li>") + 5 - unit.find("<li>"));
        body = "<html><ul>";
        while (body.size() < megabytes << 20) body += item;
        body += unit.substr(unit.find("</li>") + 5);
    }
    test::LoopbackServer server;
    server.SetHandler([&body](const test::RecordedRequest&) { return test::HttpReply(body); });
    const std::string address = server.baseAddress();
    if (write(ports[1], address.data(), address.size()) < 0) _exit(1);
    for (;;) pause();  // ended by the figures' process
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "slow";
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
    const std::string replyServer = mode == "slow" ? std::string() : StartReplyServer(mode, megabytes);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    SetRunDirectory(home.path().toStdString());
    std::filesystem::create_directories(home.path().toStdString() + "/temp");
    InstallRecordingSpeechEngine();

    test::LoopbackServer server;
    ServiceConfig config;
    config.listEndpoint = config.companyEndpoint = config.scoringEndpoint =
        replyServer.empty() ? server.baseAddress() : replyServer;
    SetConfig(config);
    MainWindow window;
    window.show();
    InstallNamingFeatures(&window);
    WriteBlankPages(&window);
    test::WaitUntil([&] { return test::ShowsOwnPage(Control<QWebEngineView>(&window, "超文本浏览框1")); });
    const long before = PeakResidentMegabytes();

    if (mode == "slow") {
        Slow(window, server, "server that never answers", test::NoReply());
        test::ScriptedReply drip = test::HttpReply(std::string(200, 'x'));
        const std::size_t head = drip.bytes.size() - 200;
        for (std::size_t at = head; at < head + 120; at += 2) drip.pauses.push_back({at, std::chrono::milliseconds(1000)});
        Slow(window, server, "server that sends 2 bytes a second", drip);
        return 0;
    }

    QElapsedTimer clock;
    clock.start();
    std::string pageFile;
    if (mode == "list") {
        Control<QComboBox>(&window, "组合框1")->setCurrentText(ToQString("张"));
        Control<QComboBox>(&window, "组合框22")->setCurrentText(QStringLiteral("100"));
        test::RetryAnswerer answers({});  // a failed run is not tried again
        Control<QAbstractButton>(&window, "按钮2")->click();
        pageFile = naming::PagePath(RunDirectory(), naming::kListPageFile);
    } else {
        Control<QRadioButton>(&window, "单选框5")->setChecked(true);
        Control<QAbstractButton>(&window, "按钮6")->click();
        test::WaitUntil([&] { return !Control<QAbstractButton>(&window, "按钮6")->isEnabled(); }, 60000);
        test::WaitUntil([&] { return Control<QAbstractButton>(&window, "按钮6")->isEnabled(); }, 600000);
        pageFile = naming::PagePath(RunDirectory(), naming::kCompanyPageFile);
    }
    const double seconds = Seconds(clock);
    std::error_code ec;
    const auto size = std::filesystem::file_size(pageFile, ec);
    std::printf("%s run, %zu MB replies: %.1f s, peak resident memory %ld MB (%ld MB before the run), page file "
                "%.1f MB\n",
                mode.c_str(), megabytes, seconds, PeakResidentMegabytes(), before,
                ec ? 0.0 : static_cast<double>(size) / (1 << 20));
    std::fflush(stdout);
    if (g_replyServer > 0) kill(g_replyServer, SIGTERM);
    std::_Exit(0);
}
