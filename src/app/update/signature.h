// The publisher's signature on a new program file: a detached Ed25519
// signature (64 bytes) that must verify against the publisher's public key,
// which is configuration ("UpdateKey", PEM). Without a usable key nothing
// verifies.
#pragma once

#include <string>
#include <string_view>

namespace zu {

// The size of an Ed25519 signature, the whole content of a ".sig" file.
inline constexpr std::size_t kSignatureSize = 64;

// True when `keyText` holds an Ed25519 public key in PEM ("-----BEGIN PUBLIC
// KEY-----" ...). The line breaks inside may also be written as blanks or as
// the two characters "\n", so that the key fits on one line of the registry
// file.
bool IsUsableUpdateKey(std::string_view keyText);

// True only when `signature` is the publisher's Ed25519 signature of the
// whole file at `path` under the key `keyText`.
bool VerifyFileSignature(const std::string& path, std::string_view signature, std::string_view keyText);

}  // namespace zu
