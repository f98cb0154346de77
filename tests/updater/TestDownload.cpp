/*
 * Exercises RunDownload over https. Each test queues scripted replies on the loopback server,
 * which the TLS front serves as https. It then runs a DownloadTask aimed at the front and checks
 * the outcome, the target file, the notes recorded by NoteLog and the DownloadFigures. Failure
 * cases share one parameterised body that demands no file and no Finished note.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "run_directory.h"
#include "support/loopback_server.h"
#include "support/tls_front.h"
#include "updater/download.h"

namespace zu {
namespace {

using test::HttpReply;
using test::LoopbackServer;
using test::RunDirectory;
using test::ScriptedReply;

// The notes a download gave, in order, with their values.
struct NoteLog {
    std::mutex mutex;
    std::vector<std::pair<DownloadNote, double>> notes;
    // What the log answers to a FileExists note: ExistingTargetIsAskedAboutFirst sets 1 to get
    // Declined and 0 to let the download overwrite the file.
    int fileExistsAnswer = 0;
    // Records every note under the mutex, and returns fileExistsAnswer only for FileExists, 0 for
    // every other note.
    int operator()(DownloadNote note, double value) {
        std::lock_guard lock(mutex);
        notes.emplace_back(note, value);
        return note == DownloadNote::FileExists ? fileExistsAnswer : 0;
    }
};

// Each byte is i*7+3 cut to a char, so neighbouring bytes always differ by 7 and a dropped or
// shifted chunk changes the file. For example, byte 0 is 3, byte 1 is 10, and byte 37 is 262,
// which wraps to 6.
std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 + 3);
    return body;
}

// Downloads come over https from the loopback server behind a TLS front whose
// certificate the test trusts (SSL_CERT_FILE).
class DownloadTest : public ::testing::Test {
protected:
    // Set before any download runs so the TLS check accepts the front's certificate; TearDown
    // unsets it so later tests start from the system's store again.
    void SetUp() override { setenv("SSL_CERT_FILE", front.caFile().c_str(), 1); }
    void TearDown() override { unsetenv("SSL_CERT_FILE"); }
    // maxBytes defaults to 0, which the other tests pass, and a 2621440-byte body still finishes
    // with it.
    DownloadOutcome Download(const std::string& path = "/file", std::uint64_t maxBytes = 0) {
        DownloadTask task;
        task.link = front.baseAddress() + path;
        task.maxBytes = maxBytes;
        task.targetPath = target;
        task.notify = [this](DownloadNote note, double value) { return log(note, value); };
        task.figures = &figures;
        // Shorter than the 6000 ms pause of Stalled(), so that reply ends as Stopped rather than
        // waiting it out.
        task.stallTimeout = std::chrono::seconds(2);
        return RunDownload(task);
    }
    // Members are built in declaration order: the server must exist before the front takes its
    // port, and dir before target takes a path from it.
    LoopbackServer server;
    test::TlsFront front{server.port()};
    RunDirectory dir;
    std::string target = dir.File("ZuZIvi.download");
    NoteLog log;
    DownloadFigures figures;
};

// 2621440 bytes is 2.5 MiB, so the body is large enough to arrive in many pieces. Still, exactly
// one SizeKnown and one Finished note are expected, both carrying the full size.
TEST_F(DownloadTest, CompleteFileIsWrittenWithSizeAndFinishedNotes) {
    const std::string body = Body(2621440);
    server.Enqueue(HttpReply(body, "application/octet-stream"));
    ASSERT_EQ(Download(), DownloadOutcome::Finished);
    EXPECT_EQ(test::ReadWholeFile(target), body);
    const std::vector<std::pair<DownloadNote, double>> expected{{DownloadNote::SizeKnown, 2621440.0},
                                                                {DownloadNote::Finished, 2621440.0}};
    EXPECT_EQ(log.notes, expected);
    EXPECT_EQ(figures.totalSize, 2621440.0);
    EXPECT_EQ(figures.received, 2621440.0);
}

// The first reply sends the client back to the front itself, so the second request must go to
// "/real" and only its body may land in the file.
TEST_F(DownloadTest, RedirectIsFollowedAndOnlyTheFinalBodyKept) {
    server.Enqueue(test::RedirectReply(302, front.baseAddress() + "/real"));
    server.Enqueue(HttpReply("ELF-ish bytes", "application/octet-stream"));
    ASSERT_EQ(Download(), DownloadOutcome::Finished);
    EXPECT_EQ(test::ReadWholeFile(target), "ELF-ish bytes");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].target, "/real");
}

// Without Content-Length the body runs until the connection closes, so no SizeKnown note comes and
// totalSize stays 0.
TEST_F(DownloadTest, FileWithoutAnnouncedSizeFinishesWithoutSizeNote) {
    ScriptedReply reply;
    reply.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nwhole body until close";
    server.Enqueue(reply);
    ASSERT_EQ(Download(), DownloadOutcome::Finished);
    EXPECT_EQ(test::ReadWholeFile(target), "whole body until close");
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].first, DownloadNote::Finished);
    EXPECT_EQ(figures.totalSize, 0.0);
}

struct FailureCase {
    const char* name;
    ScriptedReply reply;
};

class DownloadFailureTest : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

// Run once for each FailureCase listed below.
TEST_P(DownloadFailureTest, StoppedDownloadLeavesNoFileAndNoFinishedNote) {
    server.Enqueue(GetParam().reply);
    EXPECT_EQ(Download(), DownloadOutcome::Stopped);
    EXPECT_FALSE(std::filesystem::exists(target));
    for (const auto& [note, value] : log.notes) EXPECT_NE(note, DownloadNote::Finished);
}

// reply.bytes holds the headers and the body, so stallAt sits 500 bytes before the end. The server
// sends the headers and the first 500 body bytes, then pauses for 6000 ms.
ScriptedReply Stalled() {
    ScriptedReply reply = HttpReply(std::string(1000, 'x'), "application/octet-stream");
    reply.stallAt = reply.bytes.size() - 500;
    reply.stallAfterBytes = std::chrono::milliseconds(6000);
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadFailureTest,
    ::testing::Values(FailureCase{"BrokenOff", test::BrokenOffReply(std::string(1000, 'x'), 4000)},
                      FailureCase{"NotFound", HttpReply("<html>gone</html>", "text/html", 404)},
                      FailureCase{"ServerError", HttpReply("busy", "text/plain", 503)},
                      FailureCase{"EmptyReply", test::EmptyReply()},
                      FailureCase{"StalledTransfer", Stalled()}),
    [](const auto& info) { return std::string(info.param.name); });

// Whoever answers on the way may not turn the download away from https.
TEST_F(DownloadTest, RedirectAwayFromHttpsIsRefused) {
    // server.baseAddress() is the plain http port behind the front. The redirect must be refused
    // after the first request, leaving the second reply unfetched.
    server.Enqueue(test::RedirectReply(302, server.baseAddress() + "/plain"));
    server.Enqueue(HttpReply("a program from anyone", "application/octet-stream"));
    EXPECT_EQ(Download(), DownloadOutcome::BadLink);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The TLS handshake fails at the front, so no request ever reaches the backend server.
TEST_F(DownloadTest, CertificateNotTrustedStops) {
    unsetenv("SSL_CERT_FILE");  // the system's CA store does not know the test front
    server.Enqueue(HttpReply("bytes", "application/octet-stream"));
    EXPECT_EQ(Download(), DownloadOutcome::Stopped);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(server.Requests().empty());
}

// A 5000-byte body over a 4096 limit is refused whether or not Content-Length announces it. A body
// of exactly 4096 bytes then finishes, so the limit itself is allowed.
TEST_F(DownloadTest, FileLargerThanTheLimitIsRefused) {
    for (const bool announced : {true, false}) {
        ScriptedReply reply = HttpReply(std::string(5000, 'x'), "application/octet-stream");
        if (!announced) reply.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x');
        server.Enqueue(reply);
        EXPECT_EQ(Download("/file", 4096), DownloadOutcome::BadLink) << announced;
        EXPECT_FALSE(std::filesystem::exists(target)) << announced;
    }
    server.Enqueue(HttpReply(std::string(4096, 'x'), "application/octet-stream"));
    EXPECT_EQ(Download("/file", 4096), DownloadOutcome::Finished);
}

// The task has no notify, figures or stall timeout set, so only the link and the target matter
// here.
TEST_F(DownloadTest, UnreachableHostStops) {
    DownloadTask task;
    task.link = "https://127.0.0.1:1/file";
    task.targetPath = target;
    EXPECT_EQ(RunDownload(task), DownloadOutcome::Stopped);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The plain http address of the backend is refused like the rest, without any request being made.
TEST_F(DownloadTest, LinksThatAreNoHttpsAddressesAreRefusedWithoutARequest) {
    for (const std::string& link : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/zu"),
                                   server.baseAddress() + "/file", std::string("not a link"), std::string()}) {
        DownloadTask task;
        task.link = link;
        task.targetPath = target;
        EXPECT_EQ(RunDownload(task), DownloadOutcome::BadLink) << link;
        EXPECT_FALSE(std::filesystem::exists(target)) << link;
    }
    EXPECT_TRUE(server.Requests().empty());
}

// With answer 1 the queued "fresh" reply is never fetched, so the round with answer 0 finds two
// identical replies queued and gets the first.
TEST_F(DownloadTest, ExistingTargetIsAskedAboutFirst) {
    for (const int answer : {1, 0}) {
        test::WriteWholeFile(target, "left over from before");
        log.notes.clear();
        log.fileExistsAnswer = answer;
        server.Enqueue(HttpReply("fresh", "application/octet-stream"));
        const DownloadOutcome outcome = Download();
        ASSERT_FALSE(log.notes.empty());
        EXPECT_EQ(log.notes[0].first, DownloadNote::FileExists);
        if (answer == 1) {
            EXPECT_EQ(outcome, DownloadOutcome::Declined);
            EXPECT_EQ(test::ReadWholeFile(target), "left over from before");
            EXPECT_TRUE(server.Requests().empty());
        } else {
            EXPECT_EQ(outcome, DownloadOutcome::Finished);
            EXPECT_EQ(test::ReadWholeFile(target), "fresh");
        }
    }
}

// The reply pauses for 20 s after 5000 bytes. The canceller waits until some bytes have been
// counted, then sets the flag while the transfer hangs.
TEST_F(DownloadTest, CancelEndsARunningDownload) {
    ScriptedReply reply = HttpReply(std::string(100000, 'x'), "application/octet-stream");
    reply.stallAt = 5000;
    reply.stallAfterBytes = std::chrono::milliseconds(20000);
    server.Enqueue(reply);
    std::atomic<bool> cancel{false};
    DownloadTask task;
    task.link = front.baseAddress() + "/file";
    task.targetPath = target;
    task.cancel = &cancel;
    task.figures = &figures;
    std::thread canceller([&] {
        while (figures.received == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    // Must be Cancelled, not Stopped: no stallTimeout is set on this task.
    EXPECT_EQ(RunDownload(task), DownloadOutcome::Cancelled);
    canceller.join();
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace zu
