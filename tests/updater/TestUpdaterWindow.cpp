// The updater window against the loopback server, with a stand-in main program
// in a temporary run directory. Whatever happens, a runnable main program file
// must be in place afterwards.
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>

#include "run_directory.h"
#include "signing.h"
#include "support/loopback_server.h"
#include "support/tls_front.h"
#include "updater/updater_window.h"
#include "web/codecs.h"

using namespace zu;
using zu::test::HttpReply;
using zu::test::LoopbackServer;
using zu::test::RunDirectory;
using zu::test::ScriptedReply;

namespace {

// Host::Unreachable maps to the port-1 loopback address used for every unreachable host in these
// tests.
enum class Host { Answers, Unreachable };
// WithoutMarkers serves a page with no download anchor, which the rows expect to fail with
// kNoDownloadLink.
enum class Page { WithLink, WithoutMarkers };
enum class FileKind { NewProgram, BreaksOff, BreaksOffOnce, HtmlPage, CannotRun };
// What stands at link + ".sig".
enum class Signature { Publishers, Missing, SomeoneElses, OfAnotherFile };

// One updater run: the fields before the expected block shape the servers, key and run directory.
// The rest are checked after the window ends or fails. The defaults describe a successful update
// to version 1.1.
struct Scenario {
    Host updateServer = Host::Answers;
    std::string version = "1.1";
    Host downloadHost = Host::Answers;
    Page page = Page::WithLink;
    FileKind file = FileKind::NewProgram;
    Signature signature = Signature::Publishers;
    bool keyConfigured = true;
    bool plainHttpLink = false;
    // leftoverDownload puts a file at the program path + ".download" before the run;
    // overwriteLeftover is the answer given to the box that asks about it.
    bool leftoverDownload = false;
    bool overwriteLeftover = true;
    // Expected:
    std::string failure;                  // the status bar's text; "" = the updater ended
    std::string markAfter;                // the program file afterwards
    bool mainEnded = false;               // the waiting main program was ended
    std::vector<std::string> startedLog;  // programs started by the updater
    int fileRequests = -1;                // downloads tried (-1: not checked)
    std::vector<std::string> boxes;       // "title|text" of every box shown
};

// attempt counts from 0, so BreaksOffOnce breaks only the first request. BreaksOff sends 4096
// bytes while announcing the full size; CannotRun sends a complete reply of just the first 64
// bytes of the program.
ScriptedReply FileReply(FileKind kind, int attempt) {
    const std::string program = zu::test::StandInBytes("new");
    switch (kind) {
        case FileKind::NewProgram: return HttpReply(program, "application/octet-stream");
        case FileKind::BreaksOff: return zu::test::BrokenOffReply(program.substr(0, 4096), program.size());
        case FileKind::BreaksOffOnce:
            return attempt == 0 ? zu::test::BrokenOffReply(program.substr(0, 4096), program.size())
                                : HttpReply(program, "application/octet-stream");
        case FileKind::HtmlPage: return HttpReply("<html><body>File not found</body></html>");
        case FileKind::CannotRun: return HttpReply(program.substr(0, 64), "application/octet-stream");
    }
    // Reached for no listed kind; it only gives the function a return on every path.
    return {};
}

}  // namespace

// Lets Scenario be carried in a QTest data column.
Q_DECLARE_METATYPE(Scenario)

class TestUpdaterWindow : public QObject {
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
    void panelsShowTheDesignFiguresWhileDownloading();
    void panelTexts_data();
    void panelTexts();
    void windowLayout();
};

