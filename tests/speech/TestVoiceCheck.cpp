// The voice support check and the registry view of the voices that it reads.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "ScopedConfigHome.h"
#include "app/controls.h"
#include "settings/registry.h"
#include "speech/espeak_engine.h"
#include "speech/voice_check.h"

namespace {

// Shorthands for the two registry roots the voice check reads and writes.
constexpr auto LM = zu::RegistryRoot::LocalMachine;
constexpr auto CU = zu::RegistryRoot::CurrentUser;

// Ends in a backslash so token names can be appended. Dropping it with substr gives the key whose
// subkeys are listed.
const std::string kTokens = "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";

// A widget with a label and a button under the object names of the program's corner controls. The
// voice check is handed only this parent, and the test reads back the label's caption and text
// colour.
class Corner : public QWidget {
public:
    Corner() {
        auto* layout = new QVBoxLayout(this);
        link = new QLabel(this);
        link->setObjectName(zu::ToQString("超级链接框20"));
        layout->addWidget(link);
        auto* icon = new QPushButton(this);
        icon->setObjectName(zu::ToQString("按钮26"));
        layout->addWidget(icon);
    }
    QLabel* link;
    // Converted back to GBK to compare with the test's GBK literals.
    std::string caption() const { return zu::ToGbk(link->text()); }
    // The text colour the check sets: green when voices are available, red when not.
    QColor colour() const { return link->palette().color(QPalette::WindowText); }
};

// eSpeak NG started with this voice; `mandarin`: the prompts come out as Mandarin.
zu::EspeakStatus Started(std::string identifier, std::string name, std::string language, bool mandarin = true) {
    zu::EspeakVoice voice{std::move(identifier), std::move(name), std::move(language)};
    // A status that started with a single voice and chose it. Reading pinyin is true only for
    // language "cmn-latn-pinyin". Speaking Mandarin comes from the argument, so a case can have a
    // Mandarin voice that does not speak the prompts as Mandarin.
    return {true, {voice}, voice, voice.language == "cmn-latn-pinyin", mandarin};
}

}  // namespace

class TestVoiceCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<zu::test::ScopedConfigHome> home;

