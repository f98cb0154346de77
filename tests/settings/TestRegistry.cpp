// The registry store over its REGEDIT4 file: what is written is read back, the
// file holds what a person would expect to read, unreadable files are kept
// aside, and a writer that dies mid-write never damages the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ScopedConfigHome.h"
#include "settings/registry.h"
#include "settings/registry_file.h"
#include "web/codecs.h"

// Declared so that StartStoppedWriter can hand this process's environment to posix_spawn, so the
// writer child resolves the same registry file path (from XDG_CONFIG_HOME and HOME) as the test.
extern char** environ;

namespace zu {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Short names for the two roots that the cases write under.
constexpr auto LM = RegistryRoot::LocalMachine;
constexpr auto CU = RegistryRoot::CurrentUser;

// "乗" is 81 5C in GBK: its second byte is a backslash.
const std::string kTrail5C = "乗";

// Each test of this fixture gets its own ScopedConfigHome, so it starts without a registry file
// left by another test.
class RegistryTest : public ::testing::Test {
protected:
    test::ScopedConfigHome home;

    // The value as the file itself holds it, read without the store's cache.
    std::optional<registry::Value> ValueInFile(std::string_view key, std::string_view name) const {
        // Parses the file text directly with registry::Parse, so a test checks what is stored on
        // disk rather than what RegistryReadText may answer from its cache; nullopt covers an
        // unparseable file, a missing key and a missing value alike.
        registry::Data data;
        if (!registry::Parse(home.ReadRegistryFile(), data)) return std::nullopt;
        // Keys in Data are held under their folded form (LargeKeyIsReadWhole finds
        // "hkey_local_machine\\software"), so the key is folded before the lookup and callers may
        // spell it in any case.
        const auto it = data.keys.find(registry::Fold(key));
        if (it == data.keys.end()) return std::nullopt;
        const auto* v = it->second.Find(name);
        if (!v) return std::nullopt;
        return *v;
    }
};

// The literal only has these two bytes when the execution character set is GBK; otherwise every
// case built on kTrail5C would test plain bytes without any backslash in them.
TEST(RegistryTestData, TrailByteCharacterEndsInBackslash) { ASSERT_EQ(kTrail5C, "\x81\x5C"); }

// One value written through the public path API, and the key and value name where it must appear
// once the file is parsed.
struct RoundTripCase {
    const char* label;
    RegistryRoot root;
    // Key path and value name joined by backslashes; the store splits them at the last backslash
    // that is not a GBK trail byte.
    std::string path;
    std::string value;
    std::string keyInFile;   // the key the value must land in
    std::string nameInFile;  // its value name there
};

// Parameterised over RoundTripCase on top of the fixture, so every case writes into a fresh config
// home.
class RegistryRoundTrip : public RegistryTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RegistryRoundTrip, WrittenValueIsReadBackAndStandsInTheFile) {
    const auto& c = GetParam();
    // Read back through the store first, then check the disk independently of any cache.
    RegistryWriteText(c.root, c.path, c.value);
    EXPECT_EQ(RegistryReadText(c.root, c.path), c.value);
    const auto inFile = ValueInFile(c.keyInFile, c.nameInFile);
    ASSERT_TRUE(inFile.has_value()) << home.ReadRegistryFile();
    EXPECT_EQ(inFile->type, registry::kTypeString);
    // Stored string data carries its terminating NUL: the "empty" case is stored as a single zero
    // byte, "李四" as its four bytes plus one.
    EXPECT_EQ(inFile->data, c.value + '\0');
    // The name keeps the spelling written; in the "defaultValue" case it is empty.
    EXPECT_EQ(inFile->name, c.nameInFile);
}

