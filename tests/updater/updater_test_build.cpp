// The updater program built for tests that run it as a process: the program
// as it ships, except that its boxes are answered at once (the first of OK
// and Yes) with their title and text written to stderr, so that no one has
// to click them.
#include <QApplication>
#include <cstdio>

#include "decoration/decoration.h"
#include "settings/config.h"
#include "updater/updater_window.h"
#include "web/codecs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zu::InstallChineseQtTexts();
    zu::LoadSkinLibraries();
    zu::SetConfig(zu::ReadServiceConfig());
    zu::UpdaterHooks hooks;
    hooks.box = [](QMessageBox::Icon, const std::string& title, const std::string& text,
                   QMessageBox::StandardButtons buttons) {
        std::fprintf(stderr, "%s: %s\n", zu::GbkToUtf8(title).c_str(), zu::GbkToUtf8(text).c_str());
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
    };
    zu::UpdaterWindow window(zu::UpdaterSetup::ForThisProcess(), hooks);
    window.show();
    return app.exec();
}