// Most rows copy an earlier row and change only what differs, so editing one row changes those
// derived from it: offline feeds noMarkers, declined and noKey, and through noKey also plain,
// unsigned_, forged and swapped.
void TestUpdaterWindow::scenario_data() {
    QTest::addColumn<Scenario>("s");
    const int tries = 3;  // the first try and two retries (the setup below)

    Scenario same;
    same.version = "1.0";
    same.markAfter = "old";
    same.fileRequests = 0;
    // Same version: nothing is downloaded, the old program stays, and the only box is the
    // up-to-date notice.
    same.boxes = {std::string("温馨提示|您已是最新版本！无需更新！")};
    QTest::newRow("same version") << same;

    Scenario good;
    good.markAfter = "new";
    good.mainEnded = true;
    good.startedLog = {"new"};
    good.fileRequests = 1;
    QTest::newRow("different version, good download") << good;

    Scenario retried = good;
    retried.file = FileKind::BreaksOffOnce;
    // The broken first attempt and the successful retry count as two requests.
    retried.fileRequests = 2;
    QTest::newRow("download breaks off once, then succeeds") << retried;

    // The version cannot be read again: the download is still tried.
    Scenario versionUnknown = good;
    versionUnknown.updateServer = Host::Unreachable;
    QTest::newRow("unreachable update server, download host answers") << versionUnknown;

    Scenario offline;
    offline.updateServer = Host::Unreachable;
    offline.downloadHost = Host::Unreachable;
    // With no page to read, the failure is the missing link, nothing is requested and the old
    // program stays.
    offline.failure = kNoDownloadLink;
    offline.markAfter = "old";
    offline.fileRequests = 0;
    QTest::newRow("unreachable update server and download host") << offline;

    Scenario noMarkers = offline;
    noMarkers.updateServer = Host::Answers;
    noMarkers.downloadHost = Host::Answers;
    noMarkers.page = Page::WithoutMarkers;
    QTest::newRow("download page without markers") << noMarkers;

    Scenario brokeOff;
    brokeOff.file = FileKind::BreaksOff;
    brokeOff.failure = kDownloadBrokeOff;
    brokeOff.markAfter = "old";
    // tries = the first try + downloadRetries (2) = 3 requests, all broken off.
    brokeOff.fileRequests = tries;
    QTest::newRow("download breaks off every time") << brokeOff;

    Scenario html = brokeOff;
    html.file = FileKind::HtmlPage;
    html.failure = kNotAProgram;
    // An HTML page is rejected after one request, with no retry.
    html.fileRequests = 1;
    QTest::newRow("downloaded file is not an executable") << html;

    // The main program was ended for the replacement, so it is started again.
    Scenario cannotRun = html;
    cannotRun.file = FileKind::CannotRun;
    cannotRun.failure = kNotStarted;
    cannotRun.mainEnded = true;
    // The old program's restart is logged only after the window is destroyed; before that, a
    // failed run must have started nothing.
    cannotRun.startedLog = {"old"};
    QTest::newRow("new program cannot start") << cannotRun;

    Scenario leftover = good;
    leftover.leftoverDownload = true;
    // This box has an empty title, unlike the up-to-date notice.
    leftover.boxes = {std::string("|文件已存在,继续下载吗?")};
    QTest::newRow("leftover download, overwrite") << leftover;

    Scenario declined = offline;
    declined.updateServer = Host::Answers;
    declined.downloadHost = Host::Answers;
    declined.leftoverDownload = true;
    // Declining fails before any file request; the leftover stays, which the final checks allow
    // only for this row.
    declined.overwriteLeftover = false;
    declined.failure = kDownloadDeclined;
    declined.boxes = {std::string("|文件已存在,继续下载吗?")};
    QTest::newRow("leftover download, declined") << declined;

    // Only a file the publisher signed is installed, and only over https.
    Scenario noKey = offline;
    noKey.updateServer = Host::Answers;
    noKey.downloadHost = Host::Answers;
    noKey.keyConfigured = false;
    // Inherits offline's fileRequests of 0: the missing key stops the run before any download.
    noKey.failure = kNoUpdateKey;
    QTest::newRow("no publisher key configured") << noKey;

    Scenario plain = noKey;
    plain.keyConfigured = true;
    plain.plainHttpLink = true;
    // The plain-http link is refused before downloading, so fileRequests stays 0.
    plain.failure = kNotHttpsLink;
    QTest::newRow("download link is plain http") << plain;

    Scenario unsigned_ = plain;
    unsigned_.plainHttpLink = false;
    unsigned_.signature = Signature::Missing;
    unsigned_.failure = kNoSignature;
    // A missing signature is found only after the file itself was fetched once.
    unsigned_.fileRequests = 1;
    QTest::newRow("no signature beside the file") << unsigned_;

    Scenario forged = unsigned_;
    forged.signature = Signature::SomeoneElses;
    forged.failure = kBadSignature;
    QTest::newRow("signed by someone else") << forged;

    Scenario swapped = forged;
    swapped.signature = Signature::OfAnotherFile;
    // The signature covers the file bytes plus one extra byte, so the publisher's key verifies it
    // only against different content.
    QTest::newRow("file differs from the signed one") << swapped;
}

