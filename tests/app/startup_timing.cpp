// Timed scenarios of the start-up; they print figures and judge nothing.
//
//   zu_startup_timing [runs] [--configured]
// The program alone (the probe driver), on the platform in use: process start
// until the main window is shown and its first activation is over, each run in
// a fresh registry and run folder; each time and the median. With
// --configured every service address is set (to a port nobody listens on:
// start-up does not fetch), so the built-in service is not started; the
// difference between both figures is what the built-in service costs.
//
//   zu_startup_timing --compare [runs]
// On an X server of its own (Xvfb), the program and a bare window that holds
// one web view loading one local page (zu_bare_webview), started in turn, 7
// runs each by default: process start until the window is mapped (seen on the
// X server), for the program also until its first activation is over and
// until its five panes have their blank pages, and for the bare window until
// its page has loaded; the medians, their ratio, and the memory of both
// (resident size of the process and of its web engine processes) 2 s after
// they were mapped.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/own_x_server.h"
#include "support/process_memory.h"
#include "support/x_windows_mapped.h"

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QProcessEnvironment FreshEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("ZU_PROBE_RUN_DIR", dir.path());
    return env;
}

int ProgramAlone(int runs, bool configured) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        if (configured) {
            QDir().mkpath(dir.path() + "/config/ZuZIvi");
            QFile registry(dir.path() + "/config/ZuZIvi/registry.reg");
            if (!registry.open(QIODevice::WriteOnly)) return 1;
            registry.write("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZuZIvi\\Services]\n");
            for (const char* name : {"ListEndpoint", "CompanyEndpoint", "ScoringEndpoint", "ServiceSite"})
                registry.write(QByteArray("\"") + name + "\"=\"http://127.0.0.1:9\"\n");
        }
        QProcess probe;
        probe.setProcessEnvironment(FreshEnvironment(dir));
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral(ZU_PROBE_PATH), {QStringLiteral("shown")});
        bool shown = false;
        while (!shown && clock.elapsed() < 60000 && probe.state() != QProcess::NotRunning) {
            if (!probe.waitForReadyRead(100)) continue;
            while (probe.canReadLine()) shown = shown || probe.readLine().trimmed() == "shown";
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        probe.kill();
        probe.waitForFinished();
        if (!shown) {
            std::printf("run %d: the window was not shown\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: %.0f ms\n", i + 1, ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("process start to main window shown (%s, %s), median of %d: %.0f ms (min %.0f, max %.0f)\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default platform" : qgetenv("QT_QPA_PLATFORM").constData(),
                configured ? "outside service configured" : "built-in service", runs, sorted[sorted.size() / 2],
                sorted.front(), sorted.back());
    return 0;
}

struct Start {
    double mapped = -1;  // process start to the window mapped
    double shown = -1;   // to "shown" (program: first activation over; bare: page loaded)
    double panes = -1;   // program: to "panes" (every pane holds its blank page)
    std::string memory;
};

// Starts `program` and waits for its window to be mapped and for the lines it
// prints; ends it once the memory is read.
Start TimeOne(zu::test::MapWatcher& watcher, const QString& program, const QStringList& args,
              const QString& display) {
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment env = FreshEnvironment(dir);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    watcher.Drain();
    Start s;
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    const bool expectPanes = args.contains(QStringLiteral("panes"));
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (s.mapped < 0 && watcher.WaitForMap(2)) s.mapped = clock.nsecsElapsed() / 1e6;
        if (process.waitForReadyRead(s.mapped < 0 ? 2 : 20)) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line == "shown" && s.shown < 0) s.shown = clock.nsecsElapsed() / 1e6;
                if (line == "panes" && s.panes < 0) s.panes = clock.nsecsElapsed() / 1e6;
            }
        }
        if (s.mapped >= 0 && s.shown >= 0 && (!expectPanes || s.panes >= 0)) break;
    }
    if (s.mapped >= 0) {
        while (clock.elapsed() < s.mapped + 2000) QThread::msleep(20);
        s.memory = zu::test::DescribeMemory(zu::test::MemoryOfTree(static_cast<pid_t>(process.processId())));
    }
    process.kill();
    process.waitForFinished();
    QThread::msleep(300);  // its web engine processes end with it
    return s;
}

int Compare(int runs) {
    zu::test::OwnXServer x;
    if (!x.ok()) {
        std::printf("Xvfb did not start\n");
        return 1;
    }
    const QString display = QString::fromStdString(x.display());
    zu::test::MapWatcher watcher(x.display());
    QTemporaryDir pages;
    const QString page = pages.path() + "/page.html";
    {
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("<html><body bgcolor=\"#EDF3F6\"><p>bare</p></body></html>\n");
    }
    std::printf("X server %s; %d runs each, in turn\n", x.display().c_str(), runs);
    std::vector<double> bareMapped, bareLoaded, mapped, shown, panes;
    std::string bareMemory, memory;
    for (int i = 0; i < runs; ++i) {
        const Start b = TimeOne(watcher, QStringLiteral(ZU_BARE_PATH), {page}, display);
        const Start p = TimeOne(watcher, QStringLiteral(ZU_PROBE_PATH), {QStringLiteral("panes")}, display);
        if (b.mapped < 0 || p.mapped < 0) {
            std::printf("run %d: a window was not mapped\n", i + 1);
            return 1;
        }
        bareMapped.push_back(b.mapped);
        bareLoaded.push_back(b.shown);
        mapped.push_back(p.mapped);
        shown.push_back(p.shown);
        panes.push_back(p.panes);
        bareMemory = b.memory;
        memory = p.memory;
        std::printf("run %d: bare web view mapped %.0f ms, page loaded %.0f ms; program mapped %.0f ms, first "
                    "activation over %.0f ms, blank pages in all panes %.0f ms; ratio of the maps %.2f\n",
                    i + 1, b.mapped, b.shown, p.mapped, p.shown, p.panes, p.mapped / b.mapped);
        std::fflush(stdout);
    }
    std::printf("medians of %d: bare web view mapped %.0f ms (page loaded %.0f ms); program mapped %.0f ms (first "
                "activation over %.0f ms, blank pages in all panes %.0f ms); program / bare %.2f\n",
                runs, Median(bareMapped), Median(bareLoaded), Median(mapped), Median(shown), Median(panes),
                Median(mapped) / Median(bareMapped));
    std::printf("memory 2 s after the map, last run: bare web view: %s\n", bareMemory.c_str());
    std::printf("memory 2 s after the map, last run: program: %s\n", memory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool compare = args.contains(QStringLiteral("--compare"));
    int runs = compare ? 7 : 5;
    for (const QString& a : args)
        if (a.toInt() > 0) runs = a.toInt();
    if (compare) return Compare(runs);
    return ProgramAlone(runs, args.contains(QStringLiteral("--configured")));
}
