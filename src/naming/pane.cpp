#include "naming/pane.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>

#include "app/controls.h"
#include "naming/page_texts.h"
#include "naming/scoring.h"
#include "naming/scoring_texts.h"
#include "settings/paths.h"
#include "web/codecs.h"

namespace zu::naming {
namespace {

std::function<void(const QUrl&)>& Opener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

QUrl FileAddress(std::string_view file) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(PagePath(PageDirectory(), file))));
}

// The address as the status bar shows it: "http://" + host in Unicode + the
// rest, so "http://张三##" reads "http://张三/##".
QString StatusForm(const QUrl& address) {
    const QString host = QUrl::fromAce(address.host(QUrl::FullyEncoded).toLatin1(), QUrl::IgnoreIDNWhitelist);
    // A browser writes an empty path of a web address as "/".
    QString path = address.path(QUrl::FullyDecoded);
    if (path.isEmpty()) path = QStringLiteral("/");
    QString status = address.scheme() + QStringLiteral("://") + host + path;
    if (address.hasFragment()) status += QLatin1Char('#') + address.fragment(QUrl::FullyDecoded);
    return status;
}

// Outlines the link of the chosen name and scrolls it into view. It runs in
// a world of its own, apart from the page's script; the page's text stays
// as it was written.
const QString kChooseScript = QStringLiteral(
    "(function (i) {"
    " var links = document.links;"
    " for (var k = 0; k < links.length; ++k) links[k].style.outline = '';"
    " var a = links[i];"
    " if (a) { a.style.outline = '2px solid #1a5fb4'; a.style.outlineOffset = '1px';"
    " a.scrollIntoView({block: 'nearest', inline: 'nearest'}); }"
    "})(%1)");

// The engine makes the widget that takes the pane's keyboard focus when the
// pane first loads a page, and it ends up last in the window's tab order. It
// is put where the pane stands among the window's controls: right after the
// last control before the pane that Tab reaches (on page 1, the run button).
void KeepInTabOrder(QWidget* pane) {
    QWidget* inner = pane->focusProxy();
    QWidget* window = pane->window();
    if (!inner || !window) return;
    QWidget* before = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {  // in the order the controls were made
        if (w == pane) break;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->isWindow()) before = w;
    }
    if (before) QWidget::setTabOrder(before, inner);
}

// The keys and the focus of a pane reach the widget that the engine puts
// inside the view (and may replace when it loads another page), so this
// watches the view and every widget that comes into it.
class PaneKeyboard : public QObject {
public:
    PaneKeyboard(QWebEngineView* pane, ResultPage* page) : QObject(pane), page_(page) { Watch(pane); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::ChildAdded:
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) Watch(child);
                break;
            case QEvent::FocusIn:
                page_->FocusEntered();
                break;
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(e);
                return page_->KeyPressed(key->key(), key->modifiers());
            }
            default:
                break;
        }
        return false;
    }

private:
    void Watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* inner : widget->findChildren<QWidget*>()) inner->installEventFilter(this);
    }

    ResultPage* page_;
};

// The control after (or before) the pane in the window's tab order that can
// take the focus; none when there is no other.
QWidget* NextTabStop(QWidget* pane, bool forward) {
    QWidget* from = pane->focusProxy() ? pane->focusProxy() : pane;
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        if (w == pane || pane->isAncestorOf(w) || w->focusProxy()) continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

}  // namespace

ResultPage::ResultPage(QWebEngineProfile* profile, std::string_view ownFile, PickForm form, QWidget* window,
                       QObject* parent)
    : QWebEnginePage(profile, parent), ownFile_(ownFile), form_(form), window_(window) {
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { hovered_ = url; });
    connect(this, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool) { loading_ = false; });
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { OnNewWindow(request); });
    // The engine does not ask before it shows "about:blank" (by the program or
    // by a script): a pane that ends up anywhere else goes back to its page.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty() && !IsOwnAddress(url)) setUrl(OwnAddress());
    });
}

bool ResultPage::IsOwnAddress(const QUrl& url) const {
    return url.toString(QUrl::FullyEncoded) == OwnAddress().toString(QUrl::FullyEncoded);
}

QUrl ResultPage::OwnAddress() const { return FileAddress(ownFile_); }

bool ResultPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return IsOwnAddress(url);
}

std::string ResultPage::NameForAddress(const QUrl& address) const {
    // The browser keeps a link's host in IDNA form, which lower-cases ASCII
    // and maps some characters; the written name whose form matches is the
    // one the user clicked.
    const QString ace = address.host(QUrl::FullyEncoded);
    if (!ace.isEmpty()) {
        for (const std::string& name : names_) {
            const QByteArray form = QUrl::toAce(ToQString(name), QUrl::IgnoreIDNWhitelist);
            if (!form.isEmpty() && ace.compare(QLatin1String(form), Qt::CaseInsensitive) == 0) return name;
        }
    }
    return NameFromLinkAddress(address);
}

QWidget* ResultPage::View() const { return qobject_cast<QWidget*>(parent()); }

