#!/bin/sh
# Makes the test PKI beside this script, once; its files are checked in and the tests load them.
# Run from anywhere as `QBPDFKit/tests/pki/make-pki.sh` (it needs the openssl command). Every
# certificate is valid for 100 years from the day it was made, and every PKCS#12 file's password
# is "pw".
#
# What it makes (each NAME as NAME.pem, NAME.key and NAME.p12 with the root in the bundle):
# - ca: the root "Test Root"; index.txt and ca.crl (DER) its record and revocation list, in
#   which "revoked" and "struck" are revoked.
# - good, revoked, forged, dead, listed, struck, secure, server, responder, stamper: issued by
#   the root with the like-named section of ca.cnf (see there for their addresses).
# - impostor: a self-signed "Impostor" that answers OCSP and stamps time in the root's stead.
# - signer and stranger: self-signed "Test Signer" <signer@example.org> identities as the engine
#   makes them, with different keys; padded: a self-signed "Padded Signer" whose certificate
#   carries 12,000 bytes of comment.
set -eu
cd "$(dirname "$0")"
pki=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp ca.cnf "$work"
cd "$work"
mkdir issued
: >index.txt
echo 1000 >serial

self_signed() { # NAME SUBJECT SECTION [openssl req options …]
    name=$1 subject=$2 section=$3
    shift 3
    openssl req -config ca.cnf -x509 -newkey rsa:2048 -nodes -days 36500 -subj "$subject" -extensions "$section" \
        -keyout "$name.key" -out "$name.pem" "$@"
    openssl pkcs12 -export -inkey "$name.key" -in "$name.pem" -passout pass:pw -out "$name.p12"
}

issue() { # NAME SECTION
    openssl req -config ca.cnf -new -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$1.csr"
    openssl ca -config ca.cnf -batch -notext -extensions "$2" -in "$1.csr" -out "$1.pem"
    openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile ca.pem -passout pass:pw -out "$1.p12"
}

self_signed ca "/CN=Test Root" root
self_signed impostor "/CN=Impostor" impostor
self_signed signer "/C=US/CN=Test Signer/emailAddress=signer@example.org" identity
self_signed stranger "/C=US/CN=Test Signer/emailAddress=signer@example.org" identity
self_signed padded "/CN=Padded Signer" root -addext "nsComment=$(head -c 12000 /dev/zero | tr '\0' x)"
issue good good
issue revoked good
issue forged forged
issue dead dead
issue listed listed
issue struck listed
issue secure secure
issue server server
issue responder responder
issue stamper stamper
openssl ca -config ca.cnf -revoke revoked.pem
openssl ca -config ca.cnf -revoke struck.pem
openssl ca -config ca.cnf -gencrl -out ca.crl.pem
openssl crl -in ca.crl.pem -outform DER -out ca.crl
rm ca.crl.pem

rm -f "$pki"/*.pem "$pki"/*.key "$pki"/*.p12 "$pki"/ca.crl "$pki"/index.txt
cp ./*.pem ./*.key ./*.p12 ca.crl index.txt "$pki"