// "defaultValue" ends the path in a backslash, so the name is empty and it becomes the key's
// default value; "directlyUnderRoot" has one component, so the value sits in the root key itself;
// "loneLeadByteAtEnd" shows a value may end in an unpaired lead byte, which a path may not.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRoundTrip,
    ::testing::Values(
        RoundTripCase{"ascii", LM, "SOFTWARE\\Zums", "1", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Zums"},
        RoundTripCase{"gbk", LM, "SOFTWARE\\张三\\名字", "李四", "HKEY_LOCAL_MACHINE\\SOFTWARE\\张三", "名字"},
        RoundTripCase{"escapes", CU, "Software\\a\"b", "c:\\dir\\\"x\"\\", "HKEY_CURRENT_USER\\Software", "a\"b"},
        RoundTripCase{"trailByteKeyAndName", LM, "SOFTWARE\\" + kTrail5C + "\\值" + kTrail5C, "文" + kTrail5C + "\\",
                      "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + kTrail5C, "值" + kTrail5C},
        RoundTripCase{"empty", LM, "SOFTWARE\\Zu", "", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Zu"},
        RoundTripCase{"lineBreaks", LM, "SOFTWARE\\Zu", "a\r\nb\n", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Zu"},
        RoundTripCase{"loneLeadByteAtEnd", LM, "SOFTWARE\\Zu", "x\x81", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Zu"},
        RoundTripCase{"defaultValue", LM, "SOFTWARE\\Tokens\\", "voice", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tokens", ""},
        RoundTripCase{"directlyUnderRoot", CU, "Top", "t", "HKEY_CURRENT_USER", "Top"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, PathIsSplitAtTheLastRealBackslash) {
    // The trail byte 0x5C of "乗" is no separator: "SOFTWARE\\乗" is the value
    // "乗" of SOFTWARE, not a value "" of a key "SOFTWARE\\\x81".
    RegistryWriteText(LM, "SOFTWARE\\" + kTrail5C, "x");
    // No key "SOFTWARE\\x81" is made, so SOFTWARE has no subkeys.
    EXPECT_THAT(RegistrySubkeys(LM, "SOFTWARE"), IsEmpty());
    EXPECT_TRUE(ValueInFile("HKEY_LOCAL_MACHINE\\SOFTWARE", kTrail5C).has_value()) << home.ReadRegistryFile();
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\" + kTrail5C), "x");
}

// Key and value names match without regard to letter case; a later write under another spelling
// changes the value but not the spelling the file already holds.
TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
    RegistryWriteText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Voice\\CLSID", "{1}");
    EXPECT_EQ(RegistryReadText(LM, "software\\microsoft\\speech\\voices\\tokens\\VOICE\\clsid"), "{1}");
    RegistryWriteText(LM, "SOFTWARE\\MICROSOFT\\speech\\voices\\tokens\\voice\\clsid", "{2}");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Voice\\CLSID"), "{2}");
    const auto file = home.ReadRegistryFile();
    // "Voice" and "CLSID" keep the spelling of the first write although the second spelled them
    // otherwise.
    EXPECT_THAT(file, HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Voice]\n\"CLSID\"=\"{2}\"\n"));
    EXPECT_THAT(RegistrySubkeys(LM, "Software\\Microsoft\\Speech\\Voices\\Tokens"), ElementsAre("Voice"));
}

// The same path under the two roots names two separate keys.
TEST_F(RegistryTest, RootsAreSeparate) {
    RegistryWriteText(LM, "Software\\X", "machine");
    RegistryWriteText(CU, "Software\\X", "user");
    EXPECT_EQ(RegistryReadText(LM, "Software\\X"), "machine");
    EXPECT_EQ(RegistryReadText(CU, "Software\\X"), "user");
}

// The exact text: the header and a blank line, then one section per key, including keys that hold
// no values themselves (the root and ZuZIvi), each section followed by a blank line and parents
// before their children; GBK text is written unescaped.
TEST_F(RegistryTest, FileIsReadableRegedit4Text) {
    RegistryWriteText(LM, "SOFTWARE\\Zu", "张");
    RegistryWriteText(LM, "SOFTWARE\\ZuZIvi\\Services\\ListEndpoint", "http://127.0.0.1:8080");
    EXPECT_EQ(home.ReadRegistryFile(),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Zu\"=\"张\"\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZuZIvi]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZuZIvi\\Services]\n\"ListEndpoint\"=\"http://127.0.0.1:8080\"\n\n");
}

// Each path has an empty component, a line break in a name, or ends on a lone lead byte; the store
// writes nothing for any of them and reads them as "", so no registry file may come into being.
TEST_F(RegistryTest, MalformedPathsWriteNothing) {
    for (std::string path : {"SOFTWARE\\\\x", "\\\\x", "SOFTWARE\\a\nb\\x", "SOFTWARE\\x\x81"}) {
        RegistryWriteText(LM, path, "v");
        EXPECT_EQ(RegistryReadText(LM, path), "") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(home.registryFile())) << home.ReadRegistryFile();
}

// Files written by hand or by another program: what each value reads as.
struct FileCase {
    const char* label;
    std::string file;
    std::string path;  // under HKEY_LOCAL_MACHINE
    // What RegistryReadText returns: "" when the value is missing or is not of a text type.
    std::string expected;
};

// Parameterised over files the parser accepts, each written into a fresh config home.
class RegistryReadsFile : public RegistryTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RegistryReadsFile, ValueReadsAsExpected) {
    // The "expandString" case expects ZU_TEST_HOME to be replaced by this value and
    // "expandUnknownStays" expects its reference to ZU_TEST_UNSET left as written, so both
    // variables are fixed before the file is read.
    setenv("ZU_TEST_HOME", "/home/zu", 1);
    unsetenv("ZU_TEST_UNSET");
    home.WriteRegistryFile(GetParam().file);
    EXPECT_EQ(RegistryReadText(LM, GetParam().path), GetParam().expected);
    // Unlike in RegistryUnreadableFile, a file the parser accepts, even an empty one, is not moved
    // aside.
    EXPECT_TRUE(std::filesystem::exists(home.registryFile())) << "a readable file stays in place";
}

// The header plus the SOFTWARE section of the machine root; cases append their value lines to it.
const std::string kKey = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";

// dword, plain hex and hex(7) values read as "" since they give no text; hex(1) reads as text like
// a quoted string; hex(2) reads with environment references expanded; a trailing backslash
// continues a hex list on the next line; "lastOfTwoWins" shows names compare without case and the
// later line replaces the earlier.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryReadsFile,
    ::testing::Values(
        FileCase{"string", kKey + "\"Zu\"=\"王\"\n", "SOFTWARE\\Zu", "王"},
        FileCase{"escapedName", kKey + "\"q\\\"\"=\"x\\\"y\\\\\"\n", "SOFTWARE\\q\"", "x\"y\\"},
        FileCase{"trailByteUnescaped", kKey + "\"Zu\"=\"" + kTrail5C + "\"\n", "SOFTWARE\\Zu", kTrail5C},
        FileCase{"dwordIsNoText", kKey + "\"Zums\"=dword:00000001\n", "SOFTWARE\\Zums", ""},
        FileCase{"binaryIsNoText", kKey + "\"Zums\"=hex:31,00\n", "SOFTWARE\\Zums", ""},
        FileCase{"hexString", kKey + "\"Zums\"=hex(1):31,00\n", "SOFTWARE\\Zums", "1"},
        FileCase{"expandString", kKey + "\"P\"=hex(2):25,5a,55,5f,54,45,53,54,5f,48,4f,4d,45,25,2f,62,00\n",
                 "SOFTWARE\\P", "/home/zu/b"},
        FileCase{"expandUnknownStays", kKey + "\"P\"=hex(2):25,5a,55,5f,54,45,53,54,5f,55,4e,53,45,54,25,\\\n  00\n",
                 "SOFTWARE\\P", "%ZU_TEST_UNSET%"},
        FileCase{"multiStringIsNoText", kKey + "\"M\"=hex(7):61,00,62,00,00\n", "SOFTWARE\\M", ""},
        FileCase{"defaultValue", kKey + "@=\"d\"\n", "SOFTWARE\\", "d"},
        FileCase{"crlfAndComments", "REGEDIT4\r\n; note\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\"Zu\"=\"x\"\r\n",
                 "SOFTWARE\\Zu", "x"},
        FileCase{"lastOfTwoWins", kKey + "\"Zu\"=\"a\"\n\"zu\"=\"b\"\n", "SOFTWARE\\Zu", "b"},
        FileCase{"emptyFile", "", "SOFTWARE\\Zu", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A file replaced by another program is seen on the next read, although the store had just read
// "old".
TEST_F(RegistryTest, ChangesMadeByOthersAreSeen) {
    RegistryWriteText(LM, "SOFTWARE\\Zu", "old");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "old");
    home.WriteRegistryFile(kKey + "\"Zu\"=\"new\"\n");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "new");
    // A write starts from the file as it is now, keeping what others stored.
    RegistryWriteText(LM, "SOFTWARE\\Zu4", "100");
    // "Zu" is still "new": the write merged into the replaced file, not into what the store read
    // before.
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "new");
}

// Parameter: file contents the parser rejects.
class RegistryUnreadableFile : public RegistryTest, public ::testing::WithParamInterface<std::string> {};

// A rejected file is renamed to the registry path plus ".unreadable" with its bytes unchanged;
// reads then give "", and a write starts a new file.
TEST_P(RegistryUnreadableFile, IsKeptAsideAndTheStoreStartsEmpty) {
    const auto& broken = GetParam();
    home.WriteRegistryFile(broken);
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "");
    const auto aside = home.registryFile() + ".unreadable";
    ASSERT_TRUE(std::filesystem::exists(aside));
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);

    RegistryWriteText(LM, "SOFTWARE\\Zu", "fresh");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "fresh");

    // A second unreadable file goes beside the first, which stays as it was.
    home.WriteRegistryFile(broken + "again");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "");
    // The name already in use gets a numeric suffix, here ".unreadable.1".
    EXPECT_TRUE(std::filesystem::exists(aside + ".1"));
    std::ifstream first(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), broken);
}

