// Runs the real program (the whole start-up sequence) and, once the window's
// first activation is over, does one thing that a test or a measurement
// needs from outside the process:
//   shell_probe shown          print "shown" and keep running
//   shell_probe panes          print "shown", then "panes" once every pane
//                              holds its blank page, and keep running
//   shell_probe close          print "shown", then close the window
//   shell_probe dump           print every named input's state, then quit
//   shell_probe grab FILE [P]  save a picture of the window (showing page P), then quit
//   shell_probe names FILE     name a baby on page 1 (张, a girl born 2024-03-15
//                              at 14), pick the first name, save a picture
//                              of page 1 and one of page 4 (FILE with "-score"
//                              before its extension), then quit
//   shell_probe readback       write a list page of a few names, show it in
//                              pane 1 and print the link texts the pane reads
//                              ("link=张伟", UTF-8), then quit
//   shell_probe run            print the file each pane shows ("超文本浏览框1=PATH"),
//                              name a baby on page 1 (张, 50 names), print
//                              "listed=PATH" (the list page file), then quit
//   shell_probe keyboard       name a baby on page 1 (张, count 50), then from
//                              the run button press Tab, Down and Enter as
//                              keys; print "pane-focus=1" when Tab reached the
//                              list pane, "copied=" the clipboard's text,
//                              "message=" the message line and "same-window=1"
//                              when the window is still the native window it
//                              was first made as, then quit
// ZU_PROBE_RUN_DIR, when set, is used as the run directory.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/controls.h"
#include "app/main_window.h"
#include "naming/page_texts.h"
#include "naming/pane.h"
#include "app/startup.h"
#include "settings/paths.h"
#include "web/codecs.h"

namespace {

void Say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Dump(zu::MainWindow& window) {
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        Say(box->objectName() + u'=' + box->currentText());
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isCheckable()) Say(button->objectName() + u'=' + (button->isChecked() ? u'1' : u'0'));
    }
}

void Grab(zu::MainWindow& window, const QString& file) { window.grab().save(file); }

// Fills page 1 as a parent would and starts a run; the pictures are taken once
// the pane has painted the names, and after the first name is scored.
void NameABaby(zu::MainWindow& window, const QString& file) {
    window.SelectPage(1);
    const std::pair<const char*, const char*> entries[] = {{"组合框1", "张"},  {"组合框2", "2024"}, {"组合框3", "03"},
                                                           {"组合框4", "15"},  {"组合框5", "14"},   {"组合框6", "女"},
                                                           {"组合框22", "100"}};
    for (const auto& [box, text] : entries) zu::Control<QComboBox>(&window, box)->setCurrentText(zu::ToQString(text));
    zu::Control<QAbstractButton>(&window, "单选框2")->click();
    zu::Control<QAbstractButton>(&window, "按钮2")->click();
    QTimer::singleShot(2000, &window, [&window, file] {
        Grab(window, file);
        const QFileInfo info(file);
        const QString scored = info.path() + u'/' + info.completeBaseName() + QStringLiteral("-score.") + info.suffix();
        zu::Control<QComboBox>(&window, "组合框7")->setEditText(zu::ToQString("张雨桐"));
        window.SelectPage(4);
        zu::Control<QAbstractButton>(&window, "按钮3")->click();
        QTimer::singleShot(2000, &window, [&window, scored] {
            Grab(window, scored);
            Say(QStringLiteral("grabbed"));
            QCoreApplication::exit(0);
        });
    });
}

void PrintPanes(zu::MainWindow& window) {
    for (QWebEngineView* pane : window.findChildren<QWebEngineView*>())
        Say(pane->objectName() + u'=' + pane->url().toLocalFile());
}

// A naming run on page 1; the click returns once the run has ended.
void RunOnce(zu::MainWindow& window) {
    PrintPanes(window);
    window.SelectPage(1);
    zu::Control<QComboBox>(&window, "组合框1")->setCurrentText(zu::ToQString("张"));
    zu::Control<QComboBox>(&window, "组合框22")->setCurrentText(QStringLiteral("50"));
    zu::Control<QAbstractButton>(&window, "按钮2")->click();
    Say(QStringLiteral("listed=") + zu::Control<QWebEngineView>(&window, "超文本浏览框1")->url().toLocalFile());
    QCoreApplication::exit(0);
}

