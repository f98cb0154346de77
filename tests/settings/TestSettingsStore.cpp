// The saved settings, the service configuration and the run directory on top
// of the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ScopedConfigHome.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace zu {
namespace {

using ::testing::HasSubstr;

// WriteSetting and ReadSetting use names directly in HKEY_LOCAL_MACHINE\SOFTWARE: the value is
// visible there through RegistryReadText but not under the user root, both values share one
// section in the order written, and a setting never written reads as "".
TEST(SettingsStore, ValuesLiveDirectlyInTheSoftwareKeyOfTheMachineRoot) {
    test::ScopedConfigHome home;
    WriteSetting("Zu", "张");
    WriteSetting("Zubf2", "世");
    EXPECT_EQ(ReadSetting("Zu"), "张");
    EXPECT_EQ(RegistryReadText(RegistryRoot::LocalMachine, "SOFTWARE\\Zubf2"), "世");
    EXPECT_EQ(RegistryReadText(RegistryRoot::CurrentUser, "SOFTWARE\\Zu"), "");
    EXPECT_THAT(home.ReadRegistryFile(), HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Zu\"=\"张\"\n\"Zubf2\"=\"世\"\n"));
    EXPECT_EQ(ReadSetting("Zu1"), "");
}

// A dword under the same name gives no text, and WriteSetting replaces it with a string.
TEST(SettingsStore, ANumberWrittenByAnotherProgramReadsAsEmpty) {
    test::ScopedConfigHome home;
    home.WriteRegistryFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Zums\"=dword:00000001\n");
    EXPECT_EQ(ReadSetting("Zums"), "");
    WriteSetting("Zums", "1");
    EXPECT_EQ(ReadSetting("Zums"), "1");
}

// With no file, listEndpoint and updateServer are "" while productSite falls back to
// kDefaultProductSite; written values come from HKEY_LOCAL_MACHINE\SOFTWARE\ZuZIvi\Services.
TEST(ServiceConfiguration, ReadsEveryValueAndDefaultsOnlyTheProductSite) {
    test::ScopedConfigHome home;
    auto config = ReadServiceConfig();
    EXPECT_EQ(config.listEndpoint, "");
    EXPECT_EQ(config.updateServer, "");
    EXPECT_EQ(config.productSite, kDefaultProductSite);

    home.WriteRegistryFile(
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZuZIvi\\Services]\n"
        "\"ListEndpoint\"=\"http://127.0.0.1:1\"\n\"CompanyEndpoint\"=\"http://127.0.0.1:2\"\n"
        "\"ScoringEndpoint\"=\"http://127.0.0.1:3\"\n\"ServiceSite\"=\"http://127.0.0.1:4\"\n"
        "\"ProductSite\"=\"www.product.example\"\n\"UpdateServer\"=\"http://127.0.0.1:5\"\n"
        "\"DownloadHost\"=\"http://127.0.0.1:6\"\n"
        "\"UpdateKey\"=\"-----BEGIN PUBLIC KEY-----\\nMCowBQ==\\n-----END PUBLIC KEY-----\"\n");
    config = ReadServiceConfig();
    EXPECT_EQ(config.listEndpoint, "http://127.0.0.1:1");
    EXPECT_EQ(config.companyEndpoint, "http://127.0.0.1:2");
    EXPECT_EQ(config.scoringEndpoint, "http://127.0.0.1:3");
    EXPECT_EQ(config.serviceSite, "http://127.0.0.1:4");
    EXPECT_EQ(config.productSite, "www.product.example");
    EXPECT_EQ(config.updateServer, "http://127.0.0.1:5");
    EXPECT_EQ(config.downloadHost, "http://127.0.0.1:6");
    // A backslash before n in the file stays a backslash and an n; it is not turned into a line
    // break.
    EXPECT_EQ(config.updateKey, "-----BEGIN PUBLIC KEY-----\\nMCowBQ==\\n-----END PUBLIC KEY-----");

    // An empty ProductSite falls back to the default just as a missing one does.
    RegistryWriteText(RegistryRoot::LocalMachine, "SOFTWARE\\ZuZIvi\\Services\\ProductSite", "");
    EXPECT_EQ(ReadServiceConfig().productSite, kDefaultProductSite);
}

// By default the run directory is the executable's folder; SetRunDirectory drops a trailing slash,
// and the last line puts the program folder back for later tests.
TEST(RunDirectory, IsTheProgramFolderUnlessSetWithoutTrailingSlash) {
    EXPECT_EQ(RunDirectory(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    SetRunDirectory("/tmp/zu-run/");
    EXPECT_EQ(RunDirectory(), "/tmp/zu-run");
    SetRunDirectory(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

// Sets (or, for nullptr, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is saved before the change so the destructor can restore it; a null value
    // unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Restores the saved value, or unsets the variable when it had none.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PageDirectory, IsTheRunDirectoryWhereTheUserMayWriteItElseTheUsersOwnFolder) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    SetRunDirectory(program);
    // The build folder counts as writable, so pages go there.
    EXPECT_TRUE(RunDirectoryWritable());  // the build folder
    EXPECT_EQ(PageDirectory(), program);
    // A folder that does not exist under /proc is not writable.
    SetRunDirectory("/proc/zu-no-such-folder");
    EXPECT_FALSE(RunDirectoryWritable());

    struct Case {
        const char *runtime, *cache, *home, *expected;
    };
    // XDG_RUNTIME_DIR comes first, then XDG_CACHE_HOME, then HOME/.cache, with ZuZIvi appended; an
    // unset, empty or relative variable is passed over.
    const Case cases[] = {
        {"/run/user/1000", "/home/u/.cache", "/home/u", "/run/user/1000/ZuZIvi"},
        {nullptr, "/home/u/.cache", "/home/u", "/home/u/.cache/ZuZIvi"},
        {"", "", "/home/u", "/home/u/.cache/ZuZIvi"},
        // Relative folders are not folders of the user's.
        {"run/user", "cache", "/home/u", "/home/u/.cache/ZuZIvi"},
    };
    SetRunDirectory(program);
    // Forces the run directory to count as not writable so that PageDirectory falls back to the
    // user's folders; passing nullopt at the end restores the real check, and the program folder
    // is chosen again.
    SetRunDirectoryWritable(false);
    for (const Case& c : cases) {
        // Each ScopedEnv restores its variable when the case ends.
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime), cache("XDG_CACHE_HOME", c.cache), home("HOME", c.home);
        EXPECT_EQ(PageDirectory(), c.expected) << (c.runtime ? c.runtime : "(unset)");
    }
    SetRunDirectoryWritable(std::nullopt);
    EXPECT_EQ(PageDirectory(), program);
}

}  // namespace
}  // namespace zu
