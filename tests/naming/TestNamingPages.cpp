// The naming pages of the real main window against the loopback server, with
// real WebEngine panes: runs of pages 1, 2, 7 and 5, the retry question,
// scoring, picks and the panes' navigation guard.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "naming/features.h"
#include "naming/naming_run.h"
#include "naming/naming.h"
#include "naming/page_texts.h"
#include "naming_fixture.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "settings/settings_store.h"
#include "speech/recording_speech_engine.h"
#include "speech/voice_prompt.h"
#include "support/loopback_server.h"
#include "web/fetch.h"

using namespace zu;
using namespace zu::test;
using Strings = std::vector<std::string>;

// Lets std::string serve as a QTest data column and go through QFETCH, as the reply column of
// failedRunDeclined_data does.
Q_DECLARE_METATYPE(std::string)

// Failures show GBK texts readably.
namespace QTest {
// Used by QCOMPARE on Strings when a check fails. Each GBK text is turned into a QString and the
// list is joined as "[a, b]". The result is copied with qstrdup because QTest frees the returned
// buffer itself.
template <>
char* toString(const Strings& texts) {
    QStringList out;
    for (const std::string& t : texts) out << zu::ToQString(t);
    return qstrdup(("[" + out.join(QStringLiteral(", ")) + "]").toUtf8().constData());
}
}  // namespace QTest

