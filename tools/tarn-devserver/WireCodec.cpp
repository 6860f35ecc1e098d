/*
 * Turns a JSON text into a sealed body and back by chaining the primitives declared in the header.
 * EncodeBody encrypts, then encodes as Base64, then compresses; DecodeBody undoes this in reverse
 * and gives null at the first step that fails. Nothing is kept between calls, so the key goes in
 * with each one.
 */
#include "tarn/tools/tarn-devserver/WireCodec.h"

// The format composed from its primitives; the primitives live in one backend file.
namespace Tarn::DevServer::Wire {

std::string HmacHex(std::string_view key, std::string_view data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : HmacSha256(key, data)) {
        // High half first: byte 0x3F becomes "3f".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // Padding may stand only in the last two places, and a '=' in the last but one needs
        // another after it: "QQ==" passes, "QQ=Q" does not.
        bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alpha && !pad) return std::nullopt;
    }
    return Base64DecodeChecked(text);
}

std::optional<std::string> Encrypt(std::string_view plain, std::string_view sharedKey) {
    // A fresh IV for each message; Decrypt expects it in front of the cipher text.
    std::string iv = RandomBytes(16);
    auto c = AesCbc(true, iv, plain, sharedKey);
    if (!c) return std::nullopt;
    return iv + *c;
}

std::optional<std::string> Decrypt(std::string_view ivAndCipher, std::string_view sharedKey) {
    // Without this check substr would throw on a text shorter than the IV.
    if (ivAndCipher.size() < 16) return std::nullopt;
    return AesCbc(false, ivAndCipher.substr(0, 16), ivAndCipher.substr(16), sharedKey);
}

std::string RandomToken(std::size_t length) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    // Skipped bytes can leave a batch short, so batches are drawn until the length is reached.
    while (out.size() < length) {
        for (unsigned char b : RandomBytes(length)) {
            if (b >= 248) continue;  // 248 = 4 * 62: keeps the choice uniform
            out.push_back(alphabet[b % 62]);
            if (out.size() == length) break;
        }
    }
    return out;
}

std::optional<std::string> EncodeBody(std::string_view json, std::string_view sharedKey) {
    auto sealed = Encrypt(json, sharedKey);
    if (!sealed) return std::nullopt;
    return Gzip(Base64Encode(*sealed));
}

std::optional<std::string> DecodeBody(std::string_view body, std::string_view sharedKey, std::size_t maxOutput) {
    auto text = Gunzip(body, maxOutput);
    if (!text) return std::nullopt;
    auto raw = Base64Decode(*text);
    if (!raw) return std::nullopt;
    return Decrypt(*raw, sharedKey);
}

}  // namespace Tarn::DevServer::Wire