void TestUpdaterWindow::scenario() {
    QFETCH(Scenario, s);
    RunDirectory dir;
    dir.InstallProgram("old");
    // This running copy plays the main program; its pid is later checked for having been ended or
    // left running.
    const pid_t main = dir.StartWaitingProgram();
    QVERIFY(main > 0);
    const std::string downloadPath = dir.programPath() + ".download";
    if (s.leftoverDownload) zu::test::WriteWholeFile(downloadPath, "left over");

    LoopbackServer server;
    // The TLS front serves https in front of the loopback server; SSL_CERT_FILE makes the updater
    // trust the front's CA.
    zu::test::TlsFront front(server.port());
    setenv("SSL_CERT_FILE", front.caFile().c_str(), 1);
    const zu::test::PublisherKey publisher, someoneElse;
    // Read by the test while the handler, which may run on another thread, increments it.
    std::atomic<int> fileRequests{0};
    // Goes through the TLS front unless the row wants a plain-http link, which the updater must
    // refuse.
    const std::string link = (s.plainHttpLink ? server.baseAddress() : front.baseAddress()) + "/files/ZuZIvi-new";
    server.SetHandler([&](const zu::test::RecordedRequest& request) {
        if (request.target == "/files/ZuZIvi-new.sig") {
            // Signs the body of the reply for attempt 1, found after the header's blank line; for
            // BreaksOffOnce that is the whole program.
            const std::string signedBytes = FileReply(s.file, 1).bytes;
            const std::string body = signedBytes.substr(signedBytes.find("\r\n\r\n") + 4);
            switch (s.signature) {
                case Signature::Publishers: return HttpReply(publisher.Sign(body), "application/octet-stream");
                case Signature::Missing: return HttpReply("nothing here", "text/plain", 404);
                case Signature::SomeoneElses: return HttpReply(someoneElse.Sign(body), "application/octet-stream");
                case Signature::OfAnotherFile: return HttpReply(publisher.Sign(body + "x"), "application/octet-stream");
            }
        }
        // The version page, with the row's version between the markers.
        if (request.target == "/743724/index.asp?xAction=xReadNews&NewsID=4")
            return HttpReply("<html>News @@" + s.version + "## end</html>");
        // The download page; the link sits inside an anchor.
        if (request.target == "/zu.zip")
            return HttpReply(s.page == Page::WithLink
                                 ? std::string("<p>新版本 下载地址: <a href=\"") + link + std::string("\">点此下载</a></p>")
                                 : std::string("<html>moved elsewhere</html>"));
        // Post-increment passes 0 for the first request, 1 for the next, and so on, which
        // FileReply uses to vary its reply.
        if (request.target == "/files/ZuZIvi-new") return FileReply(s.file, fileRequests++);
        return HttpReply("nothing here", "text/plain", 404);
    });

    UpdaterSetup setup;
    setup.runDirectory = dir.path();
    setup.programName = dir.programName();
    setup.updateServer = s.updateServer == Host::Answers ? server.baseAddress() : "http://127.0.0.1:1";
    setup.downloadHost = s.downloadHost == Host::Answers ? server.baseAddress() : "http://127.0.0.1:1";
    // Short timings keep each row fast: two retries give the three tries counted in the data, 50
    // ms apart.
    setup.downloadRetries = 2;
    setup.retryPause = std::chrono::milliseconds(50);
    setup.stallTimeout = std::chrono::seconds(5);
    setup.startGrace = std::chrono::milliseconds(300);
    // An empty key is how the no-key row is expressed.
    setup.updateKey = s.keyConfigured ? publisher.PublicPem() : "";

    std::vector<std::string> boxes;
    bool ended = false;
    UpdaterHooks hooks;
    hooks.box = [&](QMessageBox::Icon, const std::string& title, const std::string& text,
                    QMessageBox::StandardButtons) {
        boxes.push_back(title + "|" + text);
        // Only the overwrite question is answered from the row; every other box is acknowledged
        // with Ok.
        if (text == std::string("文件已存在,继续下载吗?")) return s.overwriteLeftover ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    };
    // Only sets a flag, so the test can see that the updater reached its end.
    hooks.end = [&] { ended = true; };

    auto window = std::make_unique<UpdaterWindow>(setup, hooks);
    // The spy is connected before show(), so a failure raised while showing is not missed.
    QSignalSpy failed(window.get(), &UpdaterWindow::UpdateFailed);
    window->show();
    // Waits up to 30 s for either outcome; the checks below demand exactly one of them.
    QTRY_VERIFY_WITH_TIMEOUT(ended || failed.count() > 0, 30000);
    QTest::qWait(50);  // nothing more may happen after the end

    if (s.failure.empty()) {
        QVERIFY(ended);
        QCOMPARE(failed.count(), 0);
    } else {
        QVERIFY(!ended);
        QCOMPARE(window->statusBar()->currentMessage(), zu::ToQString(s.failure));
        // After a failure, the status bar holds the message and the panel timer must have stopped.
        QVERIFY(!window->findChild<QTimer*>(zu::ToQString("时钟1"))->isActive());
        // The bar carries no text of its own; the percentage is panel 3's.
        auto* bar = window->findChild<QProgressBar*>(zu::ToQString("进度条1"));
        QVERIFY(!bar->isTextVisible());
    }
    QCOMPARE(boxes, s.boxes);
    // Checked only when the row sets a count; -1 leaves it open.
    if (s.fileRequests >= 0) QCOMPARE(fileRequests.load(), s.fileRequests);
    // An ended main program is started again only once the window ends, so
    // that it does not end the updater and start it again before the
    // failure was read.
    QTest::qWait(300);
    QVERIFY(dir.StartedLog().size() <= (s.failure.empty() ? s.startedLog.size() : 0u));
    window.reset();

    // A runnable program is in place, and it is the expected version.
    QCOMPARE(dir.CheckProgram(), s.markAfter);
    // WasEnded waits up to 3 s for the spawned child to die by a signal; StillRuns checks once,
    // without waiting.
    if (s.mainEnded)
        QVERIFY(RunDirectory::WasEnded(main));
    else
        QVERIFY(RunDirectory::StillRuns(main));
    // Polls up to 100 × 20 ms = 2 s for the expected starts, then compares the log exactly.
    for (int i = 0; i < 100 && dir.StartedLog().size() < s.startedLog.size(); ++i) QTest::qWait(20);
    QCOMPARE(dir.StartedLog(), s.startedLog);
    // Neither the download nor the backup is left behind.
    QVERIFY(!std::filesystem::exists(downloadPath) || (s.leftoverDownload && !s.overwriteLeftover));
    QVERIFY(!std::filesystem::exists(dir.programPath() + ".backup"));
    QVERIFY(!std::filesystem::exists(downloadPath + ".sig"));
    unsetenv("SSL_CERT_FILE");
}

