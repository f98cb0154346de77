// The single-instance guard between real processes of a small program that
// takes it and then runs until told to stop.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <functional>

#include "ChildProcess.h"
#include "app/platform/single_instance.h"

namespace zu {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
protected:
    test::TempFolder session;  // stands for the user's $XDG_RUNTIME_DIR
    std::vector<test::Child> copies;

    test::Child Start(const std::string& runtimeDir) {
        return test::Spawn(ZU_INSTANCE_HOLDER, {}, {"XDG_RUNTIME_DIR=" + runtimeDir});
    }
    void SetUp() override { unsetenv("XDG_RUNTIME_DIR"); }  // children get theirs from Start()
    void TearDown() override {
        for (auto& c : copies) test::Kill(c);
        unsetenv("XDG_RUNTIME_DIR");
    }
};

// A second copy that ends with 0 and never got past the guard.
void ExpectEndedQuietly(test::Child child) {
    EXPECT_EQ(test::ReadLine(child, 10s), "");
    const int status = test::Wait(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SingleInstanceTest, SecondCopyEndsWhileTheFirstRunsAndANewOneStartsAfterIt) {
    copies.push_back(Start(session.path()));
    ASSERT_EQ(test::ReadLine(copies[0], 10s), "running\n");

    ExpectEndedQuietly(Start(session.path()));
    EXPECT_EQ(waitpid(copies[0].pid, nullptr, WNOHANG), 0) << "the first copy is not touched";

    test::Kill(copies[0]);  // however the first copy ends, its lock goes with it
    copies.clear();
    copies.push_back(Start(session.path()));
    EXPECT_EQ(test::ReadLine(copies[0], 10s), "running\n");
}

TEST_F(SingleInstanceTest, AnotherHolderOfTheLockKeepsItFromStarting) {
    setenv("XDG_RUNTIME_DIR", session.path().c_str(), 1);
    const int fd = open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ExpectEndedQuietly(Start(session.path()));
    close(fd);
    copies.push_back(Start(session.path()));
    EXPECT_EQ(test::ReadLine(copies[0], 10s), "running\n");
}

TEST_F(SingleInstanceTest, CopiesOfTwoSessionsRunSideBySide) {
    test::TempFolder otherSession;
    copies.push_back(Start(session.path()));
    copies.push_back(Start(otherSession.path()));
    EXPECT_EQ(test::ReadLine(copies[0], 10s), "running\n");
    EXPECT_EQ(test::ReadLine(copies[1], 10s), "running\n");
}

TEST(InstanceLockPath, RuntimeDirectoryElseAFolderOfTheUsersOwn) {
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(InstanceLockPath(), "/run/user/1000/ZuZIvi.instance.lock");
    test::TempFolder tmp, cache;
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    const auto fallback = tmp.path() + "/ZuZIvi-" + std::to_string(getuid()) + "/instance.lock";
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(InstanceLockPath(), fallback);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLockPath(), fallback);
    EXPECT_EQ(InstanceLockFolders(),
              (std::vector<std::string>{tmp.path() + "/ZuZIvi-" + std::to_string(getuid()),
                                        cache.path() + "/ZuZIvi-instance"}));
    unsetenv("TMPDIR");
    unsetenv("XDG_CACHE_HOME");
}

// Without XDG_RUNTIME_DIR the lock lives in a folder of the user's own. A name
// in the shared temporary folder that someone else took first (a folder of
// another user, a link) is not used, and cannot keep the program from
// starting: the lock moves to the user's cache folder.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderANameTakenFirstByAnotherUserIsPassedOver) {
    const std::string mine = "ZuZIvi-" + std::to_string(getuid());
    const struct {
        const char* what;
        std::function<void(const std::string& path)> plant;
        bool inCache;
    } cases[] = {
        {"nothing there yet", [](const std::string&) {}, false},
        {"another user's folder",
         [](const std::string& path) {
             ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
             chmod(path.c_str(), 0777);
             ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
         },
         true},
        {"a link to a folder", [](const std::string& path) { ASSERT_EQ(symlink("/", path.c_str()), 0); }, true},
        {"a folder open to others", [](const std::string& path) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             chmod(path.c_str(), 0777);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (getuid() != 0 && c.inCache && std::string(c.what) == "another user's folder") continue;  // needs root
        test::TempFolder tmp, cache;
        c.plant(tmp.path() + "/" + mine);
        const std::vector<std::string> env{"XDG_RUNTIME_DIR=", "TMPDIR=" + tmp.path(), "XDG_CACHE_HOME=" + cache.path()};
        copies.push_back(test::Spawn(ZU_INSTANCE_HOLDER, {}, env));
        ASSERT_EQ(test::ReadLine(copies.back(), 10s), "running\n");
        ExpectEndedQuietly(test::Spawn(ZU_INSTANCE_HOLDER, {}, env));
        const std::string used = (c.inCache ? cache.path() + "/ZuZIvi-instance" : tmp.path() + "/" + mine);
        struct stat st {};
        ASSERT_EQ(lstat(used.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_TRUE(std::filesystem::exists(used + "/instance.lock"));
        for (auto& copy : copies) test::Kill(copy);
        copies.clear();
    }
}

}  // namespace
}  // namespace zu
