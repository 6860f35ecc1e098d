/*
 * Encrypts one text in two ways, keeps the results as member strings and decrypts them again from
 * those strings. Encrypt writes aes_, rijndael_ and hmac_ as a set, while Decrypt only reads them
 * and takes the key from the field as it stands at that moment, so editing the key between the two
 * is enough to provoke an error. Damage alters aes_ and leaves hmac_ as it was. A CipherError from
 * either direction ends in a catch that turns it into the result line.
 */
#include "tarn/app/samples/CipherSample.h"

#include <fmt/format.h>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/framework/core/Encrypter.h"

namespace Samples {

using QV::Encrypter;

namespace {

// The text travels as Base64(IV || cipher text): the receiver needs the IV, which is not secret.
std::string Pack(const Engine::Bytes& iv, const Engine::Bytes& cipher) { return Engine::Base64::Encode(Engine::Concat(iv, cipher)); }

// Splits what Pack joined. Both outputs are overwritten, so a caller can pass the same two buffers
// again. Failure is reported by exception, and the return value is true whenever there is one. A
// text of exactly ivBytes bytes passes and gives an empty cipher.
bool Unpack(const std::string& text, std::size_t ivBytes, Engine::Bytes& iv, Engine::Bytes& cipher) {
    auto all = Engine::Base64::Decode(text);
    if (!all) throw Engine::CipherError("the text is not Base64");
    if (all->size() < ivBytes) throw Engine::CipherError("the text is shorter than its IV");
    iv.assign(all->begin(), all->begin() + static_cast<long>(ivBytes));
    cipher.assign(all->begin() + static_cast<long>(ivBytes), all->end());
    return true;
}

}  // namespace

void CipherSample::Start() {
    SamplePage page("Cipher", "AES and Rijndael-256 in CBC mode with a fresh IV each time, an HMAC to check the "
                              "text before decrypting. Keys are 16, 24 or 32 characters.",
                    Engine::FindObjectOfType<Engine::Camera>());
    page.Label("Text", 24, 30);
    text_ = page.Field("Text to encrypt", "Meet at the fountain at noon");
    page.Label("Key", 24, 30);
    key_ = page.Field("16, 24 or 32 characters", "sample-key-for-the-cipher-demo!!");
    page.Buttons("Encrypt", [this] { Encrypt(); }, "Decrypt", [this] { Decrypt(); });
    page.Button("Damage the AES text", [this] { Damage(); }, 52);
    page.Label("AES-256, CBC, PKCS#7 (Base64 of IV + text)", 22, 30)->SetColor(SamplePage::Muted);
    aesLabel_ = page.Paragraph("", 100);
    page.Label("Rijndael, 256-bit block, CBC, zero padding", 22, 30)->SetColor(SamplePage::Muted);
    rijndaelLabel_ = page.Paragraph("", 130);
    page.Label("HMAC-SHA256 of the AES text", 22, 30)->SetColor(SamplePage::Muted);
    hmacLabel_ = page.Paragraph("", 64);
    result_ = page.Paragraph("", 96, 24);
    // Runs after the labels exist, because the null checks in Encrypt and Show would otherwise
    // skip them and leave the page blank.
    Encrypt();
}

std::string CipherSample::Key() const { return key_ ? key_->text() : std::string(); }

void CipherSample::SetInput(const std::string& text, const std::string& key) {
    if (text_) text_->SetText(text);
    if (key_) key_->SetText(key);
}

// With the default text of 28 bytes, AES pads to 32 and the 16-byte IV makes 48 bytes, or 64
// Base64 characters; Rijndael pads to one 32-byte block and its IV makes 64 bytes, or 88
// characters.
void CipherSample::Encrypt() {
    const std::string text = text_ ? text_->text() : std::string();
    const std::string key = Key();
    try {
        const Engine::Bytes aesIv = Encrypter::GetIVForAES();
        const Engine::Bytes aes = Encrypter::EncryptByAES(Engine::AsBytes(text), key, aesIv);
        const Engine::Bytes rijndaelIv = Encrypter::GetIV();  // 256-bit block: a 32-byte IV
        const Engine::Bytes rijndael = Encrypter::Encrypt(Engine::AsBytes(text), key, rijndaelIv);
        aes_ = Pack(aesIv, aes);
        rijndael_ = Pack(rijndaelIv, rijndael);
        // The HMAC covers the Base64 string with the IV in it, so Decrypt must compute it over
        // aes_ before unpacking.
        hmac_ = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(key), Engine::AsBytes(aes_));
        if (result_) result_->SetText(Colored("Encrypted " + std::to_string(text.size()) + " bytes.", SamplePage::Good));
    } catch (const Engine::CipherError& e) {
        // All three are cleared so that results of an earlier run never stand beside the error of
        // this one.
        aes_.clear();
        rijndael_.clear();
        hmac_.clear();
        if (result_) result_->SetText(Colored(std::string("Cannot encrypt: ") + e.what(), SamplePage::Bad));
    }
    Show();
}

void CipherSample::Decrypt() {
    const std::string key = Key();
    std::string line;
    try {
        const std::string expected = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(key), Engine::AsBytes(aes_));
        // A mismatch does not end the method: decryption goes on to show what a wrong key or a
        // damaged text yields. After a failed Encrypt, aes_ is empty and Unpack throws.
        if (!Engine::Cipher::ConstantTimeEquals(expected, hmac_))
            line = Colored("HMAC mismatch: wrong key or damaged text.", SamplePage::Bad) + "\n";
        Engine::Bytes iv, cipher;
        Unpack(aes_, 16, iv, cipher);
        const std::string aes = Engine::ToTextUntilZero(Encrypter::DecryptByAES(cipher, key, iv));
        Unpack(rijndael_, 32, iv, cipher);
        const std::string rijndael = Engine::ToTextUntilZero(Encrypter::Decrypt(cipher, key, iv));
        // Here line is empty only if the HMAC matched, which decides the colour.
        line += Colored("AES: " + Engine::ToValidUtf8Text(Engine::AsBytes(aes)), line.empty() ? SamplePage::Good : SamplePage::Bad);
        line += "\n" + Colored("Rijndael: " + Engine::ToValidUtf8Text(Engine::AsBytes(rijndael)),
                               line.find("mismatch") == std::string::npos ? SamplePage::Good : SamplePage::Bad);
    } catch (const Engine::CipherError& e) {
        line += Colored(std::string("Cannot decrypt: ") + e.what(), SamplePage::Bad);
    }
    if (result_) result_->SetText(line);
}

void CipherSample::Damage() {
    // The shortest AES result is the IV and one padded block, 32 bytes or 44 characters, so this
    // stops only when there is no encrypted text.
    if (aes_.size() < 30) return;
    // A character in the cipher text (past the IV's 22 Base64 characters), changed to another.
    char& c = aes_[26];
    // Character 26 holds bits of decoded bytes 19 and 20, which are cipher bytes 3 and 4. In CBC
    // mode that garbles the whole first block of plain text and flips bits in the second.
    c = c == 'A' ? 'B' : 'A';
    Show();
}

void CipherSample::Show() {
    if (aesLabel_) aesLabel_->SetText(aes_);
    if (rijndaelLabel_) rijndaelLabel_->SetText(rijndael_);
    if (hmacLabel_) hmacLabel_->SetText(hmac_);
}

std::string CipherSample::resultLine() const { return result_ ? result_->text() : std::string(); }

}  // namespace Samples
