// An https front for the loopback test server: it accepts TLS connections on
// a loopback port of its own and relays the plain bytes both ways to a
// backend port, so a test can serve https with every scripted reply of the
// LoopbackServer (stalls, broken-off replies, redirects) behind it.
//
//   zu::test::LoopbackServer server;
//   zu::test::TlsFront front(server.port());
//   setenv("SSL_CERT_FILE", front.caFile().c_str(), 1);  // trust its certificate
//   ... fetch front.baseAddress() + "/file" ...
//
// Its certificate is made afresh for each front (EC P-256, self-signed, for
// the address 127.0.0.1) and written to caFile().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zu::test {

class TlsFront {
public:
    // Throws std::runtime_error when the certificate or the socket cannot be had.
    explicit TlsFront(std::uint16_t backendPort);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    std::uint16_t port() const;
    std::string baseAddress() const;    // "https://127.0.0.1:N"
    const std::string& caFile() const;  // the certificate, PEM

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zu::test