// Rejected in turn: no header, a value before any key, an unterminated string, a dword of nine
// digits, a non-hex digit, a continuation at the end of the file, a root other than the two
// supported, an empty key component, and an unquoted name.
INSTANTIATE_TEST_SUITE_P(
    Broken, RegistryUnreadableFile,
    ::testing::Values("not a registry\n", "REGEDIT4\n\"Zu\"=\"value before any key\"\n",
                      kKey + "\"Zu\"=\"unterminated\n", kKey + "\"Zu\"=dword:123456789\n",
                      kKey + "\"Zu\"=hex:3g\n", kKey + "\"Zu\"=hex:31,\\\n",
                      "REGEDIT4\n[HKEY_USERS\\S-1]\n", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\\\x]\n",
                      kKey + "Zu=1\n"));

// What stands at the registry path is not a file the store can read: it is
// moved aside at once (never waited on), and the store starts empty and works.
TEST_F(RegistryTest, FifoFolderOrOversizedFileAtThePathIsSetAside) {
    // Each entry's make function puts something other than a readable file at the registry path.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"oversized file", [](const std::string& p) {
             // A valid file, but far larger than settings ever are (sparse: no disk used).
             std::ofstream(p, std::ios::binary) << kKey << "\"Zu\"=\"big\"\n";
             // 16 MiB plus one byte; the start stays parseable, so only its size can make the
             // store set it aside.
             std::filesystem::resize_file(p, (16u << 20) + 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is cleared each round so that neither the last round's registry file nor its
        // ".unreadable" copy carries over; otherwise the exists check could pass on an earlier
        // round's file.
        std::filesystem::remove_all(home.registryFolder());
        std::filesystem::create_directories(home.registryFolder());
        c.make(home.registryFile());
        // Must return without blocking: opening a FIFO for reading waits for a writer, so a plain
        // open would hang this test.
        EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "");
        EXPECT_TRUE(std::filesystem::exists(home.registryFile() + ".unreadable"));
        RegistryWriteText(LM, "SOFTWARE\\Zu", "fresh");
        EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "fresh");
        // After the write, a regular file stands at the path again.
        EXPECT_TRUE(std::filesystem::is_regular_file(home.registryFile()));
    }
}

