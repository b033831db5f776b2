// SHA-256 (FIPS 180-4) for the capture's frame digests. A few dozen lines of
// our own rather than a crypto library, because the capture tool is built for
// every target (Linux, Windows, WebAssembly) and only needs a fingerprint.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t state[8];      // the running hash value
    uint8_t block[64];      // bytes not yet hashed
    size_t blockFill = 0;   // how many of block are in use
    uint64_t totalBytes = 0;  // message length so far
    Sha256();
    void Add(const void* data, size_t size);
    // Finishes and returns the digest as 64 lowercase hex digits.
    std::string Hex();
};

std::string Sha256Hex(const void* data, size_t size);
