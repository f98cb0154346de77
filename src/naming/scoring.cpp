/*
 * Handles what the GUI does with a picked name. The name is spoken, copied to the clipboard and,
 * if SplitFullName accepts it, scored. ScoreName fetches the scoring reply, cuts and rebrands the
 * analysis, writes it as a page file and shows that file in the third browser box. A name
 * SplitFullName rejects is never fetched. An empty analysis or a failed page write ends the call
 * after a spoken or shown failure.
 */
#include "naming/scoring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWebEngineView>

#include "app/controls.h"
#include "naming/naming_run.h"
#include "naming/pane.h"
#include "naming/page_texts.h"
#include "naming/scoring_texts.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "speech/voice_prompt.h"
#include "web/codecs.h"
#include "web/fetch.h"

namespace zu::naming {

void ScoreFullName(QWidget* window, std::string_view fullName) {
    if (const auto parts = SplitFullName(fullName)) ScoreName(window, parts->first, parts->second);
}

void ScoreName(QWidget* window, std::string_view surname, std::string_view given) {
    const ServiceConfig& config = Config();
    const std::string reply = WebFetch(ScoringQuery(config.scoringEndpoint, surname, given));
    const std::string analysis =
        AnalysisFromReply(reply, {config.scoringEndpoint, config.serviceSite, config.productSite});
    if (analysis.empty()) {
        VoicePrompt("姓名评分失败！请联系客服！");
        return;
    }
    if (!WritePage(PagePath(PageDirectory(), kAnalysisPageFile), AnalysisPage(analysis))) {
        PageWriteFailure();
        return;
    }
    ShowPage(Control<QWebEngineView>(window, "超文本浏览框3"), kAnalysisPageFile);
}

void NamePicked(QWidget* window, std::string_view name, bool companyForm) {
    VoicePromptName(name);
    QGuiApplication::clipboard()->setText(ToQString(name));
    const std::string scored = companyForm ? CompanyScoringName(name) : std::string(name);
    // The analysis goes to another page, which stays out of view: the message
    // line says where it is.
    if (!name.empty()) {
        std::string message = "已复制「" + std::string(name) + "」";
        // The scoring note is added only when SplitFullName accepts the name, the same test
        // ScoreFullName makes before it fetches anything.
        if (SplitFullName(scored)) message += "，评分见「姓名评分」";
        ShowMessage(message);
    }
    ScoreFullName(window, scored);
}

}  // namespace zu::naming
