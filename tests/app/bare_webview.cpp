// The yardstick of the start-up comparison: a bare window that holds one web
// view loading one local page, and nothing else. It prints "shown" once the
// page has loaded, and keeps running until it is ended.
//   zu_bare_webview PAGE
#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    // What every Qt WebEngine program needs, as the program does it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(930, 592);
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool) {
        std::puts("shown");
        std::fflush(stdout);
    });
    view.setUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argc > 1 ? argv[1] : "")));
    view.show();
    return app.exec();
}