void TestUpdaterWindow::panelsShowTheDesignFiguresWhileDownloading() {
    // A file of 2,621,440 bytes that pauses when half of it has arrived.
    RunDirectory dir;
    dir.InstallProgram("old");
    std::string program = zu::test::StandInBytes("new");
    // Padded to the size; the mark at the very end names this copy "big".
    program.resize(2621440, '\0');
    // 11 is the length of "ZU-MARK:big", so the file keeps its size of exactly 2,621,440 bytes.
    program.replace(program.size() - 11, 11, "ZU-MARK:big");
    LoopbackServer server;
    zu::test::TlsFront front(server.port());
    setenv("SSL_CERT_FILE", front.caFile().c_str(), 1);
    const zu::test::PublisherKey publisher;
    const std::string link = front.baseAddress() + "/files/new";
    ScriptedReply file = HttpReply(program, "application/octet-stream");
    // bytes includes the reply's header, so the stream pauses after the header plus 1,310,720 body
    // bytes, i.e. 1280 KB.
    file.stallAt = file.bytes.size() - program.size() / 2;
    file.stallAfterBytes = std::chrono::milliseconds(3000);
    server.SetHandler([&](const zu::test::RecordedRequest& request) {
        if (request.target == "/zu.zip")
            return HttpReply(std::string("下载地址: <a href=\"") + link + std::string("\">点此下载"));
        if (request.target == "/files/new") return file;
        if (request.target == "/files/new.sig") return HttpReply(publisher.Sign(program), "application/octet-stream");
        // Every other target, including the version page, answers 2.0, a version different from
        // the installed one, so the download goes ahead.
        return HttpReply("@@2.0##");
    });
    UpdaterSetup setup;
    setup.runDirectory = dir.path();
    setup.programName = dir.programName();
    setup.updateServer = setup.downloadHost = server.baseAddress();
    setup.startGrace = std::chrono::milliseconds(300);
    setup.updateKey = publisher.PublicPem();
    bool ended = false;
    UpdaterHooks hooks;
    hooks.end = [&] { ended = true; };
    UpdaterWindow window(setup, hooks);
    auto* bar = window.findChild<QProgressBar*>(zu::ToQString("进度条1"));
    window.show();

    // The received panel shows 1280KB once the stall begins; the figures below are read during the
    // stall.
    QTRY_COMPARE_WITH_TIMEOUT(window.Panel(2)->text(), zu::ToQString("1280KB"), 10000);
    // Total: 2,621,440 / 1024 = 2560 KB.
    QCOMPARE(window.Panel(0)->text(), zu::ToQString("2560KB"));
    QCOMPARE(bar->maximum(), 100);
    // 1,310,720 of 2,621,440 bytes sets the 0..100 bar to 50.
    QCOMPARE(bar->value(), 50);
    QCOMPARE(window.Panel(3)->text(), QStringLiteral("50%"));
    QVERIFY(window.Panel(1)->text().endsWith(zu::ToQString("kb/秒")));
    QCOMPARE(window.findChild<QTimer*>(zu::ToQString("时钟1"))->interval(), 1000);

    // Finished: the panels and the bar are cleared, the timer stopped.
    QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
    // After the end, all four panels are empty again.
    for (int i = 0; i < 4; ++i) QCOMPARE(window.Panel(i)->text(), QString());
    QCOMPARE(bar->value(), 0);
    QVERIFY(!window.findChild<QTimer*>(zu::ToQString("时钟1"))->isActive());
    QCOMPARE(dir.CheckProgram(), std::string("big"));
    unsetenv("SSL_CERT_FILE");
}