private slots:
    // A fresh config home before each test function and its removal after keep registry writes of
    // one test from reaching the next.
    void init() { home = std::make_unique<zu::test::ScopedConfigHome>(); }
    void cleanup() { home.reset(); }

    // Each row is a REGEDIT4 file loaded into the test registry, and whether voices must then
    // count as available.
    void availability_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("available");
        const QString head = "REGEDIT4\n\n";
        QTest::newRow("nothing") << QString() << false;
        // The Mei-Ling token counts only when its "407" value is exactly "804". One trailing
        // space, as in the next row, makes it fail.
        QTest::newRow("Mei-Ling 804") << head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\"
                                                "ScanSoftMei-Ling_Full_22kHz]\n\"407\"=\"804\"\n"
                                      << true;
        QTest::newRow("Mei-Ling other text") << head +
                                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\"
                                                    "ScanSoftMei-Ling_Full_22kHz]\n\"407\"=\"804 \"\n"
                                             << false;
        // A token with a non-empty CLSID counts even for a voice that is not Chinese. An empty
        // CLSID does not.
        QTest::newRow("Lili") << head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\"
                                        "MS-Lili-2052-20-DSK]\n\"CLSID\"=\"{x}\"\n"
                              << true;
        QTest::newRow("Anna, no Chinese voice") << head +
                                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\"
                                                       "Tokens\\MS-Anna-1033-20-DSK]\n\"CLSID\"=\"{x}\"\n"
                                                << true;
        QTest::newRow("empty CLSID") << head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\"
                                               "MS-Lili-2052-20-DSK]\n\"CLSID\"=\"\"\n"
                                     << false;
        // A DefaultTokenId counts only as a string value under HKEY_CURRENT_USER. A dword, or the
        // same value under HKEY_LOCAL_MACHINE, does not.
        QTest::newRow("default token") << head + "[HKEY_CURRENT_USER\\Software\\Microsoft\\Speech\\Voices]\n"
                                                 "\"DefaultTokenId\"=\"t\"\n"
                                       << true;
        QTest::newRow("default token as number") << head +
                                                        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Speech\\Voices]\n"
                                                        "\"DefaultTokenId\"=dword:00000001\n"
                                                 << false;
        QTest::newRow("default token under the wrong root")
            << head + "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Speech\\Voices]\n\"DefaultTokenId\"=\"t\"\n"
            << false;
    }
    void availability() {
        QFETCH(QString, file);
        QFETCH(bool, available);
        // The "nothing" row writes no file, so the registry stays as the fresh config home leaves
        // it.
        if (!file.isEmpty()) home->WriteRegistryFile(file.toStdString());
        QCOMPARE(zu::VoicesAvailable(), available);

        Corner corner;
        // The check writes its caption and colour into the corner according to the same
        // availability.
        zu::CheckVoiceSupport(&corner);
        QCOMPARE(corner.caption(), std::string(available ? "您的语音支持库已安装！" : "您的语音支持库未安装！"));
        QCOMPARE(corner.colour(), available ? QColor(0, 255, 0) : QColor(255, 0, 0));
    }

    // While the MSSam key still has a CLSID subkey, only the key's own text is cleared. Once the
    // subkey is deleted, a second call removes the key itself, leaving no tokens at all.
    void mssamValueElseKeyIsRemoved() {
        zu::RegistryWriteText(LM, kTokens + "MSSam\\CLSID", "{sam}");
        zu::RegistryWriteText(LM, kTokens + "MSSam", "value named like the voice");
        zu::RemoveMSSamVoiceEntry();
        QCOMPARE(zu::RegistryReadText(LM, kTokens + "MSSam"), std::string());
        QCOMPARE(zu::RegistryReadText(LM, kTokens + "MSSam\\CLSID"), std::string("{sam}"));
        zu::RegistryDelete(LM, kTokens + "MSSam\\CLSID");
        zu::RemoveMSSamVoiceEntry();
        QVERIFY(zu::RegistrySubkeys(LM, kTokens.substr(0, kTokens.size() - 1)).empty());
    }

    // The token is named "ZuEspeakNG-" plus the identifier with "/" as "-", e.g.
    // "sit/cmn-Latn-pinyin" becomes "ZuEspeakNG-sit-cmn-Latn-pinyin". Its text is the voice name,
    // with Identifier and Language values. DefaultTokenId points to it by its full
    // HKEY_LOCAL_MACHINE path.
    void registryFollowsEspeak() {
        zu::SyncVoiceRegistry(Started("sit/cmn-Latn-pinyin", "Chinese (Mandarin, latin as Pinyin)", "cmn-latn-pinyin"));
        const std::string token = kTokens + "ZuEspeakNG-sit-cmn-Latn-pinyin\\";
        QCOMPARE(zu::RegistryReadText(CU, zu::kDefaultTokenIdPath),
                 "HKEY_LOCAL_MACHINE\\" + token.substr(0, token.size() - 1));
        QCOMPARE(zu::RegistryReadText(LM, token), std::string("Chinese (Mandarin, latin as Pinyin)"));
        QCOMPARE(zu::RegistryReadText(LM, token + "Identifier"), std::string("sit/cmn-Latn-pinyin"));
        QCOMPARE(zu::RegistryReadText(LM, token + "Language"), std::string("cmn-latn-pinyin"));
        QVERIFY(zu::VoicesAvailable());

        // Another voice that speaks Mandarin replaces the first token.
        zu::SyncVoiceRegistry(Started("sit/cmn", "Chinese (Mandarin)", "cmn"));
        // Only the new token remains; the earlier one is gone.
        QCOMPARE(zu::RegistrySubkeys(LM, kTokens.substr(0, kTokens.size() - 1)),
                 std::vector<std::string>{"ZuEspeakNG-sit-cmn"});

        // A voice that reads the prompts in another language (Chinese
        // characters as English letter names) is no voice for them.
        zu::SyncVoiceRegistry(Started("sit/cmn", "Chinese (Mandarin, latin as English)", "cmn", false));
        // A voice that does not speak the prompts as Mandarin leaves neither a default nor a
        // token, and voices no longer count as available.
        QCOMPARE(zu::RegistryReadText(CU, zu::kDefaultTokenIdPath), std::string());
        QVERIFY(zu::RegistrySubkeys(LM, kTokens.substr(0, kTokens.size() - 1)).empty());
        QVERIFY(!zu::VoicesAvailable());
        zu::SyncVoiceRegistry(Started("gmw/en", "English (Great Britain)", "en"));

        // eSpeak NG cannot start: what was written before goes, and the check says so.
        zu::RegistryWriteText(LM, kTokens + "MS-Other\\CLSID", "{other}");
        // A default status, one that never started, removes the program's token and default but
        // keeps the other token. A token named MS-Other alone does not make voices available.
        zu::SyncVoiceRegistry(zu::EspeakStatus{});
        QCOMPARE(zu::RegistryReadText(CU, zu::kDefaultTokenIdPath), std::string());
        QCOMPARE(zu::RegistrySubkeys(LM, kTokens.substr(0, kTokens.size() - 1)),
                 std::vector<std::string>{"MS-Other"});
        QVERIFY(!zu::VoicesAvailable());
    }

    void foreignDefaultTokenIsKept() {
        zu::RegistryWriteText(CU, zu::kDefaultTokenIdPath, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Voice");
        // Started, but with no voices and none chosen. A DefaultTokenId that names no token of the
        // program must survive this sync.
        zu::SyncVoiceRegistry(zu::EspeakStatus{true, {}, std::nullopt});
        QCOMPARE(zu::RegistryReadText(CU, zu::kDefaultTokenIdPath),
                 std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Voice"));
    }

    void thisMachineReportsItsEspeakVoice() {
        // Called without a status, so the registry is synced from this machine's real eSpeak NG.
        zu::SyncVoiceRegistry();
        Corner corner;
        zu::CheckVoiceSupport(&corner);
        const auto& status = zu::EspeakNgStatus();
        QVERIFY2(status.started && status.chosen, "eSpeak NG with espeak-ng-data is a dependency of the project");
        // The voice in use is the pinyin voice, and the prompts come out as Mandarin.
        QCOMPARE(status.chosen->language, std::string("cmn-latn-pinyin"));
        QVERIFY(status.readsPinyin && status.speaksMandarin);
        QVERIFY(zu::VoicesAvailable());
        QCOMPARE(corner.caption(), std::string("您的语音支持库已安装！"));
    }

    // The registry starts empty, so the first check reports not installed. Writing DefaultTokenId
    // alone changes nothing until the link reruns the check. A right click does not rerun it; a
    // left-button press does, without waiting for a release.
    void pressOnTheLinkChecksAgain() {
        Corner corner;
        corner.show();
        zu::CheckVoiceSupport(&corner);
        zu::InstallVoiceCheckLink(&corner);
        QCOMPARE(corner.caption(), std::string("您的语音支持库未安装！"));
        zu::RegistryWriteText(CU, zu::kDefaultTokenIdPath, "t");
        QTest::mouseClick(corner.link, Qt::RightButton);
        QCOMPARE(corner.caption(), std::string("您的语音支持库未安装！"));
        QTest::mousePress(corner.link, Qt::LeftButton);
        QCOMPARE(corner.caption(), std::string("您的语音支持库已安装！"));
        QCOMPARE(corner.colour(), QColor(0, 255, 0));
    }
};

// Creates the application and runs each private slot in turn, with init before and cleanup after
// every one.
QTEST_MAIN(TestVoiceCheck)
#include "TestVoiceCheck.moc"