// Many values in one key (a file of a few megabytes) are read in linear time;
// a name repeated later in the file gives the later value.
TEST_F(RegistryTest, LargeKeyIsReadWhole) {
    std::string text = kKey;
    constexpr int kValues = 60000;
    for (int i = 0; i < kValues; ++i) text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    // Lower-case "v17" matches V17 regardless of case and comes last, so V17 reads "again".
    text += "\"v17\"=\"again\"\n";
    home.WriteRegistryFile(text);
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\V0"), "0");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\V59999"), "59999");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\V17"), "again");
    registry::Data data;
    ASSERT_TRUE(registry::Parse(text, data));
    // Exactly kValues values: the repeated name replaced V17 instead of adding one more.
    EXPECT_EQ(data.keys.at("hkey_local_machine\\software").values.size(), static_cast<std::size_t>(kValues));
}

// Temporary files that writers killed before their rename left behind are
// removed when the store is first used; one that a writer still holds, an
// empty one that may have just been made, and other files stay.
TEST(RegistryStaleFiles, LeftoverTemporaryFilesAreRemovedAtStart) {
    test::ScopedConfigHome home;
    home.WriteRegistryFile(kKey + "\"Zu\"=\"kept\"\n");
    const auto folder = home.registryFolder();
    const auto file = [&](const std::string& name) { return (folder / name).string(); };
    // Each has "registry.reg." plus six characters, the form of a writer's temporary file, and
    // parseable content.
    for (const char* name : {"registry.reg.a1B2c3", "registry.reg.Zz9yX8", "registry.reg.held01"})
        std::ofstream(file(name)) << kKey << "\"Zu\"=\"half done\"\n";
    // Empty: it may be one a writer has just made, so it must survive.
    std::ofstream(file("registry.reg.empty1")).flush();
    // A set-aside file with a longer suffix; it stays.
    std::ofstream(file("registry.reg.unreadable")) << "kept aside earlier";
    std::ofstream(file("notes.txt")) << "the user's";
    // An exclusive flock stands for a live writer holding the file, which the store must leave;
    // LOCK_NB makes the assert fail rather than wait if the lock is already taken.
    const int held = open(file("registry.reg.held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    // This read is the store's first use, which triggers the cleanup, and it still finds the value
    // in registry.reg.
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "kept");

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    // Only the two unlocked, non-empty temporaries are gone.
    EXPECT_THAT(left, UnorderedElementsAre("registry.reg", "registry.reg.held01", "registry.reg.empty1",
                                           "registry.reg.unreadable", "notes.txt"));
    // Closing the descriptor releases the flock.
    close(held);
}

// One RegistryDelete path and what remains of key K afterwards.
struct DeleteCase {
    const char* label;
    std::string path;
    std::vector<std::string> valuesLeft;   // of key K
    std::vector<std::string> subkeysLeft;  // of key K
};

class RegistryDeletes : public RegistryTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // A write at a deeper path creates the keys on the way, so "S\\K\\Leaf\\x" makes Leaf with a
    // value x; "Both" is both a value of K and a subkey of K.
    void SetUp() override {
        // K holds the values "V" and "Both"; its subkeys are "Both" and "Leaf"
        // (no subkeys) and "Branch" (with the subkey "Twig").
        RegistryWriteText(LM, "S\\K\\V", "1");
        RegistryWriteText(LM, "S\\K\\Both", "2");
        RegistryWriteText(LM, "S\\K\\Both\\x", "3");
        RegistryWriteText(LM, "S\\K\\Leaf\\x", "4");
        RegistryWriteText(LM, "S\\K\\Branch\\Twig\\x", "5");
    }
    // Checks only the two names V and Both, read from the file itself.
    std::vector<std::string> ValuesOfK() const {
        std::vector<std::string> names;
        for (std::string n : {"V", "Both"})
            if (ValueInFile("HKEY_LOCAL_MACHINE\\S\\K", n)) names.push_back(n);
        return names;
    }
};

