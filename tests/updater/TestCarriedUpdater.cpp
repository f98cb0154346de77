// The updater program as the main program carries it, run as its own process
// from a temporary run directory and configured through the registry file, as
// a user's machine would run it. The main program there is "ZuZIvi", the name
// it has on every machine: the updater ends and replaces only the one in its
// own folder. Where the updater shows a box, the test build of the updater
// (the same program with its boxes answered at once) runs instead.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "run_directory.h"
#include "settings/registry.h"
#include "signing.h"
#include "support/loopback_server.h"
#include "support/tls_front.h"
#include "web/codecs.h"

namespace zu {
namespace {

using test::HttpReply;
using test::LoopbackServer;
using test::RunDirectory;

class CarriedUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        RegistryWriteText(RegistryRoot::LocalMachine, "SOFTWARE\\ZuZIvi\\Services\\UpdateServer", server.baseAddress());
        RegistryWriteText(RegistryRoot::LocalMachine, "SOFTWARE\\ZuZIvi\\Services\\DownloadHost", server.baseAddress());
        RegistryWriteText(RegistryRoot::LocalMachine, "SOFTWARE\\ZuZIvi\\Services\\UpdateKey", publisher.PublicPem());
        // The updater trusts the test's https front as it would a CA of the system.
        setenv("SSL_CERT_FILE", front.caFile().c_str(), 1);
        dir.InstallProgram("old");
        main = dir.StartWaitingProgram();
        ASSERT_GT(main, 0);
    }

    void TearDown() override { unsetenv("SSL_CERT_FILE"); }

    void Serve(const std::string& version, bool signedByPublisher = true) {
        link = front.baseAddress() + "/files/ZuZIvi-new";
        server.SetHandler([this, version, signedByPublisher](const test::RecordedRequest& request) {
            if (request.target == "/743724/index.asp?xAction=xReadNews&NewsID=4")
                return HttpReply("@@" + version + "##");
            if (request.target == "/zu.zip")
                return HttpReply(std::string("下载地址: <a href=\"") + link + "\">点此下载");
            if (request.target == "/files/ZuZIvi-new.sig")
                return HttpReply((signedByPublisher ? publisher : someoneElse).Sign(test::StandInBytes("new")),
                                 "application/octet-stream");
            return HttpReply(test::StandInBytes("new"), "application/octet-stream");
        });
    }

    // Runs the updater program `program` from the run directory to its end
    // (at most `limit`); its exit status, -1 when it had to be ended.
    int RunUpdater(const char* program, std::chrono::milliseconds limit = std::chrono::minutes(1)) {
        // Under a name of its own: other tests end processes called "LiveUpdate".
        test::WriteWholeFile(updater, test::ReadWholeFile(program), 0755);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, dir.File("updater.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {updater.data(), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, updater.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -2;
        for (int i = 0; i < limit.count() / 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    RunDirectory dir{"ZuZIvi"};
    LoopbackServer server;
    test::TlsFront front{server.port()};
    test::PublisherKey publisher, someoneElse;
    std::string updater = dir.File("updater-under-test");
    std::string link;
    pid_t main = -1;
};

TEST_F(CarriedUpdaterTest, SameVersionEndsAfterTheBoxAndLeavesTheMainProgramAlone) {
    Serve("1.0");
    EXPECT_EQ(RunUpdater(ZU_UPDATER_TEST_BUILD), 0);
    EXPECT_NE(test::ReadWholeFile(dir.File("updater.err")).find(GbkToUtf8("温馨提示: 您已是最新版本！无需更新！")),
              std::string::npos);
    EXPECT_EQ(dir.CheckProgram(), "old");
    EXPECT_TRUE(RunDirectory::StillRuns(main));
}

TEST_F(CarriedUpdaterTest, DifferentVersionPutsTheNewProgramInPlaceAndStartsIt) {
    // Another "ZuZIvi" of the user's, in another folder, is none of the updater's business.
    RunDirectory elsewhere{"ZuZIvi"};
    elsewhere.InstallProgram("elsewhere");
    const pid_t other = elsewhere.StartWaitingProgram();
    ASSERT_GT(other, 0);
    Serve("1.1");
    EXPECT_EQ(RunUpdater(ZU_CARRIED_UPDATER), 0);
    EXPECT_EQ(dir.CheckProgram(), "new");
    EXPECT_TRUE(RunDirectory::WasEnded(main));
    for (int i = 0; i < 100 && dir.StartedLog().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dir.StartedLog(), std::vector<std::string>{"new"});
    EXPECT_TRUE(RunDirectory::StillRuns(other));
    EXPECT_EQ(elsewhere.CheckProgram(), "elsewhere");
}

TEST_F(CarriedUpdaterTest, FileNotSignedByThePublisherLeavesTheProgramAsItWas) {
    Serve("1.1", false);
    // It stays open with its message until the user closes it.
    EXPECT_EQ(RunUpdater(ZU_CARRIED_UPDATER, std::chrono::seconds(6)), -1);
    EXPECT_EQ(server.Requests().back().target, "/files/ZuZIvi-new.sig");
    EXPECT_EQ(dir.CheckProgram(), "old");
    EXPECT_TRUE(RunDirectory::StillRuns(main));
    EXPECT_TRUE(dir.StartedLog().empty());
}

}  // namespace
}  // namespace zu