// Received/1024 gives the KB text and speed/1024 the kb/秒 text. Both round to two decimals and
// drop trailing zeros: 1536 → 1.5, 128 → 0.13, 5000 → 4.88KB, 2,621,439 → 2560KB.
// received/total×100 is truncated for the bar and the percent: 2,621,439 → 99.
void TestUpdaterWindow::panelTexts_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<QString>("receivedText");
    QTest::addColumn<QString>("percentText");
    const QString kbs = zu::ToQString("kb/秒");
    QTest::newRow("half of 2,621,440 bytes") << 2621440.0 << 1310720.0 << 1536.0 << 50 << "1.5" + kbs << "1280KB" << "50%";
    QTest::newRow("nothing yet") << 2621440.0 << 0.0 << 0.0 << 0 << "0" + kbs << "0KB" << "0%";
    QTest::newRow("all of it") << 2621440.0 << 2621440.0 << 1048576.0 << 100 << "1024" + kbs << "2560KB" << "100%";
    QTest::newRow("one byte short") << 2621440.0 << 2621439.0 << 128.0 << 99 << "0.13" + kbs << "2560KB" << "99%";
    // A total of 0 leaves the bar and the percent at 0 rather than dividing by zero.
    QTest::newRow("size unknown") << 0.0 << 5000.0 << 2048.0 << 0 << "2" + kbs << "4.88KB" << "0%";
}

void TestUpdaterWindow::panelTexts() {
    QFETCH(double, total);
    QFETCH(double, received);
    QFETCH(double, speed);
    QFETCH(int, position);
    QFETCH(QString, speedText);
    QFETCH(QString, receivedText);
    QFETCH(QString, percentText);
    // Default setup: nothing is shown or downloaded; the figures are written directly, then
    // formatted by ShowDownloadProgress.
    UpdaterWindow window(UpdaterSetup{});
    window.Figures().totalSize = total;
    window.Figures().received = received;
    window.Figures().speed = speed;
    window.ShowDownloadProgress();
    QCOMPARE(window.Panel(1)->text(), speedText);
    QCOMPARE(window.findChild<QProgressBar*>(zu::ToQString("进度条1"))->value(), position);
    QCOMPARE(window.Panel(2)->text(), receivedText);
    QCOMPARE(window.Panel(3)->text(), percentText);
}

// Other tests find the bar, status bar and timer by these object names, so renaming a widget
// breaks them too.
void TestUpdaterWindow::windowLayout() {
    UpdaterWindow window(UpdaterSetup{});
    QCOMPARE(window.windowTitle(), zu::ToQString("Zu宝宝取名软件正在升级"));
    QCOMPARE(window.geometry(), QRect(50, 50, 457, 87));
    auto* bar = window.findChild<QProgressBar*>(zu::ToQString("进度条1"));
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(2, 2, 445, 30));
    QVERIFY(!bar->isTextVisible());
    auto* status = window.findChild<QStatusBar*>(zu::ToQString("状态条1"));
    QVERIFY(status);
    for (int i = 0; i < 4; ++i) {
        // Panel i is the label inside the status bar whose object name is its index.
        QCOMPARE(status->findChild<QLabel*>(QString::number(i)), window.Panel(i));
        QVERIFY(window.Panel(i)->text().isEmpty());
    }
    auto* clock = window.findChild<QTimer*>(zu::ToQString("时钟1"));
    QVERIFY(clock);
    // The timer stays idle until a download starts.
    QVERIFY(!clock->isActive());
}

QTEST_MAIN(TestUpdaterWindow)
#include "TestUpdaterWindow.moc"