// RegistryDelete removes a value of that name when one exists; only otherwise does it remove a
// subkey of that name, and only one without subkeys.
TEST_P(RegistryDeletes, TheValueElseTheKeyWithoutSubkeys) {
    RegistryDelete(LM, GetParam().path);
    EXPECT_EQ(ValuesOfK(), GetParam().valuesLeft);
    EXPECT_EQ(RegistrySubkeys(LM, "S\\K"), GetParam().subkeysLeft);
}

// "both" in lower case removes the value Both and leaves the key Both; Branch stays because it has
// Twig; "None" matches nothing and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDeletes,
    ::testing::Values(
        DeleteCase{"value", "S\\K\\V", {"Both"}, {"Both", "Branch", "Leaf"}},
        DeleteCase{"valueBeforeKeyOfTheSameName", "S\\K\\both", {"V"}, {"Both", "Branch", "Leaf"}},
        DeleteCase{"keyWithoutSubkeys", "S\\K\\Leaf", {"V", "Both"}, {"Both", "Branch"}},
        DeleteCase{"keyWithSubkeysStays", "S\\K\\Branch", {"V", "Both"}, {"Both", "Branch", "Leaf"}},
        DeleteCase{"nothingOfThatName", "S\\K\\None", {"V", "Both"}, {"Both", "Branch", "Leaf"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The first delete removes the value CLSID, leaving MSSam empty, and the second removes MSSam
// itself; then a key holding a value but no subkeys is removed together with that value.
TEST_F(RegistryTest, DeletingAKeyTakesItsValues) {
    RegistryWriteText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam\\CLSID", "{x}");
    RegistryDelete(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam\\CLSID");
    RegistryDelete(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam");
    EXPECT_THAT(RegistrySubkeys(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens"), IsEmpty());
    RegistryWriteText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam\\Other", "y");
    RegistryDelete(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam");
    EXPECT_THAT(RegistrySubkeys(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens"), IsEmpty());
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MSSam\\Other"), "");
}

// The ScopedConfigHome folder is used first; an empty or relative XDG_CONFIG_HOME is ignored, just
// as an unset one, in favour of HOME/.config.
TEST(RegistryFilePath, FollowsXdgConfigHome) {
    test::ScopedConfigHome home;
    EXPECT_EQ(RegistryFilePath(), home.folder() + "/ZuZIvi/registry.reg");
    // HOME is saved so it can be put back at the end; a missing HOME comes back as an empty
    // string.
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    for (const char* relative : {"", "relative/dir"}) {
        setenv("XDG_CONFIG_HOME", relative, 1);
        EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/ZuZIvi/registry.reg") << relative;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/ZuZIvi/registry.reg");
    setenv("HOME", oldHome.c_str(), 1);
}

// Starts the writer child, which stops itself after its temporary file is
// complete and before it renames it over the registry file.
pid_t StartStoppedWriter(const std::string& path, const std::string& value) {
    // ZU_REGISTRY_WRITER names the writer child program to spawn.
    std::string program = ZU_REGISTRY_WRITER;
    // Program name, path and value, then the null terminator; the child returns 2 unless it gets
    // exactly these two arguments.
    std::vector<char*> argv{program.data(), const_cast<char*>(path.c_str()), const_cast<char*>(value.c_str()),
                            nullptr};
    pid_t pid = 0;
    // -1 on spawn failure, which the caller catches with its pid > 0 assertion.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

TEST_F(RegistryTest, WriterKilledBeforeRenameLeavesTheOldFileIntact) {
    RegistryWriteText(LM, "SOFTWARE\\Zu", "旧");
    const auto before = home.ReadRegistryFile();

    const pid_t child = StartStoppedWriter("SOFTWARE\\Zu", "new value");
    ASSERT_GT(child, 0);
    int status = 0;
    // WUNTRACED makes waitpid report the child's SIGSTOP, so the test goes on only once the
    // temporary file is complete and before the rename.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    // If the child had exited instead, it ran past the rename, and the kill point could not be
    // checked.
    ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended before reaching the rename";

    // The new content is complete in a temporary file beside the registry file.
    bool tempHoldsNewValue = false;
    // Any file in the folder other than the registry file is taken to be the writer's temporary
    // file.
    for (const auto& entry : std::filesystem::directory_iterator(home.registryFolder())) {
        if (entry.path() == home.registryFile()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        tempHoldsNewValue |= std::string(std::istreambuf_iterator<char>(in), {}).find("new value") != std::string::npos;
    }
    EXPECT_TRUE(tempHoldsNewValue);

    // SIGKILL ends the stopped child without its ever running the rename.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Byte for byte as before: the rename never happened.
    EXPECT_EQ(home.ReadRegistryFile(), before);
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "旧");
    // A later write still succeeds and keeps the old value despite the temporary file left behind.
    RegistryWriteText(LM, "SOFTWARE\\Zu4", "100");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu"), "旧");
    EXPECT_EQ(RegistryReadText(LM, "SOFTWARE\\Zu4"), "100");
}

}  // namespace
}  // namespace zu
