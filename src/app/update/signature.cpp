/*
 * Checks a detached Ed25519 signature on a file under a PEM public key, using OpenSSL. ReadKey
 * strips the PEM markers, decodes the base64 between them, and parses the result into a key that
 * must be Ed25519. MappedFile maps the whole file read-only, because Ed25519 verifies the message
 * in a single call. VerifyFileSignature needs a signature of the right length, a key and a
 * readable regular file before it makes that one EVP_DigestVerify call.
 */
#include "app/update/signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace zu {
namespace {

constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// The key of the PEM text, when it is an Ed25519 public key.
Key ReadKey(std::string_view text) {
    const auto begin = text.find(kBegin);
    const auto end = text.find(kEnd);
    // Only the first BEGIN marker and the first END marker count; an END marker that comes before
    // BEGIN means there is no key.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return nullptr;
    std::string base64;
    const std::string_view body = text.substr(begin + kBegin.size(), end - begin - kBegin.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // A backslash that is not followed by n or r falls through to the last branch and rejects
        // the key.
        if (c == '\\' && i + 1 < body.size() && (body[i + 1] == 'n' || body[i + 1] == 'r')) {
            ++i;  // a line break written as "\n" or "\r"
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                   c == '/' || c == '=') {
            base64 += c;
        } else {
            return nullptr;
        }
    }
    // The cap of 1024 base64 characters decodes to at most 1024/4*3 = 768 bytes, exactly the size
    // of der.
    if (base64.empty() || base64.size() % 4 != 0 || base64.size() > 1024) return nullptr;
    unsigned char der[768];
    const int decoded = EVP_DecodeBlock(der, reinterpret_cast<const unsigned char*>(base64.data()),
                                        static_cast<int>(base64.size()));
    if (decoded <= 0) return nullptr;
    // EVP_DecodeBlock counts the padding as zero bytes.
    long length = decoded;
    // Each trailing '=' takes one byte off the count. For example, 60 characters ending in one '='
    // decode to 45, which becomes 44.
    for (auto it = base64.rbegin(); it != base64.rend() && *it == '='; ++it) --length;
    const unsigned char* p = der;
    Key key(d2i_PUBKEY(nullptr, &p, length));
    // p must have moved over every decoded byte, so any bytes after the DER structure reject the
    // key.
    if (!key || p != der + length || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

// The file's bytes, mapped for reading (Ed25519 signs the message whole).
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = static_cast<std::size_t>(st.st_size);
            // An empty file counts as read without mapping it, since mmap fails on zero length.
            if (size_ == 0) {
                ok_ = true;
            } else {
                void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
                if (at != MAP_FAILED) {
                    data_ = static_cast<const unsigned char*>(at);
                    ok_ = true;
                }
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool ok() const { return ok_; }
    // Gives a non-null pointer even for an empty file.
    const unsigned char* data() const { return data_ ? data_ : reinterpret_cast<const unsigned char*>(""); }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

}  // namespace

bool IsUsableUpdateKey(std::string_view keyText) { return ReadKey(keyText) != nullptr; }

bool VerifyFileSignature(const std::string& path, std::string_view signature, std::string_view keyText) {
    // A signature of the wrong length is rejected before the key is parsed or the file is opened.
    if (signature.size() != kSignatureSize) return false;
    const Key key = ReadKey(keyText);
    if (!key) return false;
    const MappedFile file(path);
    if (!file.ok()) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            file.data(), file.size()) == 1;
}

}  // namespace zu