void Key(int key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A parent who uses the keyboard: from the run button into the list of names,
// to the second name, and a pick.
// The main window's native window when the event loop started.
WId g_firstWindow = 0;

void PickWithKeys(zu::MainWindow& window) {
    window.SelectPage(1);
    zu::Control<QComboBox>(&window, "组合框1")->setCurrentText(zu::ToQString("张"));
    zu::Control<QComboBox>(&window, "组合框22")->setCurrentText(QStringLiteral("50"));
    zu::Control<QAbstractButton>(&window, "按钮2")->click();
    auto* pane = zu::Control<QWebEngineView>(&window, "超文本浏览框1");
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, pane, poll] {
        auto* page = zu::naming::PageOf(pane);
        if (!page || page->Loading() || page->Names().empty()) return;
        poll->stop();
        window.activateWindow();
        zu::Control<QWidget>(&window, "按钮2")->setFocus();
        Key(Qt::Key_Tab);
        const bool inPane = QApplication::focusWidget() && pane->isAncestorOf(QApplication::focusWidget());
        Say(QStringLiteral("pane-focus=") + (inPane ? u'1' : u'0'));
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        QTimer::singleShot(1000, &window, [&window] {
            Say(QStringLiteral("copied=") + QGuiApplication::clipboard()->text());
            auto* line = window.findChild<QLabel*>(QStringLiteral("messageLine"));
            Say(QStringLiteral("message=") + (line && line->isVisible() ? line->text() : QString()));
            Say(QStringLiteral("same-window=") + (window.winId() == g_firstWindow ? u'1' : u'0'));
            QCoreApplication::exit(0);
        });
    });
    poll->start(100);
}

// Tells when every pane has finished loading its own page (the blank page
// that the first activation gave it).
void WaitForPanes(zu::MainWindow& window) {
    auto panes = window.findChildren<QWebEngineView*>();
    auto* waiting = new QSet<QWebEngineView*>(panes.begin(), panes.end());
    for (QWebEngineView* pane : panes) {
        QObject::connect(pane, &QWebEngineView::loadFinished, &window, [pane, waiting](bool) {
            auto* page = zu::naming::PageOf(pane);
            if (!page || pane->url() != page->OwnAddress() || !waiting->remove(pane)) return;
            if (waiting->isEmpty()) Say(QStringLiteral("panes"));
        });
    }
}

// What the pane makes of a charset-less GBK list page, whatever the
// desktop's language.
void ReadBack(zu::MainWindow& window) {
    std::string links;
    for (const char* name : {"张伟", "李娜", "王芳"}) links += zu::naming::NameLink(name);
    zu::naming::WritePage(zu::naming::PagePath(zu::PageDirectory(), zu::naming::kListPageFile),
                          zu::naming::ListPage(links));
    auto* pane = zu::Control<QWebEngineView>(&window, "超文本浏览框1");
    QObject::connect(pane, &QWebEngineView::loadFinished, &window, [pane](bool) {
        pane->page()->runJavaScript(QStringLiteral("Array.from(document.links).map(a => a.textContent)"),
                                    [](const QVariant& texts) {
                                        for (const QVariant& t : texts.toList()) Say(QStringLiteral("link=") + t.toString());
                                        QCoreApplication::exit(0);
                                    });
    });
    zu::naming::ShowPage(pane, zu::naming::kListPageFile);
    pane->reload();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "shown";
    const std::string file = argc > 2 ? argv[2] : "";
    const int page = argc > 3 ? std::atoi(argv[3]) : 0;
    // Tests keep the page files and the updater file out of the build folder.
    if (const char* runDirectory = std::getenv("ZU_PROBE_RUN_DIR")) zu::SetRunDirectory(runDirectory);
    // Qt's own arguments are not ours; hand Qt only the program name.
    int qtArgc = 1;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<zu::MainWindow*>(w)) g_firstWindow = w->winId();
    });
    return zu::RunProgram(qtArgc, argv, [mode, file, page](zu::MainWindow& window) {
        if (mode == "dump") {
            Dump(window);
            QCoreApplication::exit(0);
        } else if (mode == "run") {
            RunOnce(window);
        } else if (mode == "readback") {
            ReadBack(window);
        } else if (mode == "keyboard") {
            PickWithKeys(window);
        } else if (mode == "names") {
            NameABaby(window, QString::fromLocal8Bit(file.c_str()));
        } else if (mode == "grab") {
            window.SelectPage(page);
            // Give the panes a moment to paint their pages.
            QTimer::singleShot(1500, &window, [&window, file] {
                window.grab().save(QString::fromLocal8Bit(file.c_str()));
                Say(QStringLiteral("grabbed"));
                QCoreApplication::exit(0);
            });
        } else {
            Say(QStringLiteral("shown"));
            if (mode == "panes") WaitForPanes(window);
            if (mode == "close") {
                QTimer::singleShot(0, &window, [&window] {
                    window.close();
                    Say(QStringLiteral("close returned"));  // never reached
                });
            }
        }
    });
}
