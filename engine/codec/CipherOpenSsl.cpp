#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "tarn/engine/codec/CipherBackend.h"

namespace Engine::Cipher::Backend {

namespace {

// Takes the oldest queued error and clears the rest, so a later failure cannot report leftovers of
// this one. With an empty queue the text is just `what`.
std::string OpenSslError(const char* what) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return std::string(what) + ": " + buffer;
}

const EVP_CIPHER* AesCbc(std::size_t keyBytes) {
    switch (keyBytes) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        default: return EVP_aes_256_cbc();
    }
}

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Gives zero-length input a non-null address, since data() of an empty span may be null. The
// length passed with it is 0.
const std::uint8_t kEmpty = 0;

}  // namespace

void AesCbcBlocksTo(ByteSpan key, ByteSpan iv, ByteSpan data, ByteSpan last, std::uint8_t* out, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CipherError(OpenSslError("Cannot create a cipher context"));
    if (EVP_CipherInit_ex(ctx.get(), AesCbc(key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        throw CipherError(OpenSslError("Cannot set up the cipher"));
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Without padding every update writes exactly its whole blocks, and the final writes nothing.
    int written = 0;
    // One context handles both parts, so the first block of `last` is chained to the final block
    // of `data`.
    for (ByteSpan part : {data, last}) {
        if (part.empty()) continue;
        if (EVP_CipherUpdate(ctx.get(), out, &written, part.data(), static_cast<int>(part.size())) != 1) {
            throw CipherError(OpenSslError("Cipher operation failed"));
        }
        out += written;
    }
    if (EVP_CipherFinal_ex(ctx.get(), out, &written) != 1) throw CipherError(OpenSslError("Cipher operation failed"));
}

Bytes HmacSha256(ByteSpan key, ByteSpan data) {
    // Sized for the largest digest OpenSSL has, then cut to the length HMAC reports.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
              data.empty() ? &kEmpty : data.data(), data.size(), out.data(), &length)) {
        throw CipherError(OpenSslError("HMAC-SHA256 failed"));
    }
    out.resize(length);
    return out;
}

Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length) {
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC_SHA1(password.empty() ? reinterpret_cast<const char*>(&kEmpty)
                                                : reinterpret_cast<const char*>(password.data()),
                               static_cast<int>(password.size()), salt.empty() ? &kEmpty : salt.data(),
                               static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                               out.data()) != 1) {
        throw CipherError(OpenSslError("PBKDF2 failed"));
    }
    return out;
}

void FillRandom(std::uint8_t* out, std::size_t count) {
    // The kernel's generator, which OpenSSL's own is seeded from: asking OpenSSL first sets up its
    // whole provider machinery (a few milliseconds at start, for a device id). OpenSSL stays the
    // fallback where the call is missing.
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::getrandom(out + filled, count - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled < count && RAND_bytes(out + filled, static_cast<int>(count - filled)) != 1)
        throw CipherError(OpenSslError("The random source failed"));
}

bool ConstantTimeEquals(ByteSpan a, ByteSpan b) { return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

}  // namespace Engine::Cipher::Backend

namespace Engine::Cipher {

struct Warmup::Thread {
    std::thread thread;
};

Warmup::Warmup() : thread_(std::make_unique<Thread>()) {
    try {
        thread_->thread = std::thread([] {
            // Fetching the save store's ciphers builds the tables every later use (on any
            // thread) then finds ready.
            for (const char* name : {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC"})
                EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, name, nullptr));
            ERR_clear_error();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first cipher sets the library up itself, as it always could.
    }
}

Warmup::~Warmup() {
    if (thread_->thread.joinable()) thread_->thread.join();
}

}  // namespace Engine::Cipher
