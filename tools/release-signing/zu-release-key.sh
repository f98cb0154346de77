#!/usr/bin/env bash
# The publisher's release key: makes the Ed25519 key pair that signs new
# program files, signs a release, and prints the registry line that gives the
# program the public key. Needs the openssl command (Debian: openssl).
#
#   zu-release-key.sh keypair DIR          DIR/release-private.pem (0600) and
#                                          DIR/release-public.pem
#   zu-release-key.sh sign PRIVATE FILE    writes FILE.sig, the 64-byte signature,
#                                          to publish beside FILE (link + ".sig")
#   zu-release-key.sh verify PUBLIC FILE   checks FILE against FILE.sig
#   zu-release-key.sh registry PUBLIC      the "UpdateKey" line for the
#                                          [HKEY_LOCAL_MACHINE\SOFTWARE\ZuZIvi\Services]
#                                          key of registry.reg
#
# The private key never belongs in the repository or beside the program: keep
# it offline. Anyone who has it can replace the users' program.
set -euo pipefail

usage() {
  sed -n '6,13p' "$0" >&2
  exit 2
}

[ $# -ge 2 ] || usage
case "$1" in
  keypair)
    dir="$2"
    mkdir -p "$dir"
    if [ -e "$dir/release-private.pem" ]; then
      echo "zu-release-key: $dir/release-private.pem exists; not overwritten" >&2
      exit 1
    fi
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$dir/release-private.pem")
    openssl pkey -in "$dir/release-private.pem" -pubout -out "$dir/release-public.pem"
    echo "private key: $dir/release-private.pem (keep it offline)"
    echo "public key:  $dir/release-public.pem"
    ;;
  sign)
    [ $# -eq 3 ] || usage
    openssl pkeyutl -sign -rawin -inkey "$2" -in "$3" -out "$3.sig"
    [ "$(stat -c %s "$3.sig")" -eq 64 ] || { echo "zu-release-key: not an Ed25519 key: $2" >&2; rm -f "$3.sig"; exit 1; }
    echo "signature: $3.sig"
    ;;
  verify)
    [ $# -eq 3 ] || usage
    openssl pkeyutl -verify -pubin -inkey "$2" -rawin -in "$3" -sigfile "$3.sig"
    ;;
  registry)
    # One line: the PEM's line breaks written as \n, which the program reads back.
    printf '"UpdateKey"="%s"\n' "$(awk 'BEGIN{ORS="\\n"} {print}' "$2" | sed 's/\\n$//')"
    ;;
  *)
    usage
    ;;
esac
