/*
 * Keeps the registry's voice tokens in line with the eSpeak NG status and shows the result in the
 * window's voice status corner. SyncVoiceRegistry writes or removes the tokens carrying our prefix
 * and the user's DefaultTokenId. VoicesAvailable then reads the registry back, and
 * CheckVoiceSupport paints the link and status image from its answer. LinkPressWatcher reruns that
 * check whenever the link is clicked.
 */
#include "speech/voice_check.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <optional>

#include "app/controls.h"
#include "decoration/decoration.h"
#include "settings/registry.h"
#include "speech/espeak_engine.h"
#include "web/text.h"

namespace zu {
namespace {

constexpr auto LM = RegistryRoot::LocalMachine;
constexpr auto CU = RegistryRoot::CurrentUser;

std::string TokensKey() { return std::string(kVoiceTokensKey); }

// The key name is the prefix plus the identifier, with '/' written as '-'.
std::string TokenName(const EspeakVoice& voice) {
    std::string id = voice.identifier;
    std::replace(id.begin(), id.end(), '/', '-');
    return std::string(kEspeakTokenPrefix) + Utf8ToGbk(id);
}

std::string TokenIdOf(std::string_view tokenName) {
    return "HKEY_LOCAL_MACHINE\\" + TokensKey() + "\\" + std::string(tokenName);
}

bool IsOurToken(std::string_view keyName) {
    // A key counts as ours when the prefix is found, case folded, at position 1.
    return text::Find(keyName, kEspeakTokenPrefix, 1, text::Case::Fold) == 1;
}

void RemoveOurTokensExcept(std::string_view keep) {
    for (const auto& name : RegistrySubkeys(LM, TokensKey())) {
        // Names are compared in lower case, so a kept token spelled in another case is not
        // deleted.
        if (!IsOurToken(name) || text::ToLowerAscii(name) == text::ToLowerAscii(keep)) continue;
        RegistryDelete(LM, TokensKey() + "\\" + name);
    }
}

bool DefaultTokenIsOurs() {
    const auto current = RegistryReadText(CU, kDefaultTokenIdPath);
    // The stored DefaultTokenId is ours when it begins with the full path up to our prefix, so a
    // default naming another vendor's token is left alone.
    return text::Find(current, TokenIdOf(kEspeakTokenPrefix), 1, text::Case::Fold) == 1;
}

class LinkPressWatcher : public QObject {
public:
    // Parented to the link, so the watcher is deleted together with it.
    LinkPressWatcher(QWidget* window, QObject* link) : QObject(link), window_(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            CheckVoiceSupport(window_);
        // Returning false lets the press still reach the link itself.
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void RemoveMSSamVoiceEntry() { RegistryDelete(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam"); }

bool VoicesAvailable() {
    return RegistryReadText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\tokens\\ScanSoftMei-Ling_Full_22kHz\\407") ==
               "804" ||
           !RegistryReadText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MS-Lili-2052-20-DSK\\CLSID").empty() ||
           !RegistryReadText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\tokens\\MS-Anna-1033-20-DSK\\CLSID").empty() ||
           !RegistryReadText(CU, kDefaultTokenIdPath).empty();
}

void CheckVoiceSupport(QWidget* window) {
    const bool available = VoicesAvailable();
    if (auto* link = Control<QWidget>(window, "超级链接框20")) {
        const auto caption = ToQString(available ? "您的语音支持库已安装！" : "您的语音支持库未安装！");
        // The link may be a label or a button, and each of them takes its caption in its own way.
        if (auto* label = qobject_cast<QLabel*>(link))
            label->setText(caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(link))
            button->setText(caption);
        QPalette palette = link->palette();
        const QColor colour = available ? QColor(0, 255, 0) : QColor(255, 0, 0);
        // Text roles differ between widget kinds, so the colour is set on all three: green when a
        // voice is found, red when none is.
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) palette.setColor(role, colour);
        link->setPalette(palette);
    }
    SetVoiceStatusImage(window, available);
}

void SyncVoiceRegistry() { SyncVoiceRegistry(EspeakNgStatus()); }

void SyncVoiceRegistry(const EspeakStatus& status) {
    // Only a voice that speaks the prompts as Mandarin counts: a voice that
    // reads Chinese characters as English letter names is no Chinese voice.
    const auto& voice = status.chosen;
    // With no running engine, no chosen voice or no Mandarin speech, only our own tokens are
    // dropped. The default is cleared only when it names one of them.
    if (!status.started || !voice || !status.speaksMandarin) {
        RemoveOurTokensExcept({});
        if (DefaultTokenIsOurs()) RegistryDelete(CU, kDefaultTokenIdPath);
        return;
    }
    const auto token = TokenName(*voice);
    // Stale tokens of ours are removed first, so only the current voice's token remains.
    RemoveOurTokensExcept(token);
    // The trailing backslash makes the first write go to the key's default value, which holds the
    // voice name.
    const auto key = TokensKey() + "\\" + token + "\\";
    RegistryWriteText(LM, key, Utf8ToGbk(voice->name));
    RegistryWriteText(LM, key + "Identifier", Utf8ToGbk(voice->identifier));
    RegistryWriteText(LM, key + "Language", Utf8ToGbk(voice->language));
    RegistryWriteText(LM, key + "Vendor", "eSpeak NG");
    // Written last, so the default points at a token whose values are already in place.
    RegistryWriteText(CU, kDefaultTokenIdPath, TokenIdOf(token));
}

void InstallVoiceCheckLink(QWidget* window) {
    if (auto* link = Control<QWidget>(window, "超级链接框20")) link->installEventFilter(new LinkPressWatcher(window, link));
}

}  // namespace zu
