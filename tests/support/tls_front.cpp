#include "support/tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zu::test {

// The relay threads hold references to this State, so it must outlive them; the destructor joins
// every thread before it goes.
struct TlsFront::State {
    std::uint16_t backend = 0;
    std::uint16_t port = 0;
    int listenFd = -1;
    std::string folder, caFile;
    SSL_CTX* context = nullptr;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex mutex;
    // Relay threads are added here and only joined in the destructor. A list keeps the existing
    // thread objects in place as new ones are appended.
    std::list<std::thread> connections;

    void Relay(int client);
};

namespace {

// A self-signed certificate for 127.0.0.1, usable as its own CA.
void MakeCertificate(SSL_CTX* context, const std::string& caFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("TlsFront: no key");
    // Version value 2 is X.509 v3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
    // Valid from an hour ago to a day ahead, so small clock differences do not make it fail.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zu test front"), -1,
                               -1, 0);
    // Issuer set to the subject, so the certificate signs itself.
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // The IP subject alternative name lets clients verify the host 127.0.0.1. CA:TRUE and
    // keyCertSign let the same certificate serve as the CA file they load.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                     std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(caFile.c_str(), "w");
    if (!out) throw std::runtime_error("TlsFront: cannot write the certificate");
    PEM_write_X509(out, cert);
    std::fclose(out);
    // The server context presents this certificate and proves ownership with the same key.
    if (SSL_CTX_use_certificate(context, cert) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1)
        throw std::runtime_error("TlsFront: certificate refused");
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Loops over partial sends until every byte is out. MSG_NOSIGNAL turns a closed peer into a failed
// send instead of a SIGPIPE. Returns false on an error or a zero-byte send.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void TlsFront::State::Relay(int client) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, client);
    // The handshake and every read wait at most a moment at a time, so that
    // stopping the front is never held up by a silent client.
    timeval tick{0, 100000};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    int backendFd = -1;
    bool handshaken = false;
    // At most 100 handshake attempts. Each read waits up to 100 ms, after which OpenSSL asks to be
    // called again.
    for (int tries = 0; tries < 100 && !stopping; ++tries) {
        const int r = SSL_accept(ssl);
        if (r == 1) {
            handshaken = true;
            break;
        }
        const int e = SSL_get_error(ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
    }
    // Only a completed handshake gets a backend connection on loopback. If the connect fails, the
    // relay loop is skipped and the client is closed.
    if (handshaken) {
        backendFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(backend);
        if (::connect(backendFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) handshaken = false;
    }
    char buffer[16384];
    bool orderly = false;
    while (handshaken && !stopping) {
        // Bytes OpenSSL has already decrypted do not show on the socket, so poll would miss them;
        // they are read directly instead.
        if (SSL_pending(ssl) == 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {backendFd, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0) continue;
            // Backend data takes precedence and is encrypted out to the client. recv returning 0
            // means the backend closed in order.
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(backendFd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    orderly = n == 0;  // a reset from the backend ends the TLS connection without a close
                    break;
                }
                if (SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
                continue;
            }
            // Nothing from the client either, so poll again.
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n > 0) {
            if (!SendAll(backendFd, buffer, static_cast<std::size_t>(n))) break;
            continue;
        }
        // A read timeout shows up as WANT_READ and just repeats the loop. Any other result means
        // the client has finished or failed.
        const int e = SSL_get_error(ssl, n);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
        ::shutdown(backendFd, SHUT_WR);  // the client is done sending
        // What the backend still answers goes out before the end.
        while (!stopping) {
            // Keeps copying until the backend closes, fails or the front stops.
            pollfd p{backendFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t m = ::recv(backendFd, buffer, sizeof buffer, 0);
            if (m <= 0 || SSL_write(ssl, buffer, static_cast<int>(m)) <= 0) break;
        }
        break;
    }
    // close_notify is sent only after an orderly backend close, so a backend reset reaches the
    // client as an abrupt end.
    if (orderly) SSL_shutdown(ssl);
    SSL_free(ssl);
    if (backendFd >= 0) ::close(backendFd);
    ::close(client);
}

TlsFront::TlsFront(std::uint16_t backendPort) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.backend = backendPort;
    std::string pattern = (std::filesystem::temp_directory_path() / "zu-tls-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("TlsFront: no folder");
    s.folder = pattern;
    s.caFile = s.folder + "/front.pem";
    s.context = SSL_CTX_new(TLS_server_method());
    if (!s.context) throw std::runtime_error("TlsFront: no TLS context");
    MakeCertificate(s.context, s.caFile);

    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The address keeps port 0, so the kernel picks a free port; getsockname then reads it back
    // into addr.
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s.listenFd, 64) != 0 || ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("TlsFront: no socket");
    s.port = ntohs(addr.sin_port);
    s.acceptor = std::thread([&s] {
        while (!s.stopping) {
            pollfd p{s.listenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            // Poll first so the loop sees stopping within 100 ms even when no client connects.
            const int client = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(s.mutex);
            // Appended under the mutex, which the destructor also takes before joining.
            s.connections.emplace_back([&s, client] { s.Relay(client); });
        }
    });
}

// The acceptor is joined first so no relay can be added during the joins. The socket and context
// are released only after no thread can use them.
TlsFront::~TlsFront() {
    State& s = *state_;
    s.stopping = true;
    if (s.acceptor.joinable()) s.acceptor.join();
    std::lock_guard lock(s.mutex);
    for (auto& t : s.connections)
        if (t.joinable()) t.join();
    ::close(s.listenFd);
    SSL_CTX_free(s.context);
    std::error_code ec;
    std::filesystem::remove_all(s.folder, ec);
}

std::uint16_t TlsFront::port() const { return state_->port; }
// For clients, which must trust caFile to accept this address.
std::string TlsFront::baseAddress() const { return "https://127.0.0.1:" + std::to_string(state_->port); }
const std::string& TlsFront::caFile() const { return state_->caFile; }

}  // namespace zu::test