void ResultPage::SetNames(std::vector<std::string> names) {
    names_ = std::move(names);
    current_ = -1;
    Describe();
}

void ResultPage::Describe() {
    QWidget* view = View();
    if (!view || form_ == PickForm::Browser) return;
    if (paneName_.isEmpty()) paneName_ = view->accessibleName();
    const int count = static_cast<int>(names_.size());
    if (current_ < 0) {
        view->setAccessibleName(paneName_);
        view->setAccessibleDescription(count ? ToQString("共") + QString::number(count) + ToQString("个名字") : QString());
        return;
    }
    view->setAccessibleName(paneName_ + ToQString("：") + ToQString(names_[current_]));
    view->setAccessibleDescription(ToQString("第") + QString::number(current_ + 1) + ToQString("个，共") +
                                   QString::number(count) + ToQString("个"));
}

void ResultPage::Choose(int index) {
    if (names_.empty()) return;
    current_ = std::clamp(index, 0, static_cast<int>(names_.size()) - 1);
    runJavaScript(kChooseScript.arg(current_), QWebEngineScript::ApplicationWorld);
    Describe();
}

void ResultPage::FocusEntered() {
    if (form_ == PickForm::Browser || names_.empty()) return;
    Choose(current_ < 0 ? 0 : current_);
}

bool ResultPage::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (form_ == PickForm::Browser) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        QWidget* view = View();
        QWidget* next = view ? NextTabStop(view, forward) : nullptr;
        if (!next) return false;
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (names_.empty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    const int last = static_cast<int>(names_.size()) - 1;
    switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Right: Choose(current_ + 1); return true;
        case Qt::Key_Up:
        case Qt::Key_Left: Choose(current_ < 0 ? 0 : current_ - 1); return true;
        case Qt::Key_PageDown: Choose(current_ + 10); return true;
        case Qt::Key_PageUp: Choose(current_ - 10); return true;
        case Qt::Key_Home: Choose(0); return true;
        case Qt::Key_End: Choose(last); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            if (current_ < 0) Choose(0);
            // A copy: the pick may load another list into this pane.
            const std::string name = names_[current_];
            NamePicked(window_, name, form_ == PickForm::Company);
            return true;
        }
        default: return false;
    }
}

void ResultPage::OnNewWindow(QWebEngineNewWindowRequest& request) {
    // Not opening the request refuses the window.
    if (form_ == PickForm::Browser) {
        // Only web addresses leave for the user's browser: a file:, a
        // javascript: or any other address in a service's analysis opens
        // nothing.
        const QString scheme = request.requestedUrl().scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) Opener()(request.requestedUrl());
        return;
    }
    std::string name = NameForAddress(request.requestedUrl());
    if (name.empty() && !hovered_.isEmpty()) name = NameForAddress(QUrl(hovered_));
    // The keyboard goes on from the name picked with the mouse.
    if (const auto at = std::find(names_.begin(), names_.end(), name); at != names_.end())
        Choose(static_cast<int>(at - names_.begin()));
    NamePicked(window_, name, form_ == PickForm::Company);
}

std::string NameFromLinkAddress(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return {};
    return PickedNameFromStatus(ToGbk(StatusForm(address)));
}

std::string NameFromHoveredLink(const QString& status) { return NameFromLinkAddress(QUrl(status)); }

QWebEngineProfile* PaneProfile(QWidget* window) {
    static const QString kName = QStringLiteral("zuPaneProfile");
    if (auto* existing = window->findChild<QWebEngineProfile*>(kName, Qt::FindDirectChildrenOnly)) return existing;
    auto* profile = new QWebEngineProfile(window);  // no storage name: off the record
    profile->setObjectName(kName);
    QWebEngineSettings* s = profile->settings();
    s->setDefaultTextEncoding(QStringLiteral("GBK"));
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Nor can a page's script read other local files (a page of a service's
    // text is a local file, and so is every other file of the user).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // Only a user's click opens a window (a pick); a script in a page cannot.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    return profile;
}

ResultPage* InstallResultPage(QWidget* window, std::string_view paneName, std::string_view ownFile, PickForm form) {
    auto* pane = Control<QWebEngineView>(window, paneName);
    if (!pane) return nullptr;
    if (auto* page = PageOf(pane)) return page;
    auto* page = new ResultPage(PaneProfile(window), ownFile, form, window, pane);
    pane->setPage(page);
    QObject::connect(page, &QWebEnginePage::loadFinished, pane, [pane] { KeepInTabOrder(pane); });
    if (form != PickForm::Browser) new PaneKeyboard(pane, page);
    return page;
}

ResultPage* PageOf(QWebEngineView* pane) { return pane ? qobject_cast<ResultPage*>(pane->page()) : nullptr; }

void ShowPage(QWebEngineView* pane, std::string_view file) {
    if (pane) pane->setUrl(FileAddress(file));
}

void UseChinesePageLanguage() {
    // The engine takes its language from the default locale when it starts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}

void SetExternalOpener(std::function<void(const QUrl&)> opener) { Opener() = std::move(opener); }

}  // namespace zu::naming
