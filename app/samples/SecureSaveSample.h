#pragma once
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/core/JsonSaveData.h"

namespace Samples {

// The stored record: the save store enciphers it with the program's key as it does every
// record; inside, the note is sealed again under the user's password.
struct SealedNote : QV::JsonSaveData<SealedNote> {
    std::string salt;      // Base64 of 16 random bytes, new on every save
    std::string verifier;  // a known text sealed under the password: tells a wrong password
    std::string sealed;    // the note sealed under the password
    template <class V>
    void VisitFields(V& v) {
        v("salt", salt);
        v("verifier", verifier);
        v("sealed", sealed);
    }
};

// Teaches: a record in the save store (QV::JsonSaveData) whose contents only the user's password
// opens, with QV::EncrypterExtension (key and IV derived by PBKDF2 from the password and a fresh
// salt). Opening asks for the password; a wrong one says so and changes nothing stored; saving
// over a record needs it opened first, so a wrong password can never replace the note.
class SecureSaveSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}

    void SetPassword(const std::string& password);
    void SetNote(const std::string& note);
    bool Save();
    bool Open();
    void Forget();
    const std::string& status() const { return status_; }
    const std::string& openedNote() const { return opened_; }

protected:
    void Start() override;

private:
    void Say(const std::string& text, bool good);
    std::string Password() const;

    Engine::Ref<Engine::UI::InputField> password_, note_;
    Engine::Ref<Engine::UI::Text> statusLabel_, storedLabel_;
    std::string status_, opened_;
    bool unlocked_ = false;  // the stored record was opened (or written) with the password in the field
};

}  // namespace Samples
