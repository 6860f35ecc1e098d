/*
 * Lets the user seal a note under a password, open it again and delete it, with the record kept by
 * SealedNote. Save writes a salt, an encrypted check text and the encrypted note; Open decrypts
 * the check text first and goes on to the note only if it matches. The flag unlocked_ links the
 * two: a stored note can be saved over only after it has been opened or saved here. Results are
 * reported through Say, which also refreshes the view of the stored entry.
 */
#include "tarn/app/samples/SecureSaveSample.h"

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/framework/core/EncrypterExtension.h"

namespace Samples {

using QV::EncrypterExtension;

namespace {
// A known text sealed beside the note, so that Open can tell a right password from a wrong one.
// Changing it makes records already stored fail that check.
constexpr const char* kVerifier = "sealed-note/1";
// AES-sized blocks: the block size the save store itself uses.
constexpr int kKeyBits = 256, kBlockBits = 128;
}  // namespace

void SecureSaveSample::Start() {
    SamplePage page("Password save", "A record in the save store, sealed again under your password with PBKDF2 "
                                     "(QV::EncrypterExtension). A wrong password opens nothing and changes nothing.",
                    Engine::FindObjectOfType<Engine::Camera>());
    page.Label("Password", 24, 30);
    password_ = page.Field("Password");
    password_->SetContentType(Engine::UI::InputField::ContentType::Password);
    page.Label("Note", 24, 30);
    note_ = page.Field("Something to keep", "The key is under the third pot");
    page.Buttons("Save", [this] { Save(); }, "Open", [this] { Open(); });
    page.Button("Delete the record", [this] { Forget(); }, 52);
    statusLabel_ = page.Paragraph("", 90, 24);
    page.Label("Stored entry (as the preference store holds it)", 22, 30)->SetColor(SamplePage::Muted);
    storedLabel_ = page.Paragraph("", 200, 18);
    // Comes last because Say writes to both labels, which have to exist by then.
    Say(SealedNote::IsExist() ? "A sealed note is stored: type its password and open it." : "Nothing stored yet.", true);
}

std::string SecureSaveSample::Password() const { return password_ ? password_->text() : std::string(); }

// Setting a different password drops the unlocked state, so the stored note has to be opened again
// before a save. Setting the same one changes nothing.
void SecureSaveSample::SetPassword(const std::string& password) {
    if (password_ && password != password_->text()) {
        password_->SetText(password);
        unlocked_ = false;
    }
}

void SecureSaveSample::SetNote(const std::string& note) {
    if (note_) note_->SetText(note);
}

// The record is loaded afresh with each message, so the entry on screen follows what the store
// holds after a save or a delete.
void SecureSaveSample::Say(const std::string& text, bool good) {
    status_ = text;
    if (statusLabel_) statusLabel_->SetText(Colored(text, good ? SamplePage::Good : SamplePage::Bad));
    if (storedLabel_) {
        const SealedNote stored = SealedNote::Load();
        storedLabel_->SetText(SealedNote::IsExist() ? "salt " + stored.salt + "\nnote " + stored.sealed : "(none)");
    }
}

bool SecureSaveSample::Save() {
    const std::string password = Password();
    if (password.empty()) {
        Say("Type a password first.", false);
        return false;
    }
    // Without this, anyone could replace a stored note without knowing its password.
    if (SealedNote::IsExist() && !unlocked_) {
        Say("A note is already stored: open it with its password before saving over it.", false);
        return false;
    }
    try {
        SealedNote record;
        // A new salt for each save, so the same password and note do not give the same entry
        // twice. The 16 bytes become 24 Base64 characters, and the salt is stored in the clear
        // because Open needs it to derive the key.
        record.salt = Engine::Base64::Encode(Engine::Cipher::RandomBytes(16));
        // The check text and the note use the same password, salt and sizes, so a password that
        // opens one opens the other.
        record.verifier = EncrypterExtension::EncryptByPassword(password, record.salt, kVerifier, kKeyBits, kBlockBits);
        record.sealed = EncrypterExtension::EncryptByPassword(password, record.salt, note_ ? note_->text() : "", kKeyBits, kBlockBits);
        if (!record.Save()) {
            Say("The save store could not write the record (see the log).", false);
            return false;
        }
    } catch (const Engine::CipherError& e) {
        Say(std::string("Cannot seal the note: ") + e.what(), false);
        return false;
    }
    // Set only after the write succeeded; further saves may then replace the record without an
    // Open in between.
    unlocked_ = true;
    Say("Saved. Reopening will ask for the password.", true);
    return true;
}

bool SecureSaveSample::Open() {
    // Cleared first, so a failed attempt does not leave the text of an earlier one behind.
    opened_.clear();
    if (!SealedNote::IsExist()) {
        Say("Nothing stored yet.", false);
        return false;
    }
    const SealedNote record = SealedNote::Load();
    const std::string password = Password();
    try {
        // A wrong password can show in two ways: decryption throws and the catch below answers, or
        // it yields some other text and the comparison fails. Both paths lock the record again and
        // leave the store untouched.
        const std::string check = EncrypterExtension::DecryptByPassword(password, record.salt, record.verifier, kKeyBits, kBlockBits);
        // The comparison takes the same time wherever the texts differ, so its timing does not
        // tell how much matched.
        if (!Engine::Cipher::ConstantTimeEquals(check, kVerifier)) {
            unlocked_ = false;
            Say("Wrong password. The stored note is unchanged.", false);
            return false;
        }
        opened_ = EncrypterExtension::DecryptByPassword(password, record.salt, record.sealed, kKeyBits, kBlockBits);
    } catch (const Engine::CipherError& e) {
        unlocked_ = false;
        Say(std::string("Wrong password or a damaged record: ") + e.what(), false);
        return false;
    }
    unlocked_ = true;
    // The opened text goes into the input field too, ready to be edited and saved again.
    if (note_) note_->SetText(opened_);
    Say("Opened: " + opened_, true);
    return true;
}

// Clears the state that belonged to the record. What is typed in the password and note fields
// stays, and with no record left Save no longer asks for an Open first.
void SecureSaveSample::Forget() {
    SealedNote::Delete();
    unlocked_ = false;
    opened_.clear();
    Say("The record is deleted.", true);
}

}  // namespace Samples
