/*
 * Runs company naming on a worker thread and reports its progress back on the GUI thread. Start()
 * disables the button and launches Run(), which fetches up to kFetches replies, collects names up
 * to kMaxNamesPerPage and writes the result page itself. Widget work goes only through OnGui,
 * which queues lambdas onto this object's thread. mode_ is written by the radio buttons on the GUI
 * thread and read by the worker before each fetch. running_ is cleared only by the worker's last
 * queued step.
 */
#include "naming/company.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QProgressBar>
#include <QWebEngineView>

#include "app/controls.h"
#include "naming/naming_run.h"
#include "naming/page_texts.h"
#include "naming/pane.h"
#include "naming/reply_reading.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "speech/voice_prompt.h"
#include "web/fetch.h"

namespace zu::naming {
namespace {

const QString kObjectName = QStringLiteral("zuCompanyNaming");

}  // namespace

CompanyNaming::CompanyNaming(QWidget* window) : QObject(window), window_(window) {
    // The object name is how CompanyNamingOf finds this object later.
    setObjectName(kObjectName);
    for (std::string_view radio : {"单选框5", "单选框6"}) {
        if (auto* button = Control<QAbstractButton>(window, radio))
            connect(button, &QAbstractButton::toggled, this, [this] { mode_ = ModeOnGui(); });
    }
    mode_ = ModeOnGui();
}

CompanyNaming::~CompanyNaming() {
    // Waits for a worker still running before the members it uses go away.
    if (worker_.joinable()) worker_.join();
}

int CompanyNaming::ModeOnGui() const {
    // When both radios are checked, 单选框6 wins; with neither checked the result is 0, which stops a
    // run.
    if (Checked(window_, "单选框6")) return 3;
    if (Checked(window_, "单选框5")) return 2;
    return 0;
}

template <typename F>
void CompanyNaming::OnGui(F step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void CompanyNaming::Start() {
    // The button goes off here, on the GUI thread, before the worker exists,
    // so a second click cannot start a second worker.
    if (running_) return;
    running_ = true;
    VoicePrompt("正在" + Caption(window_, "按钮6") + "！请稍候！");
    SetEnabled(window_, {"按钮6"}, false);
    if (worker_.joinable()) worker_.join();  // the previous run has ended already
    mode_ = ModeOnGui();
    // The endpoint and page path are read here on the GUI thread and handed to the worker by
    // value.
    worker_ = std::thread(&CompanyNaming::Run, this, Config().companyEndpoint,
                          PagePath(PageDirectory(), kCompanyPageFile));
}

void CompanyNaming::Run(std::string base, std::string pagePath) {
    QWidget* window = window_;
    // The bar is looked up afresh on the GUI thread each time instead of a widget pointer being
    // kept on the worker.
    auto bar = [window] { return Control<QProgressBar>(window, "进度条4"); };
    OnGui([=] {
        SetBarPosition(bar(), 0);
        SetEnabled(window, {"按钮6"}, false);
        SetCaption(window, "按钮6", "正在取名");
        if (auto* b = bar()) b->setMaximum(kProgressMaximum);
    });
    CollectedNames collected;
    for (int fetch = 0; fetch < kFetches; ++fetch) {
        // Mode is reread for every fetch, so a radio change during a run affects the next fetch.
        const int mode = mode_.load();
        if (mode == 0) {
            OnGui([] { VoicePrompt("请选择您要取名模式·"); });
            break;
        }
        const CompanyReply reply = ReadCompanyReply(WebFetch(CompanyQuery(base, mode == 3)));
        if (reply.failed) {
            OnGui([=] {
                SetCaption(window, "按钮6", "重新取名");
                VoicePrompt("失败·请检查是否网络是否连接·");
            });
            break;
        }
        // One queued +1 per reported step; a reply with 3 steps moves the bar by three.
        for (int step = 0; step < reply.steps; ++step) {
            OnGui([=] {
                if (auto* b = bar()) SetBarPosition(b, b->value() + 1);
            });
        }
        for (const std::string& name : reply.names) {
            // Once the cap is reached, later fetches still run but add no names.
            if (collected.Names().size() >= kMaxNamesPerPage) break;
            collected.Add(name);
        }
    }
    OnGui([=] {
        // The bar ends full however the loop ended.
        if (auto* b = bar()) SetBarPosition(b, b->maximum());
    });
    // Page files are no widgets: the worker writes its own.
    const bool written = WritePage(pagePath, ListPage(collected.Links()));
    OnGui([window, written, names = collected.TakeNames()]() mutable {
        // On a failed write the pane is left as it was; the final step below still runs.
        if (!written) return PageWriteFailure();
        auto* pane = Control<QWebEngineView>(window, "超文本浏览框4");
        if (auto* page = PageOf(pane)) page->SetNames(std::move(names));
        ShowPage(pane, kCompanyPageFile);
    });
    OnGui([this, window] {
        SetCaption(window, "按钮6", "重新取名");
        SetEnabled(window, {"按钮6"}, true);
        VoicePrompt("取名完毕！");
        // Until this queued step runs, Start() refuses, and the ended thread is joined at the next
        // Start().
        running_ = false;
    });
}

CompanyNaming* CompanyNamingOf(QWidget* window) {
    // Only direct children are searched, since the constructor parents the object to the window
    // itself.
    return window ? window->findChild<CompanyNaming*>(kObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace zu::naming
