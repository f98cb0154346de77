// The picture of the score as a parent sees it: the service's analysis cut
// and rebranded by the client, written as the client writes the GBK analysis
// page, and shown in a real scoring pane.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <filesystem>
#include <random>

#include "naming/name_rules.h"
#include "naming/page_texts.h"
#include "naming/pane.h"
#include "naming/reply_reading.h"
#include "naming/scoring_texts.h"
#include "service/endpoints.h"
#include "service/run_memory.h"
#include "settings/paths.h"
#include "web/codecs.h"

using namespace zu;

class TestAnalysisPicture : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QWidget window_;
    QWebEngineView* pane_ = nullptr;
    service::RunMemory memory_;

    // The analysis page of a name, as the window writes it after a pick.
    void ShowAnalysisOf(const std::string& surname, const std::string& given) {
        const auto reply = service::ScoringEndpoint(
            service::ParseQuery("/show.asp?youname1=" + surname + "&youname2=" + given + "&btnAdd="),
            "http://127.0.0.1:1", memory_);
        const std::string analysis =
            naming::AnalysisFromReply(reply.body, {"http://127.0.0.1:1", "http://127.0.0.1:1", "zu.test"});
        QVERIFY(!analysis.empty());
        QVERIFY(naming::WritePage(naming::PagePath(RunDirectory(), naming::kAnalysisPageFile),
                                  naming::AnalysisPage(analysis)));
        QSignalSpy loaded(pane_, &QWebEngineView::loadFinished);
        naming::ShowPage(pane_, naming::kAnalysisPageFile);
        pane_->reload();
        QVERIFY(loaded.wait(30000));
    }

    // What the pane drew of the picture.
    QJsonObject Picture() {
        QVariant result;
        bool done = false;
        pane_->page()->runJavaScript(QStringLiteral(R"(JSON.stringify((() => {
            const svgs = document.querySelectorAll('svg');
            if (svgs.length !== 1) return {count: svgs.length};
            const box = svgs[0].getBoundingClientRect();
            const bars = Array.from(svgs[0].querySelectorAll('rect')).filter(r => r.getBoundingClientRect().width > 0);
            return {count: 1, width: box.width, height: box.height, bars: bars.length,
                    text: Array.from(svgs[0].querySelectorAll('text')).map(t => t.textContent).join('|')};
        })()))"),
                                     [&](const QVariant& v) {
                                         result = v;
                                         done = true;
                                     });
        QTest::qWaitFor([&] { return done; }, 10000);
        return QJsonDocument::fromJson(result.toString().toUtf8()).object();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        SetRunDirectory(dir_.path().toStdString());
        std::filesystem::create_directories(dir_.path().toStdString() + "/temp");
        pane_ = new QWebEngineView(&window_);
        pane_->setObjectName(ToQString("超文本浏览框3"));
        pane_->resize(880, 600);
        QVERIFY(naming::InstallResultPage(&window_, "超文本浏览框3", naming::kAnalysisPageFile, naming::PickForm::Browser));
        window_.resize(900, 620);
        window_.show();
    }

    // A name picked from a list: the bars of the score's parts and the chart's
    // elements, with their labels, read back from the GBK page.
    void pickedNameShowsPartsAndElements() {
        std::mt19937_64 rng(3);
        const auto list = service::ListEndpoint(
            service::ParseQuery("/mzdq/ajax_result.asp?keyword=张&n=2024&y=03&r=15&s=14&xb=女&searchType=report"), rng,
            memory_);
        std::string first;
        naming::ReadReply(list.body, naming::ThreeCharacterRules(), [&](const std::string& n) {
            if (first.empty()) first = n;
        });
        QCOMPARE(first.size(), std::size_t{6});
        ShowAnalysisOf(first.substr(0, 2), first.substr(2));
        const QJsonObject picture = Picture();
        QCOMPARE(picture.value("count").toInt(), 1);
        QCOMPARE(picture.value("width").toDouble(), 420.0);
        QVERIFY(picture.value("height").toDouble() > 200);
        QVERIFY(picture.value("bars").toInt() >= 10);  // five parts and at least a few elements
        const QString text = picture.value("text").toString();
        for (const char* label : {"评分构成", "五格", "喜用", "音律", "字义", "出处", "八字五行", "木", "水"})
            QVERIFY2(text.contains(ToQString(label)), qPrintable(text));
    }

    // A typed name has no chart: the picture is the parts alone.
    void typedNameShowsPartsOnly() {
        ShowAnalysisOf("王", "小明");
        const QJsonObject picture = Picture();
        QCOMPARE(picture.value("count").toInt(), 1);
        QVERIFY(picture.value("height").toDouble() < 200);
        const QString text = picture.value("text").toString();
        QVERIFY2(text.contains(ToQString("评分构成")) && !text.contains(ToQString("八字五行")), qPrintable(text));
    }
};

int main(int argc, char** argv) {
    naming::UseChinesePageLanguage();
    QApplication app(argc, argv);
    TestAnalysisPicture test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAnalysisPicture.moc"
