#pragma once
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: the framework's cipher utilities (QV::Encrypter). A text and a key typed in become an
// AES cipher text (CBC, PKCS#7) and a Rijndael cipher text with a 256-bit block (CBC, zero
// padding), each with a fresh IV sent in front of it in Base64, plus an HMAC-SHA256 over the AES
// form so the receiver can tell a wrong key or a damaged text before decrypting. Decrypting takes
// the key from the field again: a wrong key or a damaged text shows the framework's error.
class CipherSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}

    void SetInput(const std::string& text, const std::string& key);
    void Encrypt();
    void Decrypt();
    // Flips one character of the AES text, as a transport that damages a message would.
    void Damage();

    const std::string& aesText() const { return aes_; }
    const std::string& rijndaelText() const { return rijndael_; }
    const std::string& hmacText() const { return hmac_; }
    // What the screen's result line says ("Decrypted: ..." or the error).
    std::string resultLine() const;

protected:
    void Start() override;

private:
    std::string Key() const;
    void Show();

    Engine::Ref<Engine::UI::InputField> text_, key_;
    Engine::Ref<Engine::UI::Text> aesLabel_, rijndaelLabel_, hmacLabel_, result_;
    std::string aes_, rijndael_, hmac_;
};

}  // namespace Samples
