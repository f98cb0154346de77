// The publisher's signature on a new program file: only the publisher's own
// Ed25519 signature of the whole file verifies, under a key given as the
// release tool prints it.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>

#include "app/update/signature.h"
#include "run_directory.h"
#include "settings/registry.h"
#include "signing.h"

namespace zu {
namespace {

using test::PublisherKey;
using test::RunDirectory;

// Continues searching after the inserted text, so a `to` that contains `from` is not rescanned.
// For example, "a\nb" with "\n"→"\r\n" gives "a\r\nb": the next search starts at 3 and finds
// nothing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Writes the public half as PEM into a memory BIO and copies it out before the unique_ptr frees
// the BIO.
std::string PemOf(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

class SignatureTest : public ::testing::Test {
protected:
    RunDirectory dir;
    PublisherKey publisher;
    std::string file = dir.File("ZuZIvi.download");
    std::string bytes = test::StandInBytes("new");
    void SetUp() override { test::WriteWholeFile(file, bytes); }
};

TEST_F(SignatureTest, OnlyThePublishersSignatureOfTheWholeFileVerifies) {
    const std::string key = publisher.PublicPem();
    const std::string good = publisher.Sign(bytes);
    EXPECT_TRUE(IsUsableUpdateKey(key));
    EXPECT_TRUE(VerifyFileSignature(file, good, key));

    PublisherKey someoneElse;
    std::string flipped = good;
    // Flips the lowest bit of byte 10 of the good signature.
    flipped[10] ^= 1;
    // A well-formed P-256 public key, used where a key of the wrong type is needed.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const struct {
        const char* what;
        std::string signature, key;
    } refused[] = {
        {"signed by someone else", someoneElse.Sign(bytes), key},
        {"checked against someone else's key", good, someoneElse.PublicPem()},
        {"one bit changed", flipped, key},
        {"cut short", good.substr(0, 63), key},
        {"one byte more", good + "x", key},
        {"no signature", "", key},
        {"no key", good, ""},
        {"a key that is not Ed25519", good, PemOf(ec.get())},
        {"a key of garbage", good, "-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n"},
    };
    // Each case changes one thing from the good pair; the text names it in the failure message.
    for (const auto& r : refused) EXPECT_FALSE(VerifyFileSignature(file, r.signature, r.key)) << r.what;
    EXPECT_FALSE(IsUsableUpdateKey(""));
    EXPECT_FALSE(IsUsableUpdateKey(PemOf(ec.get())));

    // The file changed after signing: appended to, or one byte altered.
    test::WriteWholeFile(file, bytes + "virus");
    // The same signature no longer verifies once bytes are appended to the signed file.
    EXPECT_FALSE(VerifyFileSignature(file, good, key));
    std::string altered = bytes;
    altered[altered.size() / 2] ^= 0x40;
    test::WriteWholeFile(file, altered);
    EXPECT_FALSE(VerifyFileSignature(file, good, key));
    // A file that cannot be read never verifies.
    EXPECT_FALSE(VerifyFileSignature(dir.File("missing"), good, key));
}

// Each form is the PEM with its line breaks replaced: by a literal backslash-n, by spaces, or by
// CRLF. All three must verify.
TEST_F(SignatureTest, KeyMayStandOnOneLineOfTheRegistryFile) {
    const std::string pem = publisher.PublicPem();
    const std::string signature = publisher.Sign(bytes);
    for (const std::string& form : {ReplaceAll(pem, "\n", "\\n"), ReplaceAll(pem, "\n", " "), ReplaceAll(pem, "\n", "\r\n")})
        EXPECT_TRUE(VerifyFileSignature(file, signature, form)) << form;
}

// The release tool makes a pair, signs a file and prints the registry line;
// the program reads that line from its registry and verifies the signature.
TEST_F(SignatureTest, ReleaseToolSignsWhatTheProgramVerifies) {
    // ZU_SOURCE_DIR_FOR_TESTS is given by the build so the test reaches the script in the source
    // tree.
    const std::string tool = std::string(ZU_SOURCE_DIR_FOR_TESTS) + "/tools/release-signing/zu-release-key.sh";
    const std::string keys = dir.File("keys");
    const std::string release = dir.File("ZuZIvi-2.0");
    test::WriteWholeFile(release, bytes);
    ASSERT_EQ(std::system(("bash '" + tool + "' keypair '" + keys + "' >/dev/null").c_str()), 0);
    // The private key file must be readable and writable by its owner only, with every other
    // permission bit clear.
    EXPECT_EQ(std::filesystem::status(keys + "/release-private.pem").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(std::system(("bash '" + tool + "' sign '" + keys + "/release-private.pem' '" + release + "' >/dev/null").c_str()), 0);
    const std::string line = dir.File("line.txt");
    ASSERT_EQ(std::system(("bash '" + tool + "' registry '" + keys + "/release-public.pem' > '" + line + "'").c_str()), 0);

    // RegistryReadText reads from config/ZuZIvi/registry.reg under this directory, so the tool's
    // line is placed under the Services section written just above.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    std::filesystem::create_directories(dir.File("config/ZuZIvi"));
    test::WriteWholeFile(dir.File("config/ZuZIvi/registry.reg"),
                         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZuZIvi\\Services]\n" + test::ReadWholeFile(line));
    const std::string key = RegistryReadText(RegistryRoot::LocalMachine, "SOFTWARE\\ZuZIvi\\Services\\UpdateKey");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(IsUsableUpdateKey(key)) << key;
    // The sign command leaves its signature beside the file as a .sig file.
    EXPECT_TRUE(VerifyFileSignature(release, test::ReadWholeFile(release + ".sig"), key));
    // A signature by another key is refused under the key the tool printed.
    EXPECT_FALSE(VerifyFileSignature(release, publisher.Sign(bytes), key));
}

}  // namespace
}  // namespace zu