namespace {

// Records the overlay label's texts while a run pumps events.
class LabelSampler : public QObject {
public:
    // A zero-interval timer fires each time the event loop runs. It only gets that chance while
    // the run pumps events, so one sample is taken per pump. Texts set and replaced between two
    // pumps are never seen.
    explicit LabelSampler(QLabel* label) : label_(label) {
        connect(&timer_, &QTimer::timeout, this, [this] { Sample(); });
        timer_.start(0);
    }
    // Takes one last sample before returning, so the text left once the run has ended is in the
    // list even if no timer fired after it was set.
    QStringList values() {
        Sample();
        return values_;
    }

private:
    // Skips empty text and repeats of the last recorded text, so the list holds each change once.
    // For example, samples "5|5", "5|5", "55|55" are recorded as ["5|5", "55|55"].
    void Sample() {
        const QString t = label_->text();
        if (!t.isEmpty() && (values_.isEmpty() || values_.back() != t)) values_ << t;
    }
    QLabel* label_;
    QTimer timer_;
    QStringList values_;
};

// Every text of `seen` stands in `expected`, in the same order.
bool InOrderWithin(const QStringList& seen, const QStringList& expected) {
    // Checks that `seen` is a subsequence of `expected`: each search starts just past the previous
    // match, so a text that goes backwards, or a text `expected` lacks, fails. For example, seen
    // ["50|3", "50|1"] finds "50|3" at index 2, then "50|1" is searched from 3 and not found.
    qsizetype at = 0;
    for (const QString& text : seen) {
        at = expected.indexOf(text, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    // The filter watches the widget without taking its events, so painting still happens. `count`
    // only grows and is read directly by the test.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Returns false for every event, including paint events, so the filter only counts and never
    // blocks drawing.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace

// Each test runs on a fresh main window and a fresh loopback server, made in init and dropped in
// cleanup. The temporary home, the recording speech engine and the external opener are set up once
// for the whole class.
class TestNamingPages : public QObject, public WindowDriver {
    Q_OBJECT

    QTemporaryDir home_;
    // Installed once in initTestCase and kept for every test; init clears its record after the
    // panes are shown.
    RecordingSpeechEngine* speech_ = nullptr;
    // Recreated for each test, so the recorded requests of one test never reach the next.
    std::unique_ptr<LoopbackServer> server_;
    // Collects the URLs handed to the external opener in place of opening them, so the tests can
    // see what would have left the program.
    QList<QUrl> opened_;
    // Every retry question is answered: No unless a test queued answers, so
    // an unexpected question fails the test instead of hanging it.
    std::unique_ptr<RetryAnswerer> answers_;
    // Replaces the previous answerer. The returned reference stays valid only until the next call
    // to Answer or until cleanup. Queued answers are given in order, one per question.
    const RetryAnswerer& Answer(std::vector<QMessageBox::StandardButton> answers) {
        answers_ = std::make_unique<RetryAnswerer>(std::move(answers));
        return *answers_;
    }

    void Check(std::string_view radio) { C<QAbstractButton>(radio)->setChecked(true); }
    // Reads the button text back as GBK so it can be compared with the GBK literals in this file.
    std::string Caption(std::string_view button) const { return ToGbk(C<QAbstractButton>(button)->text()); }
    std::string LabelText(std::string_view label) const { return ToGbk(C<QLabel>(label)->text()); }
    bool Enabled(std::string_view name) const { return C(name)->isEnabled(); }
    // Uses isHidden, the widget's own flag, so the result does not depend on whether an ancestor
    // or its page is on screen.
    bool Visible(std::string_view name) const { return !C(name)->isHidden(); }
    Strings Spoken() const { return speech_->SpokenTexts(); }
    // What the message line shows; empty while it is hidden.
    std::string Message() const {
        // Looks the line up by object name on each call and returns empty if no such label exists.
        auto* line = W()->findChild<QLabel*>(QStringLiteral("messageLine"));
        return line && line->isVisible() ? ToGbk(line->text()) : std::string();
    }
    // What a screen reader reads as the control's name.
    std::string AccessibleName(std::string_view name) const {
        // queryAccessibleInterface can return null, and an empty name is reported in that case.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(C(name));
        return a ? ToGbk(a->text(QAccessible::Name)) : std::string();
    }
    // Gives the request targets in the order the server received them, so batch counts and query
    // texts can be compared as one list.
    Strings Targets() const {
        Strings out;
        for (const RecordedRequest& r : server_->Requests()) out.push_back(r.target);
        return out;
    }
    // The loopback server's address; init uses it for the list, company and scoring endpoints
    // alike.
    std::string Base() const { return server_->baseAddress(); }

    // Every list request of page 1 answered with these names.
    void AnswerList(const Strings& names) {
        // The body is built once and captured by value, so every batch of a run gets the same
        // names, however many requests it makes.
        const std::string body = ListReplyBody(names);
        server_->SetHandler([body](const RecordedRequest&) { return HttpReply(body); });
    }
    // The birth data here must match BabyQuery, which restates it for the expected request. 单选框1
    // is the two-character mode and 单选框2 the three-character mode.
    void FillBabyPage(std::string_view count, bool twoCharacters) {
        Set("组合框1", "张");
        Set("组合框2", "1990");
        Set("组合框3", "05");
        Set("组合框4", "09");
        Set("组合框5", "13");
        Set("组合框6", "女");
        Set("组合框22", count);
        Check(twoCharacters ? "单选框1" : "单选框2");
    }
    std::string BabyQuery() const {
        // The first argument is empty and the six values mirror FillBabyPage. If either side
        // changes alone, every comparison of Targets on page 1 breaks.
        return naming::ListQuery("", {"张", "1990", "05", "09", "13", "女"});
    }

private slots:
    void initTestCase() {
        // Settings, the run directory and its temp folder all live in the temporary home, so the
        // tests never write into the user's configuration. The temp folder must exist before any
        // run, because the pages are written as temp/liebiao.html and the like.
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toLocal8Bit());
        SetRunDirectory(home_.path().toStdString());
        std::filesystem::create_directories(home_.path().toStdString() + "/temp");
        speech_ = &InstallRecordingSpeechEngine();
        // Links that would open outside the program are only recorded.
        naming::SetExternalOpener([this](const QUrl& url) { opened_ << url; });
    }

    void init() {
        // A new server per test, with all three endpoints pointed at it. The blend choices are
        // fixed to {2, 3, 1} so that parent-child names are predictable.
        server_ = std::make_unique<LoopbackServer>();
        ServiceConfig config;
        config.listEndpoint = config.companyEndpoint = config.scoringEndpoint = Base();
        config.serviceSite = "http://www.service-site.test";
        config.productSite = "zu.product.test";
        SetConfig(config);
        SetSoundOff(false);
        naming::SetBlendChoiceSource([] { return naming::BlendChoices{2, 3, 1}; });
        opened_.clear();

        // The window is built and shown, and the features are installed on it, before the blank
        // pages are written and the panes are awaited.
        window_ = std::make_unique<MainWindow>();
        window_->show();
        InstallNamingFeatures(W());
        ApplySexToParentBoxes(W());
        WriteBlankPages(W());
        // Waits for all five panes before clearing the speech record, so nothing spoken while the
        // window starts is counted by a test.
        for (std::string_view pane : {"超文本浏览框1", "超文本浏览框2", "超文本浏览框3", "超文本浏览框4", "超文本浏览框5"})
            WaitShown(pane);
        speech_->Clear();
        Answer({});
    }

    // The answerer goes first and the window before the server. processEvents lets events queued
    // by the teardown run before the next init.
    void cleanup() {
        answers_.reset();
        window_.reset();
        server_.reset();
        QCoreApplication::processEvents();
    }

    // ---- Page 1 --------------------------------------------------------

    void babyRun_data() {
        // requests is the number of list requests expected, maximum the bar's maximum (0 when none
        // can be known), and label the text of 标签1 at the end. The label reads the count plus five
        // on both sides: 50 gives "55|55", 1000 gives "1005|1005", and no count gives "5|5".
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("two");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        // Fifty names fit in one request. Two hundred take three, and a count run as 1000 takes
        // eighteen.
        QTest::newRow("50, two characters") << "50" << true << 1 << 50 << "55|55" << Q("张伟");
        QTest::newRow("200, three characters") << "200" << false << 3 << 200 << "205|205" << Q("张伟明");
        // A count above the largest item of the list runs as 1000.
        QTest::newRow("99999") << "99999" << false << 18 << 1000 << "1005|1005" << Q("张伟明");
        // No count: one request; the bar ends still and full.
        QTest::newRow("not a number") << Q("很多") << true << 1 << 0 << "5|5" << Q("张伟");
        // A count of zero behaves like text that is no number: one request, and a bar made full
        // and still.
        QTest::newRow("0") << "0" << true << 1 << 0 << "5|5" << Q("张伟");
    }
    void babyRun() {
        QFETCH(QString, count);
        QFETCH(bool, two);
        QFETCH(int, requests);
        QFETCH(int, maximum);
        QFETCH(QString, label);
        QFETCH(QString, name);
        // The count goes into the box as GBK, including the row whose count is not a number.
        FillBabyPage(ToGbk(count), two);
        // Each reply names 张伟明 twice. The two-character mode cuts it to 张伟, and the repeat is
        // dropped.
        AnswerList({"张伟明", "张伟明"});
        Click("按钮2");

        // Every batch sends the same query. The request count is the only thing that changes with
        // the count box.
        QCOMPARE(Targets(), Strings(requests, BabyQuery()));
        auto* bar = C<QProgressBar>("进度条1");
        // Full and still: Qt draws an empty range (0..0) as a busy animation.
        if (maximum > 0) QCOMPARE(bar->maximum(), maximum);
        // Holds even where no maximum is checked: the bar must never be left with an empty range.
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value(), bar->maximum());
        // The overlay label keeps its final text after it is hidden.
        QCOMPARE(C<QLabel>("标签1")->text(), label);
        // The pane loads its file asynchronously, so it is awaited before its links are read.
        WaitShown("超文本浏览框1");
        // Every reply repeats the name: it is listed once.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), Strings{ToGbk(name)}, 10000);
        QCOMPARE(Spoken(), (Strings{"正在开始起名！请稍候！", "取名完毕！"}));
        QCOMPARE(Message(), std::string("取名完毕！"));
        // After a finished run the caption changes from 开始起名 to 重新取名, and the accessible name
        // follows it.
        QCOMPARE(Caption("按钮2"), std::string("重新取名"));
        QCOMPARE(AccessibleName("按钮2"), std::string("重新取名"));
        // The overlay picture and label are hidden once the run ends.
        QVERIFY(!Visible("图片框4") && !Visible("标签1"));
        for (std::string_view c : {"超文本浏览框1", "组合框1", "组合框6", "组合框22", "单选框1", "单选框2", "按钮2"})
            QVERIFY2(Enabled(c), qPrintable(Q(c)));
        // Zu keeps the surname and Zu4 the raw count text, so "很多" is saved as typed.
        QCOMPARE(ReadSetting("Zu"), std::string("张"));
        QCOMPARE(ReadSetting("Zu4"), ToGbk(count));
        // The file on disk is exactly the list page with one link, the same document the pane
        // shows.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/liebiao.html"), naming::ListPage(naming::NameLink(ToGbk(name))));
    }

    // A name that comes again, in the same reply or a later batch, is listed
    // once, where it first came; the progress still counts every piece.
    void repeatedNamesListedOnce() {
        // The three enqueued replies serve the three batches of a count of 200, in order.
        FillBabyPage("200", false);
        server_->Enqueue(HttpReply(ListReplyBody({"张伟明", "张小红", "张伟明"})));
        server_->Enqueue(HttpReply(ListReplyBody({"张小红", "张三丰", "张伟明"})));
        server_->Enqueue(HttpReply(ListReplyBody({"张三丰", "张伟明", "张一一"})));
        LabelSampler labels(C<QLabel>("标签1"));
        Click("按钮2");
        WaitShown("超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), (Strings{"张伟明", "张小红", "张三丰", "张一一"}),
                                  10000);
        // After the three replies of three names each, nine pieces have been counted ("205|9")
        // even though only four names are listed.
        QVERIFY(labels.values().contains(QStringLiteral("205|9")));
        // The run ends with the label full, whatever number of pieces came in.
        QCOMPARE(labels.values().back(), QStringLiteral("205|205"));
        std::string links;
        for (const char* name : {"张伟明", "张小红", "张三丰", "张一一"}) links += naming::NameLink(name);
        // The file lists each name once, in the order it first arrived.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/liebiao.html"), naming::ListPage(links));
    }

    void requestBytes() {
        FillBabyPage("50", true);
        AnswerList({"张伟"});
        Click("按钮2");
        const std::vector<RecordedRequest> requests = server_->Requests();
        // A count of 50 needs only one request.
        QCOMPARE(requests.size(), std::size_t{1});
        const RecordedRequest& r = requests[0];
        // The query goes out as raw GBK bytes, nothing percent-encoded.
        QCOMPARE(r.requestLine, "GET " + BabyQuery() + " HTTP/1.1");
        // Checked on the raw bytes, because the request line is compared as text above.
        QVERIFY(r.raw.find("keyword=\xD5\xC5&") != std::string::npos);  // 张 in GBK
        // std::find over the header lines checks presence only. Their order and any extra headers
        // are not checked. The Referer is the base address followed by the query.
        const Strings wanted = {"Referer: " + Base() + BabyQuery(), "Accept: */*", "Accept-Language: zh-cn",
                                "Content-Type: application/x-www-form-urlencoded"};
        for (const std::string& line : wanted) {
            QVERIFY2(std::find(r.headerLines.begin(), r.headerLines.end(), line) != r.headerLines.end(),
                     qPrintable(Q(line)));
        }
    }

    void emptySurname_data() {
        // The empty-surname check must show its message whether the sound is on or off.
        QTest::addColumn<bool>("soundOff");
        QTest::newRow("sound on") << false;
        QTest::newRow("sound off") << true;
    }
    void emptySurname() {
        QFETCH(bool, soundOff);
        // Sound is switched back on before the checks, so a failed check does not leave it off for
        // the rest of the test.
        SetSoundOff(soundOff);
        FillBabyPage("50", true);
        Set("组合框1", "");
        Click("按钮2");
        SetSoundOff(false);
        // The spoken text uses "·" as its separator while the message line uses commas, so the two
        // are compared separately.
        QCOMPARE(Spoken(), soundOff ? Strings{} : Strings{"姓氏·不能为空·请输入·"});
        // Seen whether or not it is heard, as long as it is current.
        QCOMPARE(Message(), std::string("姓氏，不能为空，请输入。"));
        // The check stops the run before any request is made, and the caption keeps its starting
        // text.
        QVERIFY(server_->Requests().empty());
        QCOMPARE(Caption("按钮2"), std::string("开始起名"));
        QVERIFY(Enabled("超文本浏览框1"));
    }

    void editedSurnameOffersAFreshStart() {
        // Typing one character into the surname box is enough to change the caption.
        QTest::keyClicks(C<QComboBox>("组合框1")->lineEdit(), QStringLiteral("x"));
        // 开始取名 differs from the caption before any run, 开始起名, by one character.
        QCOMPARE(Caption("按钮2"), std::string("开始取名"));
    }

    void failedRunDeclined_data() {
        // The rows hold raw reply bodies as std::string.
        QTest::addColumn<std::string>("reply");
        // A character GBK cannot hold is decoded as "?": such a name is left
        // out, and a run of nothing else has no name left.
        QTest::newRow("question mark") << ListReplyBody({}) + std::string(naming::kReplyMarker) +
                                              "%u5F20%uD83D%uDE00</a>";
        // One good name and one xn-- name: the run still fails as a whole and asks to retry.
        QTest::newRow("punycode") << ListReplyBody({"张伟", "xn--ab"});
        // A reply in list form with no names at all.
        QTest::newRow("no names") << ListReplyBody({});
    }
    void failedRunDeclined() {
        QFETCH(std::string, reply);
        FillBabyPage("50", false);
        server_->SetHandler([reply](const RecordedRequest&) { return HttpReply(reply); });
        // Exactly one question is expected, and it is answered No.
        const RetryAnswerer& answers = Answer({QMessageBox::No});
        Click("按钮2");

        QCOMPARE(answers.seen().size(), std::size_t{1});
        const auto& box = answers.seen()[0];
        // The question's title, warning icon, Yes/No buttons and application-wide modality, with
        // no parent window.
        QCOMPARE(box.title, Q("温馨提示"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QVERIFY(!box.hasParent);
        // A reply with no names is also spoken as a network failure before the question. Replies
        // whose names were all dropped go straight to the question.
        const Strings noNames = {"正在开始起名！请稍候！", "重新取名失败·请检查是否网络是否连接·",
                                 "很抱歉·取名遇到小问题·你是否需要重新取名·"};
        const Strings badNames = {"正在开始起名！请稍候！", "很抱歉·取名遇到小问题·你是否需要重新取名·"};
        QCOMPARE(Spoken(), QTest::currentDataTag() == QByteArray("no names") ? noNames : badNames);
        // The end step: inputs back, overlay hidden, the pane blank and disabled.
        QCOMPARE(Caption("按钮2"), std::string("重新取名"));
        QVERIFY(!Visible("图片框4") && !Visible("标签1"));
        for (std::string_view c : {"组合框1", "组合框22", "单选框1", "按钮2"}) QVERIFY2(Enabled(c), qPrintable(Q(c)));
        // Unlike a successful run, a declined retry leaves the list pane blank and disabled.
        QVERIFY(!Enabled("超文本浏览框1"));
        QVERIFY(LinkTexts(Pane("超文本浏览框1")).empty());
        // Answering No makes no further request.
        QCOMPARE(server_->Requests().size(), std::size_t{1});
    }

    void retryAfterYes() {
        FillBabyPage("50", true);
        // Three failures answered Yes, then a good reply: four runs in one click.
        for (int i = 0; i < 3; ++i) server_->Enqueue(HttpReply(ListReplyBody({"xn--a"})));
        server_->Enqueue(HttpReply(ListReplyBody({"李小龙"})));
        // Three Yes answers lead to three retries, and the fourth reply is a good one.
        const RetryAnswerer& answers = Answer({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
        Click("按钮2");

        QCOMPARE(answers.seen().size(), std::size_t{3});
        // One first request and three retries, all from a single click.
        QCOMPARE(server_->Requests().size(), std::size_t{4});
        WaitShown("超文本浏览框1");
        // 李小龙 is kept although its surname is not 张, and the two-character mode cuts it to 李小.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), Strings{"李小"}, 10000);
        const Strings spoken = Spoken();
        QCOMPARE(spoken.front(), std::string("正在开始起名！请稍候！"));
        // Each retry announces itself with its own sentence, different from the opening one.
        QCOMPARE(std::count(spoken.begin(), spoken.end(), std::string("正在重新取名！请稍候！")), 3);
        QCOMPARE(spoken.back(), std::string("取名完毕！"));
        QCOMPARE(C<QLabel>("标签1")->text(), QStringLiteral("55|55"));  // a fresh count each time
        QVERIFY(Enabled("超文本浏览框1"));
    }

    void failureInTheSecondBatchKeepsTheFirst() {
        FillBabyPage("200", false);
        // The first batch succeeds, the second gets a page that is not a list, and the third reply
        // is never asked for.
        server_->Enqueue(HttpReply(ListReplyBody({"张伟明", "张小红"})));
        server_->Enqueue(HttpReply("<html>busy</html>"));
        server_->Enqueue(HttpReply(ListReplyBody({"不该出现"})));
        Click("按钮2");

        // The run stops at the failed batch: two requests.
        QCOMPARE(server_->Requests().size(), std::size_t{2});
        WaitShown("超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), (Strings{"张伟明", "张小红"}), 10000);
        // A failure after a good batch is spoken but asks no question, and the run finishes with
        // what it has.
        QCOMPARE(Spoken(), (Strings{"正在开始起名！请稍候！", "重新取名失败·请检查是否网络是否连接·", "取名完毕！"}));
        // The bar and label still end full.
        QCOMPARE(C<QLabel>("标签1")->text(), QStringLiteral("205|205"));
    }

    // One name the code page cannot hold costs that name, not the run.
    void nameWithACharacterGbkLacksIsLeftOut() {
        FillBabyPage("50", false);
        // The middle piece carries a name GBK cannot hold. It sits between two good list bodies in
        // one reply.
        const std::string body = ListReplyBody({"张伟明"}) + std::string(naming::kReplyMarker) + "%u5F20%uD83D%uDE00</a>" +
                                 ListReplyBody({"张小红"});
        server_->SetHandler([body](const RecordedRequest&) { return HttpReply(body); });
        Click("按钮2");
        // No retry question: dropping one name does not fail the run.
        QVERIFY(answers_->seen().empty());
        WaitShown("超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), (Strings{"张伟明", "张小红"}), 10000);
        QCOMPARE(Spoken().back(), std::string("取名完毕！"));
    }

    // A reply can cost no more than 8 MiB, and a page holds at most the names
    // of a count of 1000, whatever the count box says.
    void oversizedReplyFailsAndPagesAreBounded() {
        FillBabyPage("50", false);
        const std::string name = ListReplyBody({"张伟明"});
        // Cuts one list item out of a real reply body: from its first "<li>" up to the closing
        // "</ul>".
        const std::string item = name.substr(name.find("<li>"), name.find("</ul>") - name.find("<li>"));
        std::string big = "<html><body><ul>";
        while (big.size() <= kMaxReplyBytes) big += item;
        server_->SetHandler([big](const RecordedRequest&) { return HttpReply(big + "</ul></body></html>"); });
        // The oversized reply counts as a failed run and is declined once.
        const RetryAnswerer& declined = Answer({QMessageBox::No});
        Click("按钮2");
        QCOMPARE(declined.seen().size(), std::size_t{1});
        // Nothing from the oversized reply reaches the pane.
        QVERIFY(LinkTexts(Pane("超文本浏览框1")).empty());

        Strings many;  // 1500 different names: "张" and two characters of GBK's first levels
        for (int i = 0; i < 1500; ++i) {
            // i / 94 and i % 94 give a different pair for each i below 1500, so all 1500 names
            // differ.
            const char given[] = {static_cast<char>(0xB0 + i / 94), static_cast<char>(0xA1 + i % 94),
                                  static_cast<char>(0xC0), static_cast<char>(0xA1), 0};
            many.push_back("张" + std::string(given));
        }
        AnswerList(many);
        // A count of 100000 runs as 1000, the same as 99999 in babyRun.
        Set("组合框22", "100000");
        Click("按钮2");
        QCOMPARE(server_->Requests().size(), std::size_t{1 + 18});  // the batches of a count of 1000
        WaitShown("超文本浏览框1");
        // Every batch returns 1500 different names, yet the page holds kMaxNamesPerPage links.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")).size(), naming::kMaxNamesPerPage, 10000);
    }

    // A page that cannot be written is a failure the user sees, and the pane
    // keeps what it showed.
    void pageThatCannotBeWrittenIsReported() {
        FillBabyPage("50", false);
        AnswerList({"张伟明"});
        const std::string temp = RunDirectory() + "/temp";
        // The temp folder is moved aside and a file takes its place, so writing any page into it
        // fails.
        std::filesystem::rename(temp, temp + ".aside");
        { std::ofstream(temp) << "a file where the folder was"; }
        // Two Ok answers: one for the list page and one for the analysis page.
        const RetryAnswerer& seen = Answer({QMessageBox::Ok, QMessageBox::Ok});
        Click("按钮2");
        C<QComboBox>("组合框7")->setEditText(Q("张三"));
        server_->SetHandler([](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", "<b>A</b>")); });
        // The scoring click also writes a page into the same folder and must fail the same way.
        Click("按钮3");
        // The folder is restored before the checks. A failed QCOMPARE returns at once, and later
        // tests need the folder in place.
        std::filesystem::remove(temp);
        std::filesystem::rename(temp + ".aside", temp);
        // Each failed write shows the same warning, without a parent window.
        QCOMPARE(seen.seen().size(), std::size_t{2});
        for (const auto& box : seen.seen()) {
            QCOMPARE(box.text, Q(naming::kPageWriteFailureText));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QVERIFY(!box.hasParent);
        }
        // The list run still ends normally: its button is back and the overlay is hidden.
        QCOMPARE(Caption("按钮2"), std::string("重新取名"));
        QVERIFY(Enabled("按钮2"));
        QVERIFY(!Visible("图片框4"));
    }

    void hostileNameStaysText() {
        // A name that tries to close the link's attribute and add an image with a script handler.
        const std::string hostile = "\"><img src=x onerror=\"document.title='pwned'\">";
        FillBabyPage("50", false);
        AnswerList({hostile});
        Click("按钮2");
        WaitShown("超文本浏览框1");
        QWebEngineView* pane = Pane("超文本浏览框1");
        // The link text equals the raw string, so the markup is shown as characters.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(pane), Strings{hostile}, 10000);
        // No image element was created, and no handler changed the title.
        QCOMPARE(RunScript(pane, QStringLiteral("document.images.length")).toInt(), 0);
        QVERIFY(RunScript(pane, QStringLiteral("document.title")).toString() != QStringLiteral("pwned"));
    }

    // ---- Picks and the panes' guard -------------------------------------

    void pickAName() {
        FillBabyPage("50", true);
        AnswerList({"张三", "李四"});
        Click("按钮2");
        WaitShown("超文本浏览框1");
        // The analysis is plain markup with a score, handed back for the pick below.
        const std::string analysis = "<b>张三 90分</b>";
        server_->SetHandler([analysis](const RecordedRequest&) { return HttpReply(ScoringReplyBody("张三", analysis)); });
        speech_->Clear();
        // Counted before the pick, to show that the pick opens no window.
        const int topLevels = QApplication::topLevelWidgets().size();
        // The tab is switched away, to show that the pick does not change it.
        C<QTabWidget>("选择夹1")->setCurrentIndex(1);

        // Clicking the first name scores it. The second request splits it into surname 张 and given
        // name 三.
        ClickLink(Pane("超文本浏览框1"), 0);
        QVERIFY(WaitUntil([&] { return server_->Requests().size() >= 2; }));
        QCOMPARE(server_->Requests()[1].target, std::string("/show.asp?youname1=张&youname2=三&btnAdd="));
        QVERIFY(WaitUntil([&] { return !Spoken().empty(); }));
        QCOMPARE(Spoken(), Strings{"张三"});
        QVERIFY(speech_->Calls().back() == SpeechCall::SpokenName("张三"));  // read as a name
        // The pick copies the name, and the message line points to the scoring page.
        QCOMPARE(QGuiApplication::clipboard()->text(), Q("张三"));
        QCOMPARE(Message(), std::string("已复制「张三」，评分见「姓名评分」"));
        WaitShown("超文本浏览框3");
        // The analysis page is written to its own file and shown in pane 3.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/xingmingfengxi.htm"), naming::AnalysisPage(analysis));
        // No window opened; the list and the page in view stay.
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
        QVERIFY(opened_.isEmpty());
        QCOMPARE(C<QTabWidget>("选择夹1")->currentIndex(), 1);
        // The click did not navigate the list pane away from its own page, and the list stays as
        // it was.
        QVERIFY(ShowsOwnPage(Pane("超文本浏览框1")));
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), (Strings{"张三", "李四"}), 10000);
    }

    void pickedNameIsTheWrittenName() {
        // Names the browser keeps in IDNA form, lower-cased or mapped.
        const Strings names = {"张三", "张三丰", "欧阳", "ABCD", "Ａ张", "王·明", "〇三", "兀兀", "Ⅲ世", "Ab张"};
        FillBabyPage("50", false);
        AnswerList(names);
        Click("按钮2");
        WaitShown("超文本浏览框1");
        QWebEngineView* pane = Pane("超文本浏览框1");
        // The page object of the pane, used below to read the hovered link and map it back to a
        // name.
        auto* page = naming::PageOf(pane);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Cleared first, so the wait below only ends on the copy made by this click.
            QGuiApplication::clipboard()->clear();
            ClickLink(pane, static_cast<int>(i));
            QVERIFY(WaitUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
            // The copied text is the name as written, even for names the browser maps or
            // lower-cases.
            QCOMPARE(ToGbk(QGuiApplication::clipboard()->text()), names[i]);
                // Mapping the hovered link's address back gives the same name as the click did.
                QCOMPARE(page->NameForAddress(QUrl(page->HoveredLink())), names[i]);
        }
        // Chinese names come back from the link address alone as well.
        for (const std::string& name : {std::string("张三"), std::string("张三丰"), std::string("王·明")}) {
            const QUrl address(Q("http://" + name + "##"));
            QCOMPARE(naming::NameFromLinkAddress(address), name);
            QCOMPARE(naming::NameFromHoveredLink(address.toString()), name);
        }
    }

    void navigationGuard_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("showsTheNewFile");
        // The pane's own file. Loading it shows the new content written below.
        const QString own = QUrl::fromLocalFile(home_.path() + "/temp/liebiao.html").toString();
        QTest::newRow("own file") << own << true;
        QTest::newRow("another file") << QUrl::fromLocalFile(home_.path() + "/temp/other.html").toString() << false;
        // The engine shows "about:blank" without asking; the pane then goes
        // back to its own page, as the file now stands.
        QTest::newRow("about:blank") << "about:blank" << true;
        // A path that differs only in letter case counts as another file and is refused.
        QTest::newRow("letter case") << QUrl::fromLocalFile(home_.path() + "/temp/LIEBIAO.html").toString() << false;
        // A web address is refused. The loopback server must see no request in this test either.
        QTest::newRow("a web address") << QStringLiteral("http://127.0.0.1:9/") << false;
    }
    // A refused address leaves the pane on the document it had (the blank
    // page), although its file has changed meanwhile.
    void navigationGuard() {
        QFETCH(QString, address);
        QFETCH(bool, showsTheNewFile);
        // Three files are written. Only the own file says 自己, so the pane's links show what was
        // loaded.
        naming::WritePage(RunDirectory() + "/temp/other.html", naming::ListPage(naming::NameLink("别处")));
        naming::WritePage(RunDirectory() + "/temp/LIEBIAO.html", naming::ListPage(naming::NameLink("别处")));
        naming::WritePage(RunDirectory() + "/temp/liebiao.html", naming::ListPage(naming::NameLink("自己")));
        // Pane 5 guards its navigation too, and its own page is the same liebiao.html.
        for (std::string_view name : {"超文本浏览框1", "超文本浏览框5"}) {
            QWebEngineView* pane = Pane(name);
            // Asked by the program and by a script in the page alike. (A
            // script may not load file addresses at all: not even the own
            // file, which the program shows itself.)
            pane->setUrl(QUrl(address));
            // Gives the refused or accepted navigation time to happen before the script attempt
            // and the checks.
            QTest::qWait(300);
            if (QTest::currentDataTag() != QByteArray("own file")) {
                RunScript(pane, QStringLiteral("location.href = '%1'").arg(address));
                QTest::qWait(300);
            }
            QVERIFY(WaitUntil([&] { return ShowsOwnPage(pane); }));
            // The own file and about:blank end on the file as it now stands. A refused address
            // leaves the blank document with no links.
            QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(pane), showsTheNewFile ? Strings{"自己"} : Strings{}, 10000);
        }
        QVERIFY(server_->Requests().empty());
    }

    void scoringPaneOpensNewWindowsOutside() {
        // The analysis page gets a link that opens a new window.
        naming::WritePage(RunDirectory() + "/temp/xingmingfengxi.htm",
                          naming::AnalysisPage("<a href=\"http://127.0.0.1:9/x\" target=\"_blank\">more</a>"));
        QWebEngineView* pane = Pane("超文本浏览框3");
        // Reloads the pane so it shows the file just written.
        pane->reload();
        WaitShown("超文本浏览框3");
        // The new-window link reaches the external opener, and the pane stays on its own page.
        ClickLink(pane, 0);
        QVERIFY(WaitUntil([&] { return !opened_.isEmpty(); }));
        QCOMPARE(opened_.front(), QUrl(QStringLiteral("http://127.0.0.1:9/x")));
        QVERIFY(ShowsOwnPage(pane));
    }

    // A service's analysis runs no script and opens nothing but web pages,
    // and a page in a pane cannot read the user's files.
    void hostileAnalysisRunsNothing() {
        // Script, an image with an error handler, and file, JavaScript and https links with target
        // _blank.
        const std::string analysis =
            "<b>康熙笔画</b><script>document.title='ran'</script><img src=\"x\" onerror=\"document.title='ran'\">"
            "<p><a href=\"file:///etc/passwd\" target=\"_blank\">f</a> <a href=\"JavaScript:document.title='ran'\" "
            "target=\"_blank\">j</a> <a href=\"https://127.0.0.1:9/more\" target=\"_blank\">h</a></p>";
        server_->SetHandler([analysis](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", analysis)); });
        C<QComboBox>("组合框7")->setEditText(Q("张三"));
        Click("按钮3");
        const std::string page = ReadFile(RunDirectory() + "/temp/xingmingfengxi.htm");
        QVERIFY(page.find("康熙笔画") != std::string::npos);
        // The written page keeps the analysis text and loses every scripting part.
        for (const char* gone : {"<script", "onerror", "JavaScript:", "document.title"})
            QVERIFY2(page.find(gone) == std::string::npos, gone);
        QWebEngineView* pane = Pane("超文本浏览框3");
        WaitShown("超文本浏览框3");
        // All three links are clicked, and only the https address reaches the opener.
        for (int link = 0; link < 3; ++link) ClickLink(pane, link);
        QTest::qWait(300);
        QCOMPARE(opened_, (QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:9/more"))}));
        QVERIFY(RunScript(pane, QStringLiteral("document.title")).toString() != QStringLiteral("ran"));
        // Even a script that got in could not read another local file.
        const QVariant read = RunScript(pane, QStringLiteral(
            "(function(){try{var x=new XMLHttpRequest();x.open('GET','file:///etc/passwd',false);x.send();"
            "return x.responseText.length;}catch(e){return -1;}})()"));
        QVERIFY2(read.toInt() <= 0, qPrintable(read.toString()));
        QVERIFY(ShowsOwnPage(pane));
    }

    // A server that never answers, or sends two bytes a second, holds the
    // scoring fetch until its deadline, and the window takes clicks meanwhile.
    void slowServerDoesNotFreezeTheWindow_data() {
        QTest::addColumn<bool>("drip");
        QTest::newRow("stalled") << false;
        QTest::newRow("dripping") << true;
    }
    void slowServerDoesNotFreezeTheWindow() {
        QFETCH(bool, drip);
        // The timeouts are saved, and only the third is set to 3 seconds; connect and idle keep
        // their values.
        const FetchTimeouts saved = GetFetchTimeouts();
        SetFetchTimeouts({saved.connect, saved.idle, std::chrono::milliseconds(3000)});
        // The default is a server that never answers, the "stalled" row.
        ScriptedReply reply = NoReply();
        if (drip) {
            // A 200-byte body with a one-second pause before every two bytes: 100 pauses, far
            // beyond the 3-second deadline.
            reply = HttpReply(std::string(200, 'x'));
            for (std::size_t at = reply.bytes.size() - 200; at < reply.bytes.size(); at += 2)
                reply.pauses.push_back({at, std::chrono::milliseconds(1000)});
        }
        server_->Enqueue(reply);
        C<QComboBox>("组合框7")->setEditText(Q("张三"));
        // Half a second in, a user's click on a radio button arrives as the
        // platform delivers one: queued mouse events.
        QElapsedTimer clock;
        // -1 means the click never arrived.
        qint64 clickedAt = -1;
        auto* radio = C<QAbstractButton>("单选框1");
        connect(radio, &QAbstractButton::clicked, this, [&] { clickedAt = clock.elapsed(); });
        // After 500 ms a press and a release are posted at the button's center. They are delivered
        // only when the fetch lets the event loop run.
        QTimer::singleShot(500, this, [radio] {
            const QPointF at(radio->rect().center());
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(radio, new QMouseEvent(type, at, radio->mapToGlobal(at), Qt::LeftButton,
                                                                   type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                    : Qt::NoButton,
                                                                   {}));
        });
        // The clock starts just before the click, so clickedAt and fetchEnded share one origin.
        clock.start();
        Click("按钮3");
        // Click returns when the fetch gives up, so this is the fetch's duration.
        const qint64 fetchEnded = clock.elapsed();
        // The timeouts are restored before the checks, so a failed check does not leave the
        // 3-second deadline for later tests.
        SetFetchTimeouts(saved);
        QVERIFY2(clickedAt >= 0 && clickedAt < fetchEnded, "the click was not taken during the fetch");
        // Taken within a few pump intervals (HostileServiceFigures prints the figure).
        QVERIFY2(clickedAt < 500 + 1000, qPrintable(QString::number(clickedAt)));
        // At least about the 3-second deadline and well below what the dripping server would take.
        QVERIFY2(fetchEnded >= 2500 && fetchEnded < 15000, qPrintable(QString::number(fetchEnded)));
        // Both ways of stalling end in the scoring failure sentence.
        QCOMPARE(Spoken(), Strings{"姓名评分失败！请联系客服！"});
    }

    // ---- Page 4: scoring -------------------------------------------------

    void scoring_data() {
        QTest::addColumn<QString>("name");
        // An empty target means the name is not scored at all: no request.
        QTest::addColumn<QString>("target");
        QTest::newRow("three characters") << Q("张三丰") << Q("/show.asp?youname1=张&youname2=三丰&btnAdd=");
        QTest::newRow("two characters") << Q("张三") << Q("/show.asp?youname1=张&youname2=三&btnAdd=");
        // A compound surname and the rest.
        QTest::newRow("compound surname, two given") << Q("欧阳娜娜") << Q("/show.asp?youname1=欧阳&youname2=娜娜&btnAdd=");
        QTest::newRow("compound surname, one given") << Q("欧阳修") << Q("/show.asp?youname1=欧阳&youname2=修&btnAdd=");
        // Four characters without a compound surname, a single character, or nothing is not sent
        // for scoring.
        QTest::newRow("four characters") << Q("张王娜娜") << QString();
        QTest::newRow("one character") << Q("张") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void scoring() {
        QFETCH(QString, name);
        QFETCH(QString, target);
        // The reply contains the service's attribution and credit cell, so that the test can see
        // what the written page makes of them.
        const std::string attribution = naming::ServiceAttribution(Base());
        const std::string credit = naming::ServiceCreditCell("http://www.service-site.test");
        const std::string analysis = attribution + "<table><tr>" + credit + "</td></tr></table>";
        server_->SetHandler([analysis](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", analysis)); });
        C<QComboBox>("组合框7")->setEditText(name);
        Click("按钮3");
        // An unscorable name: wait briefly, then check that nothing was requested and nothing was
        // spoken.
        if (target.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(server_->Requests().empty());
            QVERIFY(Spoken().empty());
            return;
        }
        QCOMPARE(Targets(), Strings{ToGbk(target)});
        const std::string page = ReadFile(RunDirectory() + "/temp/xingmingfengxi.htm");
        // The written page drops the attribution and replaces the service's credit cell with the
        // product's.
        QCOMPARE(page, naming::AnalysisPage("<table><tr>" + naming::ProductCreditCell("zu.product.test") +
                                            "</td></tr></table>"));
        WaitShown("超文本浏览框3");
        // The pane shows the product credit once it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(RunScript(Pane("超文本浏览框3"), QStringLiteral("document.body.innerHTML"))
                                     .toString()
                                     .contains(Q("Zu宝宝取名软件出品")),
                                 10000);
        // A successful scoring speaks nothing.
        QVERIFY(Spoken().empty());
    }

    void scoringFailure() {
        const std::string before = ReadFile(RunDirectory() + "/temp/xingmingfengxi.htm");
        server_->SetHandler([](const RecordedRequest&) {
            // A start marker without an end makes the analysis unreadable.
            return HttpReply("<p>" + std::string(naming::kAnalysisStartMarker) + "no end");
        });
        C<QComboBox>("组合框7")->setEditText(Q("张三"));
        Click("按钮3");
        QCOMPARE(Spoken(), Strings{"姓名评分失败！请联系客服！"});
        // A failed scoring leaves the previous page file untouched, and the pane stays on its own
        // page.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/xingmingfengxi.htm"), before);
        QVERIFY(ShowsOwnPage(Pane("超文本浏览框3")));
    }

    // ---- Page 2: parent-child -------------------------------------------

    void parentRun_data() {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("two");
        // The position goes into the blend choices {2, 3, position}. For a boy, 国 from 建国 replaces
        // 子 (position 1: 王国涵) or 涵 (position 2: 王子国).
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::newRow("boy, two characters") << Q("男") << true << 1 << Q("王国");
        QTest::newRow("boy, three characters") << Q("男") << false << 1 << Q("王国涵");
        QTest::newRow("boy, last position, two") << Q("男") << true << 2 << Q("王子");
        // A girl with choices {2, 3, 2}: 丽 from 丽华 takes the last position, giving 王子丽.
        QTest::newRow("girl, three characters") << Q("女") << false << 2 << Q("王子丽");
    }
    void parentRun() {
        QFETCH(QString, sex);
        QFETCH(bool, two);
        QFETCH(int, position);
        QFETCH(QString, name);
        // Captured by value, because the source outlives this data row's locals.
        naming::SetBlendChoiceSource([position] { return naming::BlendChoices{2, 3, position}; });
        Set("组合框19", "王");
        Set("组合框20", "建国");
        Set("组合框21", "丽华");
        Set("组合框14", ToGbk(sex));
        Set("组合框23", "50");
        Check(two ? "单选框3" : "单选框4");
        // Fifty identical names, so one link is listed.
        AnswerList(Strings(50, "王子涵"));
        LabelSampler labels(C<QLabel>("标签2"));
        Click("按钮7");

        // Only the surname and the sex come from the page. The birth values of the query are
        // fixed.
        QCOMPARE(Targets(), Strings{naming::ListQuery("", {"王", "1960", "01", "01", "00", ToGbk(sex)})});
        // Fifty pieces arrive but the bar's maximum is 45.
        QCOMPARE(C<QProgressBar>("进度条2")->maximum(), 45);
        // The label is read whenever the window handles its events: its
        // texts come in order, never past the full bar (50 pieces, a maximum
        // of 45), and end full.
        QStringList expected;
        // The label moves from "50|1" to "50|45", then jumps to "50|50" at the end.
        for (int i = 1; i <= 45; ++i) expected << QStringLiteral("50|%1").arg(i);
        expected << QStringLiteral("50|50");
        const QStringList seen = labels.values();
        QVERIFY2(InOrderWithin(seen, expected), qPrintable(seen.join(u' ')));
        // The last two texts show the count held at 45 until the run ends.
        QCOMPARE(seen.mid(seen.size() - 2), (QStringList{QStringLiteral("50|45"), QStringLiteral("50|50")}));
        WaitShown("超文本浏览框2");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框2")), Strings{ToGbk(name)}, 10000);
        QCOMPARE(Spoken(), (Strings{"正在亲子起名！请稍候！", "取名完毕！"}));
        // The surname, both parents' names and the count are saved under Zu1, Zu2, Zu3 and Zu5.
        QCOMPARE(ReadSetting("Zu1"), std::string("王"));
        QCOMPARE(ReadSetting("Zu2"), std::string("建国"));
        QCOMPARE(ReadSetting("Zu3"), std::string("丽华"));
        QCOMPARE(ReadSetting("Zu5"), std::string("50"));
        // The sex decides which parent box stays enabled and which check box is ticked.
        const bool boy = sex == Q("男");
        QCOMPARE(Enabled("组合框20"), boy);
        QCOMPARE(Enabled("组合框21"), !boy);
        QCOMPARE(C<QCheckBox>("选择框2")->isChecked(), boy);
        for (std::string_view c : {"组合框19", "组合框14", "组合框23", "单选框3", "单选框4", "按钮7", "超文本浏览框2"})
            QVERIFY2(Enabled(c), qPrintable(Q(c)));
        QCOMPARE(Caption("按钮7"), std::string("重新取名"));
    }

    void parentEntryCheck_data() {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        QTest::addColumn<bool>("passes");
        QTest::newRow("boy without father") << Q("男") << QString() << Q("丽华") << false;
        QTest::newRow("girl without mother") << Q("女") << Q("建国") << QString() << false;
        QTest::newRow("boy with father") << Q("男") << Q("建国") << QString() << true;
        QTest::newRow("girl with mother") << Q("女") << QString() << Q("丽华") << true;
    }
    void parentEntryCheck() {
        QFETCH(QString, sex);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        QFETCH(bool, passes);
        Set("组合框19", "王");
        C<QComboBox>("组合框20")->setEditText(father);
        C<QComboBox>("组合框21")->setEditText(mother);
        Set("组合框14", ToGbk(sex));
        Set("组合框23", "50");
        Check("单选框4");
        AnswerList({"王子涵"});
        // A known value before the click shows whether the check let the inputs be saved.
        WriteSetting("Zu1", "before");
        Click("按钮7");
        // Only the parent of the child's sex is required: a boy needs no mother's name.
        QCOMPARE(server_->Requests().size(), std::size_t{passes ? 1u : 0u});
        if (!passes) QCOMPARE(Spoken(), Strings{"重要信息·不能为空·请输入·"});
        QCOMPARE(ReadSetting("Zu1"), std::string(passes ? "王" : "before"));  // nothing saved on a failed check
    }

    void parentRetryDeclined() {
        Set("组合框19", "王");
        Set("组合框21", "丽华");
        Set("组合框14", "女");
        Set("组合框23", "100");
        Check("单选框3");
        // An empty page counts as a failed fetch. The question that follows is answered No.
        server_->SetHandler([](const RecordedRequest&) { return HttpReply("<html></html>"); });
        const RetryAnswerer& answers = Answer({QMessageBox::No});
        Click("按钮7");
        QCOMPARE(answers.seen().size(), std::size_t{1});
        QCOMPARE(Spoken(), (Strings{"正在亲子起名！请稍候！", "重新取名失败·请检查是否网络是否连接·",
                                    "很抱歉·取名遇到小问题·你是否需要重新取名·"}));
        // After a declined retry the parent boxes follow the sex as before: the mother's box is on
        // for a girl.
        QVERIFY(Enabled("组合框21") && !Enabled("组合框20"));
        // The list pane is blank and disabled, as on page 1.
        QVERIFY(!Enabled("超文本浏览框2"));
        QVERIFY(Enabled("单选框3") && Enabled("组合框23") && Enabled("按钮7"));
        QVERIFY(!Visible("图片框7"));
    }

    void sexSelectionSwitchesParentBoxes() {
        // Choosing the sex alone switches the parent boxes and their check boxes, with no run.
        Set("组合框14", "女");
        QVERIFY(Enabled("组合框21") && !Enabled("组合框20"));
        QVERIFY(C<QCheckBox>("选择框3")->isChecked() && !C<QCheckBox>("选择框2")->isChecked());
        Set("组合框14", "男");
        QVERIFY(!Enabled("组合框21") && Enabled("组合框20"));
        QVERIFY(!C<QCheckBox>("选择框3")->isChecked() && C<QCheckBox>("选择框2")->isChecked());
    }

    // ---- Page 7: generation character -----------------------------------

    void generationRun_data() {
        QTest::addColumn<QString>("generation");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("names");
        // With surname 张: 张伟明 becomes 张德明, 王王明 becomes 德王明 (the first 王 is taken for the surname),
        // and 张 becomes 德.
        QTest::newRow("德") << Q("德") << Q("单选框8") << QStringList{Q("张德明"), Q("德王明"), Q("德")};
        // The three-character radio gives the same names, so this run does not cut names to two
        // characters.
        QTest::newRow("德, three-character radio") << Q("德") << Q("单选框7")
                                                   << QStringList{Q("张德明"), Q("德王明"), Q("德")};
        // An empty generation character removes the first given character, and 张 becomes an empty
        // link text.
        QTest::newRow("empty") << QString() << Q("单选框8") << QStringList{Q("张明"), Q("王明"), QString()};
        QTest::newRow("two characters") << Q("德文") << Q("单选框8")
                                        << QStringList{Q("张德文明"), Q("德文王明"), Q("德文")};
    }
    void generationRun() {
        QFETCH(QString, generation);
        QFETCH(QString, radio);
        QFETCH(QStringList, names);
        Set("组合框24", "张");
        C<QComboBox>("组合框25")->setEditText(generation);
        Set("组合框8", "50");
        Check(ToGbk(radio));
        AnswerList({"张伟明", "王王明", "张"});
        Click("按钮28");
        // The generation run queries with its own surname and fixed birth and sex values.
        QCOMPARE(Targets(), Strings{naming::ListQuery("", {"张", "1960", "01", "01", "00", "男"})});
        WaitShown("超文本浏览框5");
        Strings expected;
        for (const QString& n : names) expected.push_back(ToGbk(n));
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框5")), expected, 10000);
        QCOMPARE(Spoken(), (Strings{"正在开始起名！请稍候！", "取名完毕！"}));
        // The surname, generation character and count are saved under Zubf1, Zubf2 and Zubf3.
        QCOMPARE(ReadSetting("Zubf1"), std::string("张"));
        QCOMPARE(ReadSetting("Zubf2"), ToGbk(generation));
        QCOMPARE(ReadSetting("Zubf3"), std::string("50"));
        // The label ends at the count plus five, as on page 1.
        QCOMPARE(LabelText("标签4"), std::string("55|55"));
        for (std::string_view c : {"组合框24", "组合框25", "组合框8", "单选框8", "单选框7", "按钮28", "超文本浏览框5"})
            QVERIFY2(Enabled(c), qPrintable(Q(c)));
    }

    void generationBatchFailureIsSilent() {
        Set("组合框24", "张");
        Set("组合框25", "德");
        Set("组合框8", "50");
        // An empty reply makes the batch fail. The question is asked and answered No.
        server_->SetHandler([](const RecordedRequest&) { return HttpReply(""); });
        const RetryAnswerer& answers = Answer({QMessageBox::No});
        Click("按钮28");
        QCOMPARE(answers.seen().size(), std::size_t{1});  // asked, answered No
        // No network-failure sentence is spoken before the question on this page.
        QCOMPARE(Spoken(), (Strings{"正在开始起名！请稍候！", "很抱歉·取名遇到小问题·你是否需要重新取名·"}));
        // FinishGenerationRun: inputs, overlay and pane back; the radios stay locked.
        QVERIFY(Enabled("组合框24") && Enabled("按钮28") && Enabled("超文本浏览框5"));
        // Unlike page 1, the two radios stay disabled after a failed generation run.
        QVERIFY(!Enabled("单选框8") && !Enabled("单选框7"));
        QVERIFY(!Visible("图片框15") && !Visible("标签4"));
        QCOMPARE(Caption("按钮28"), std::string("重新取名"));
    }

    // ---- Compound surnames on pages 1, 2, 7 and 4 --------------------------

    // Every rule counts from the end of the whole surname: the two-character
    // mode keeps the surname and one character, the generation and parent
    // characters go after the surname, and a pick scores the compound surname
    // as the surname. A one-character surname behaves as before.
    void compoundSurnames_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("surname");
        // The extra value is unused on page 1.
        QTest::addColumn<QString>("extra");  // page 7: generation character; page 2: father's name
        QTest::addColumn<bool>("two");
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("scored");  // the scoring query of a pick of the first name
        QTest::newRow("page 1, two characters, 欧阳")
            << 1 << Q("欧阳") << QString() << true << QStringList{Q("欧阳娜娜"), Q("欧阳修")}
            << QStringList{Q("欧阳娜"), Q("欧阳修")} << Q("youname1=欧阳&youname2=娜");
        QTest::newRow("page 1, two characters, 司马") << 1 << Q("司马") << QString() << true
                                                       << QStringList{Q("司马光明")} << QStringList{Q("司马光")}
                                                       << Q("youname1=司马&youname2=光");
        QTest::newRow("page 1, three characters, 欧阳")
            << 1 << Q("欧阳") << QString() << false << QStringList{Q("欧阳娜娜")} << QStringList{Q("欧阳娜娜")}
            << Q("youname1=欧阳&youname2=娜娜");
        QTest::newRow("page 1, one-character surname") << 1 << Q("张") << QString() << true
                                                        << QStringList{Q("张伟明")} << QStringList{Q("张伟")}
                                                        << Q("youname1=张&youname2=伟");
        // The generation character goes after 欧阳. In 欧阳阳明 the 阳 that follows the surname is
        // replaced, not the surname's own.
        QTest::newRow("page 7, 欧阳") << 7 << Q("欧阳") << Q("德") << true
                                      << QStringList{Q("欧阳言沐"), Q("欧阳伯昌"), Q("欧阳阳明")}
                                      << QStringList{Q("欧阳德沐"), Q("欧阳德昌"), Q("欧阳德明")}
                                      << Q("youname1=欧阳&youname2=德沐");
        QTest::newRow("page 7, one-character surname") << 7 << Q("张") << Q("德") << true
                                                        << QStringList{Q("张伟明")} << QStringList{Q("张德明")}
                                                        << Q("youname1=张&youname2=德明");
        // With choices {2, 3, 1} and father 建国, 国 replaces 子 after 欧阳: 欧阳国涵, or 欧阳国 cut to two.
        QTest::newRow("page 2, two characters, 欧阳") << 2 << Q("欧阳") << Q("建国") << true
                                                       << QStringList{Q("欧阳子涵")} << QStringList{Q("欧阳国")}
                                                       << Q("youname1=欧阳&youname2=国");
        QTest::newRow("page 2, three characters, 欧阳") << 2 << Q("欧阳") << Q("建国") << false
                                                         << QStringList{Q("欧阳子涵")} << QStringList{Q("欧阳国涵")}
                                                         << Q("youname1=欧阳&youname2=国涵");
    }
    void compoundSurnames() {
        QFETCH(int, page);
        QFETCH(QString, surname);
        QFETCH(QString, extra);
        QFETCH(bool, two);
        QFETCH(QStringList, reply);
        QFETCH(QStringList, listed);
        QFETCH(QString, scored);
        Strings replyNames, expected;
        for (const QString& n : reply) replyNames.push_back(ToGbk(n));
        for (const QString& n : listed) expected.push_back(ToGbk(n));
        // Set before any click, so each of the three pages' runs gets these names.
        AnswerList(replyNames);
        std::string_view pane;
        if (page == 1) {
            FillBabyPage("50", two);
            C<QComboBox>("组合框1")->setEditText(surname);
            Click("按钮2");
            pane = "超文本浏览框1";
        } else if (page == 7) {
            C<QComboBox>("组合框24")->setEditText(surname);
            C<QComboBox>("组合框25")->setEditText(extra);
            Set("组合框8", "50");
            Click("按钮28");
            pane = "超文本浏览框5";
        } else {
            // Fixed again here so that this row does not depend on what init set.
            naming::SetBlendChoiceSource([] { return naming::BlendChoices{2, 3, 1}; });
            C<QComboBox>("组合框19")->setEditText(surname);
            C<QComboBox>("组合框20")->setEditText(extra);
            Set("组合框14", "男");
            Set("组合框23", "50");
            Check(two ? "单选框3" : "单选框4");
            Click("按钮7");
            pane = "超文本浏览框2";
        }
        WaitShown(pane);
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane(pane)), expected, 10000);
        server_->SetHandler([](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", "<b>A</b>")); });
        // The count before the pick, so the wait below ends on the scoring request this pick
        // makes.
        const std::size_t before = server_->Requests().size();
        ClickLink(Pane(pane), 0);
        QVERIFY(WaitUntil([&] { return server_->Requests().size() > before; }));
        // The pick scores the listed name with the whole compound surname as youname1.
        QCOMPARE(server_->Requests().back().target, "/show.asp?" + ToGbk(scored) + "&btnAdd=");
    }

    // ---- The keyboard ---------------------------------------------------

    // Tab reaches the list pane, where the first name is chosen; the arrow
    // keys choose another, Enter picks it as a click would, and a screen
    // reader is told which name is chosen. Tab leaves the pane at once.
    void keyboardPick() {
        FillBabyPage("50", false);
        AnswerList({"张三丰", "张无忌", "张翠山"});
        Click("按钮2");
        WaitShown("超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")).size(), std::size_t{3}, 10000);
        server_->SetHandler([](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", "<b>A</b>")); });
        // The tab is switched away so the test can show that the keyboard does not change it.
        C<QTabWidget>("选择夹1")->setCurrentIndex(1);
        // The window must be active for keyboard focus and Tab to reach the pane.
        W()->activateWindow();
        QWebEngineView* pane = Pane("超文本浏览框1");
        // The pane is the next stop after the run button.
        C("按钮2")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* inPane = QApplication::focusWidget();
        QVERIFY2(inPane && pane->isAncestorOf(inPane), "Tab reaches the list pane");
        // Once in the pane, the first name is chosen, and a screen reader gets it in the pane's
        // accessible name.
        QCOMPARE(AccessibleName("超文本浏览框1"), std::string("宝宝取名结果：张三丰"));

        // Return picks the chosen name: it is copied and scored, just as a click would do.
        QTest::keyClick(inPane, Qt::Key_Return);
        QVERIFY(WaitUntil([&] { return QGuiApplication::clipboard()->text() == Q("张三丰"); }));
        QVERIFY(WaitUntil([&] { return server_->Requests().size() >= 2; }));
        QCOMPARE(server_->Requests().back().target, std::string("/show.asp?youname1=张&youname2=三丰&btnAdd="));

        // Down, Down, Up ends on the second name, 张无忌.
        QTest::keyClick(inPane, Qt::Key_Down);
        QTest::keyClick(inPane, Qt::Key_Down);
        QTest::keyClick(inPane, Qt::Key_Up);
        QCOMPARE(AccessibleName("超文本浏览框1"), std::string("宝宝取名结果：张无忌"));
        // The chosen link is marked with an inline outline, and the first link has lost it.
        QTRY_VERIFY_WITH_TIMEOUT(!RunScript(pane, QStringLiteral("document.links[1].style.outline")).toString().isEmpty(),
                                 5000);
        QVERIFY(RunScript(pane, QStringLiteral("document.links[0].style.outline")).toString().isEmpty());
        // Enter picks as well as Return.
        QTest::keyClick(inPane, Qt::Key_Enter);
        QVERIFY(WaitUntil([&] { return QGuiApplication::clipboard()->text() == Q("张无忌"); }));
        QCOMPARE(Message(), std::string("已复制「张无忌」，评分见「姓名评分」"));
        QCOMPARE(Spoken().back(), std::string("张无忌"));

        // One Tab and the focus is out of the pane, whatever the number of names.
        QTest::keyClick(inPane, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && !pane->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(C<QTabWidget>("选择夹1")->currentIndex(), 1);
        // The page itself stays as written.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/liebiao.html").find("outline"), std::string::npos);
    }

    // ---- The shared list page file --------------------------------------

    void otherPanesKeepTheirDocuments() {
        FillBabyPage("50", false);
        AnswerList({"张伟明"});
        Click("按钮2");
        WaitShown("超文本浏览框1");
        // Page 7 is run after page 1, and both write the same list file.
        Set("组合框24", "李");
        Set("组合框25", "德");
        Set("组合框8", "50");
        AnswerList({"李小龙"});
        Click("按钮28");
        WaitShown("超文本浏览框5");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框5")), Strings{"李德龙"}, 10000);
        // Pane 1 keeps the document it loaded, though the file now holds page 7's names.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), Strings{"张伟明"}, 10000);
        // The file holds the last run's list.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/liebiao.html"), naming::ListPage(naming::NameLink("李德龙")));
    }

    // A bar moved on by a run is drawn with the rest of the window, the next
    // time the window handles its events, never at once: in a window with
    // web panes each drawing is a frame of the whole window.
    void barDrawnWithTheWindow() {
        auto* bar = C<QProgressBar>("进度条1");
        window_->SelectPage(1);
        bar->setRange(0, 100);
        naming::SetBarPosition(bar, 0);
        // Lets any pending drawing finish before paints are counted.
        QTest::qWait(50);
        PaintCounter paints(bar);
        // A hundred moves with no events handled cause no paint. The value is still up to date at
        // once.
        for (int i = 1; i <= 100; ++i) naming::SetBarPosition(bar, i);
        QCOMPARE(paints.count, 0);
        QCOMPARE(bar->value(), 100);
        QTRY_VERIFY(paints.count > 0);
        // A position past the maximum is clamped to 100.
        naming::SetBarPosition(bar, 500);  // held within the range
        QCOMPARE(bar->value(), 100);
    }

    // At the points a run passes for every name the window handles its
    // events once a frame's time has passed, not each time.
    void pumpsOnceAFrame() {
        int handled = 0;
        // A full pump first, so the next PumpWhenDue starts a fresh interval.
        naming::Pump();
        QElapsedTimer clock;
        clock.start();
        // A queued call that only runs when events are handled.
        QTimer::singleShot(0, this, [&] { ++handled; });
        naming::PumpWhenDue();
        // Checked only when clearly less than one interval has passed, allowing a 2 ms margin for
        // slow machines.
        if (clock.elapsed() + 2 < naming::kPumpIntervalMs) QCOMPARE(handled, 0);
        QTest::qSleep(naming::kPumpIntervalMs + 5);
        naming::PumpWhenDue();
        // Once an interval has passed, one PumpWhenDue handles the queued call.
        QCOMPARE(handled, 1);
    }

    void noSecondListRunDuringARun() {
        FillBabyPage("200", false);
        Set("组合框24", "李");
        AnswerList({"张伟明"});
        // A click on page 7 while page 1 is pumping events between its batches.
        int clicks = 0;
        QTimer clicker;
        // On the first pump while the caption reads 正在取名, page 7's button is clicked once.
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (Caption("按钮2") == "正在取名" && clicks == 0) {
                ++clicks;
                Click("按钮28");
            }
        });
        clicker.start(0);
        Click("按钮2");
        clicker.stop();
        QCOMPARE(clicks, 1);
        // Three requests, all of page 1's query: the click on page 7 sent none.
        QCOMPARE(Targets(), Strings(3, BabyQuery()));
        WaitShown("超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框1")), Strings{"张伟明"}, 10000);
        // Page 7 never ran. Its pane is empty and its caption unchanged.
        QVERIFY(LinkTexts(Pane("超文本浏览框5")).empty());
        QCOMPARE(Caption("按钮28"), std::string("开始起名"));
    }

    // ---- Page 5: company naming -----------------------------------------

    void companyRun_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("target");
        // The radio decides the words parameter of the company query: 2 or 3.
        QTest::newRow("two characters") << Q("单选框5") << "/gongsiqiming/?words=2";
        QTest::newRow("three characters") << Q("单选框6") << "/gongsiqiming/?words=3";
    }
    void companyRun() {
        QFETCH(QString, radio);
        QFETCH(QString, target);
        Check(ToGbk(radio));
        const Strings names = {"宏达", "伟业", "华兴", "鼎盛", "恒通"};
        const std::string body = CompanyReplyBody(names);  // 10 pieces
        server_->SetHandler([body](const RecordedRequest&) { return HttpReply(body); });
        Click("按钮6");
        // The button is off before the worker runs: a second click starts nothing.
        QVERIFY(!Enabled("按钮6"));
        Click("按钮6");
        QVERIFY(WaitUntil([&] { return Enabled("按钮6"); }));
        // One click makes six fetches of the same names.
        QCOMPARE(Targets(), Strings(6, ToGbk(target)));
        QCOMPARE(Spoken(), (Strings{"正在开始取名！请稍候！", "取名完毕！"}));
        QCOMPARE(Caption("按钮6"), std::string("重新取名"));
        auto* bar = C<QProgressBar>("进度条4");
        // The bar ends full at 306.
        QCOMPARE(bar->maximum(), 306);
        QCOMPARE(bar->value(), 306);
        WaitShown("超文本浏览框4");
        // Six fetches of the same names: each listed once.
        Strings expected;
        // Each company name is listed with 有限公司 appended.
        for (const std::string& n : names) expected.push_back(n + "有限公司");
        QTRY_COMPARE_WITH_TIMEOUT(LinkTexts(Pane("超文本浏览框4")), expected, 10000);

        // A company name is scored without "有限公司".
        server_->SetHandler([](const RecordedRequest&) { return HttpReply(ScoringReplyBody("x", "<b>A</b>")); });
        ClickLink(Pane("超文本浏览框4"), 0);
        QVERIFY(WaitUntil([&] { return server_->Requests().size() >= 7; }));
        // The seventh request scores 宏达, its first character as surname and the rest as given
        // name.
        QCOMPARE(server_->Requests()[6].target, std::string("/show.asp?youname1=宏&youname2=达&btnAdd="));
        // The clipboard gets the full listed text, suffix included.
        QCOMPARE(QGuiApplication::clipboard()->text(), Q("宏达有限公司"));
    }

    void companyEndings_data() {
        // The mode column decides whether a mode radio is checked before the run.
        QTest::addColumn<bool>("mode");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("spoken");
        // No mode: nothing is fetched, and the prompt to choose one is spoken between the start
        // and end sentences.
        QTest::newRow("no mode") << false << 0
                                 << QStringList{Q("正在开始取名！请稍候！"), Q("请选择您要取名模式·"), Q("取名完毕！")};
        QTest::newRow("failed fetch") << true << 1
                                      << QStringList{Q("正在开始取名！请稍候！"), Q("失败·请检查是否网络是否连接·"),
                                                     Q("取名完毕！")};
    }
    void companyEndings() {
        QFETCH(bool, mode);
        QFETCH(int, requests);
        QFETCH(QStringList, spoken);
        if (mode) Check("单选框6");
        server_->SetHandler([](const RecordedRequest&) { return HttpReply("<html>down</html>"); });
        // A page with an old name is written and shown first, to show that the run overwrites it.
        naming::WritePage(RunDirectory() + "/temp/gongsiquming.htm", naming::ListPage(naming::NameLink("旧名")));
        Pane("超文本浏览框4")->reload();
        WaitShown("超文本浏览框4");
        Click("按钮6");
        QVERIFY(WaitUntil([&] { return Enabled("按钮6"); }));
        QCOMPARE(static_cast<int>(server_->Requests().size()), requests);
        Strings expected;
        for (const QString& s : spoken) expected.push_back(ToGbk(s));
        QCOMPARE(Spoken(), expected);
        // The page is still written, empty, and shown.
        QCOMPARE(ReadFile(RunDirectory() + "/temp/gongsiquming.htm"), naming::ListPage(""));
        QVERIFY(WaitUntil([&] { return ShowsOwnPage(Pane("超文本浏览框4")) && LinkTexts(Pane("超文本浏览框4")).empty(); }));
        // The bar still ends at 306.
        QCOMPARE(C<QProgressBar>("进度条4")->value(), 306);
    }

};

int main(int argc, char** argv) {
    // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
    // application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestNamingPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestNamingPages.moc"
