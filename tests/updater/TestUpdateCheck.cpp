/*
 * Tests the update check. Each parameterized case sets the update server to the loopback server,
 * to an address on port 1 that the cases treat as unreachable, or to none. It may also make the
 * run directory read-only, then calls CheckForUpdate silently or as if the user asked. Afterwards
 * it checks whether the updater script ran, which note boxes were shown and which requests reached
 * the server. SetUp points the run directory at a fresh temporary folder, writes a shell script at
 * the updater path and routes note boxes into notes; TearDown resets each global the tests change.
 * Further tests cover a missing updater file, an empty or unparsable publisher key, and
 * WriteUpdaterFile and DeleteUpdaterFile on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/update/update_check.h"
#include "app/update/version.h"
#include "run_directory.h"
#include "settings/config.h"
#include "signing.h"
#include "settings/paths.h"
#include "support/loopback_server.h"

namespace zu {
namespace {

using test::HttpReply;
using test::LoopbackServer;
using test::RunDirectory;

// NotConfigured leaves updateServer at its default; Unreachable uses port 1 on the loopback
// address, where the cases expect no answer.
enum class Server { Answers, Unreachable, NotConfigured };

// One row of the suite; name becomes the gtest case name through the generator at the end of the
// instantiation, so every name must be unique and made only of letters, digits and underscores.
struct CheckCase {
    const char* name;
    Server server;
    const char* page;  // the update page's body
    bool silent;
    const char* note;  // the box shown, "" for none
    // Whether the script's trace must exist by the time CheckForUpdate returns.
    bool updaterStarted;
    bool readOnly = false;  // the run directory may not be written (an installed program)
};

class UpdateCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override {
        SetRunDirectory(dir.path());
        // A stand-in updater that takes a moment and then leaves a trace, so a
        // trace seen when the check returns proves it was waited for.
        test::WriteWholeFile(UpdaterFilePath(),
                             "#!/bin/sh\nsleep 0.3\necho ran >> \"$(dirname \"$0\")/updater.log\"\n", 0755);
        // Records each box as "title|text", so a case compares the whole list and an empty list
        // proves no box appeared.
        SetUpdateNoteBox([this](const std::string& title, const std::string& text) {
            notes.push_back(title + "|" + text);
        });
    }
    void TearDown() override {
        // These setters are free functions whose effect outlives the fixture, so each is undone
        // here or the next case would inherit it.
        SetRunDirectoryWritable(std::nullopt);
        SetUpdateNoteBox({});
        SetConfig({});
    }
    // An exact match, because the script appends one line per run: no run gives "" and two runs
    // give "ran\nran\n", and both fail.
    bool UpdaterRan() const { return test::ReadWholeFile(dir.File("updater.log")) == "ran\n"; }

    RunDirectory dir;
    LoopbackServer server;
    test::PublisherKey publisher;
    std::vector<std::string> notes;
};

TEST_P(UpdateCheckTest, StartsTheUpdaterOnlyForAKnownDifferentVersion) {
    const CheckCase& c = GetParam();
    ServiceConfig config;
    // Every row gets the publisher's valid key, so only the version text, the silent flag and the
    // directory decide the outcome.
    config.updateKey = publisher.PublicPem();
    if (c.server == Server::Answers) {
        config.updateServer = server.baseAddress();
        // Exactly one reply is queued, matching the single request asserted below.
        server.Enqueue(HttpReply(c.page));
    } else if (c.server == Server::Unreachable) {
        config.updateServer = "http://127.0.0.1:1";
    }
    SetConfig(config);
    if (c.readOnly) SetRunDirectoryWritable(false);

    // The script sleeps 0.3 s before writing its trace, so a trace found right after this call
    // shows the check waited for the updater.
    CheckForUpdate(c.silent);

    EXPECT_EQ(UpdaterRan(), c.updaterStarted);
    const std::vector<std::string> expectedNotes =
        *c.note ? std::vector<std::string>{std::string("温馨提示|") + c.note} : std::vector<std::string>{};
    EXPECT_EQ(notes, expectedNotes);
    if (c.server == Server::Answers) {
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].target, "/743724/index.asp?xAction=xReadNews&NewsID=4");
    } else {
        // Unreachable and unconfigured cases must never reach the loopback server.
        EXPECT_TRUE(server.Requests().empty());
    }
}

// Unlike the two notes below, this text is written out here rather than taken from the header's
// constants.
const char* const kCurrent = "当前版本为最新。无需升级！";
const char* const kUnknown = kVersionUnknownNote.data();
const char* const kNewer = kNewerVersionNote.data();

// The rows treat "1.0" as the running version: "@@1.0##" counts as the same, and any other text
// between the markers counts as different.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpdateCheckTest,
    ::testing::Values(
        CheckCase{"SameVersionSilent", Server::Answers, "<p>news @@1.0## more</p>", true, "", false},
        CheckCase{"SameVersionAsked", Server::Answers, "<p>news @@1.0## more</p>", false, kCurrent, false},
        CheckCase{"NewerVersionSilent", Server::Answers, "@@1.1##", true, "", true},
        CheckCase{"NewerVersionAsked", Server::Answers, "@@1.1##", false, "", true},
        // Compared as text: any difference counts.
        CheckCase{"TrailingZero", Server::Answers, "@@1.00##", true, "", true},
        CheckCase{"LeadingBlank", Server::Answers, "@@ 1.0##", true, "", true},
        CheckCase{"OlderVersion", Server::Answers, "@@0.9##", true, "", true},
        // The first "@@" and the next "##" after it.
        CheckCase{"FirstMarkersCount", Server::Answers, "## @@1.0## @@2.0##", false, kCurrent, false},
        // An unreadable version is unknown, not different.
        CheckCase{"NoMarkersSilent", Server::Answers, "<html>no version here</html>", true, "", false},
        CheckCase{"NoMarkersAsked", Server::Answers, "<html>no version here</html>", false, kUnknown, false},
        CheckCase{"EmptyVersionAsked", Server::Answers, "@@##", false, kUnknown, false},
        CheckCase{"UnreachableSilent", Server::Unreachable, "", true, "", false},
        CheckCase{"UnreachableAsked", Server::Unreachable, "", false, kUnknown, false},
        CheckCase{"NoServerSilent", Server::NotConfigured, "", true, "", false},
        CheckCase{"NoServerAsked", Server::NotConfigured, "", false, kUnknown, false},
        // An installed program: the updater could not replace its file, so a
        // different version is only told when the user asked.
        CheckCase{"ReadOnlyNewerSilent", Server::Answers, "@@1.1##", true, "", false, true},
        CheckCase{"ReadOnlyNewerAsked", Server::Answers, "@@1.1##", false, kNewer, false, true},
        CheckCase{"ReadOnlySameAsked", Server::Answers, "@@1.0##", false, kCurrent, false, true},
        CheckCase{"ReadOnlyUnknownAsked", Server::Answers, "@@##", false, kUnknown, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Even a newer version on a check the user asked for shows no box and starts nothing when the
// updater file is absent.
TEST_F(UpdateCheckTest, MissingUpdaterFileReturnsQuietly) {
    std::filesystem::remove(UpdaterFilePath());
    server.Enqueue(HttpReply("@@2.0##"));
    SetConfig(ServiceConfig{.updateServer = server.baseAddress(), .updateKey = publisher.PublicPem()});
    CheckForUpdate(false);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(UpdaterRan());
}

// Without the publisher's key the updater could install nothing, so it is not
// started; the user who asked is told why.
TEST_F(UpdateCheckTest, NewVersionWithoutAPublisherKeyDoesNotStartTheUpdater) {
    // An empty key and a PEM frame with an unparsable body must behave alike.
    for (const std::string key : {"", "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----"}) {
        for (const bool silent : {true, false}) {
            // notes would accumulate across passes, so they are cleared each round; a fresh reply
            // is queued because each check consumes one.
            notes.clear();
            server.Enqueue(HttpReply("@@2.0##"));
            SetConfig(ServiceConfig{.updateServer = server.baseAddress(), .updateKey = key});
            CheckForUpdate(silent);
            EXPECT_FALSE(UpdaterRan());
            EXPECT_EQ(notes, silent ? std::vector<std::string>{}
                                    : std::vector<std::string>{"温馨提示|" + std::string(kNoUpdateKeyNote)});
        }
    }
}

// Runs WriteUpdaterFile and DeleteUpdaterFile directly, with no config or server involved.
class UpdaterFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetRunDirectory(dir.path()); }
    RunDirectory dir;
};

TEST_F(UpdaterFileTest, WritesTheWholeCarriedProgramRunnableAndReplacesAnEarlierFile) {
    const std::string carried = test::ReadWholeFile(ZU_CARRIED_UPDATER);
    // ZU_CARRIED_UPDATER names the file the updater is written from; its first four bytes must be
    // the ELF magic, so the comparison below is against a real executable.
    ASSERT_EQ(carried.substr(0, 4), "\x7f" "ELF");
    // Mode 0600 and different bytes, so the test proves that both the content and the execute bit
    // are replaced.
    test::WriteWholeFile(UpdaterFilePath(), "an earlier, different updater", 0600);

    WriteUpdaterFile();

    // The updater's path is fixed: LiveUpdate directly inside the run directory.
    EXPECT_EQ(UpdaterFilePath(), dir.path() + "/LiveUpdate");
    EXPECT_TRUE(test::ReadWholeFile(UpdaterFilePath()) == carried);
    const auto perms = std::filesystem::status(UpdaterFilePath()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::owner_exec);
    // Nothing but the updater file is left in the folder.
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"LiveUpdate"});
}

TEST_F(UpdaterFileTest, DeleteRemovesTheFileAndAMissingFileIsFine) {
    WriteUpdaterFile();
    DeleteUpdaterFile();
    EXPECT_FALSE(std::filesystem::exists(UpdaterFilePath()));
    // A second delete, with nothing left to remove, must neither fail nor create anything.
    DeleteUpdaterFile();
    EXPECT_TRUE(dir.FileNames().empty());
}

TEST_F(UpdaterFileTest, ReadOnlyRunDirectoryKeepsItsFiles) {
    test::WriteWholeFile(UpdaterFilePath(), "a file the program may not touch", 0755);
    // While writes are refused, neither call below may change the existing file; the override is
    // lifted again before the checks.
    SetRunDirectoryWritable(false);
    WriteUpdaterFile();
    DeleteUpdaterFile();
    SetRunDirectoryWritable(std::nullopt);
    EXPECT_EQ(test::ReadWholeFile(UpdaterFilePath()), "a file the program may not touch");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"LiveUpdate"});
}

TEST_F(UpdaterFileTest, MissingFolderWritesNothing) {
    // WriteUpdaterFile must not create the missing folder, so dir itself stays empty.
    SetRunDirectory(dir.path() + "/missing-folder");
    WriteUpdaterFile();
    EXPECT_FALSE(std::filesystem::exists(UpdaterFilePath()));
    EXPECT_TRUE(dir.FileNames().empty());
}

}  // namespace
}  // namespace zu
