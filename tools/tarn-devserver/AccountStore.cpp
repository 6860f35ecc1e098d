#include "tarn/tools/tarn-devserver/AccountStore.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

#include "tarn/tools/tarn-devserver/WireCodec.h"

namespace Tarn::DevServer {

namespace {

// The count is not stored with the account, so changing it makes the digests already in a database
// stop matching.
constexpr int kIterations = 20000;

// Returns 32 raw bytes, the output size of SHA-256, not hex. Both inputs are passed with their
// lengths, so zero bytes in the random salt are kept.
std::string Digest(const std::string& password, const std::string& salt) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), kIterations,
                      EVP_sha256(), sizeof out, out);
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

// Owns one prepared statement for the length of a scope. In the methods below it is declared after
// the lock, so it is finalized before the mutex is released.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    // Parameters are numbered from 1, but result columns from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy, so the string may go away before the step.
    void Text(int i, const std::string& s) { sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const std::string& s) { sqlite3_bind_blob(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    std::string ColumnBlob(int i) {
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        // SQLite gives a null pointer for NULL and for a zero-length blob; both become an empty
        // string. The bytes are copied because the pointer dies with the next step or finalize.
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
    }
};

}  // namespace

AccountStore::AccountStore(const std::string& file) {
    // A failed open usually still leaves a handle, which holds the error text and needs closing.
    // The destructor does not run after a throwing constructor, so it is closed here, after the
    // text is copied.
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + file + ": " + error);
    }
    // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    Exec("CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY, salt BLOB NOT NULL, digest BLOB NOT NULL, "
         "uuid TEXT NOT NULL, created INTEGER NOT NULL)");
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

void AccountStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite and has to be copied before it is freed.
        std::string text = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error("accounts: " + text);
    }
}

AccountStore::Account AccountStore::Create(const std::string& uuid) {
    Account account{Wire::RandomToken(16), Wire::RandomToken(24)};
    std::string salt = Wire::RandomBytes(16);
    std::string digest = Digest(account.password, salt);
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO accounts (uid, salt, digest, uuid, created) VALUES (?1, ?2, ?3, ?4, ?5)");
    s.Text(1, account.uid);
    s.Blob(2, salt);
    s.Blob(3, digest);
    s.Text(4, uuid);
    sqlite3_bind_int64(s.stmt, 5, static_cast<sqlite3_int64>(std::time(nullptr)));
    // A uid that already exists violates the primary key and ends here as an exception; there is
    // no second try. The account is returned only once its row is in.
    if (sqlite3_step(s.stmt) != SQLITE_DONE) throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db_));
    return account;
}

bool AccountStore::Verify(const std::string& uid, const std::string& password) {
    std::string salt, digest;
    {
        // The lock covers just the read. Salt and digest are copied out so that the 20000
        // iterations below do not hold up other callers.
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT salt, digest FROM accounts WHERE uid = ?1");
        s.Text(1, uid);
        if (sqlite3_step(s.stmt) != SQLITE_ROW) return false;
        salt = s.ColumnBlob(0);
        digest = s.ColumnBlob(1);
    }
    return Wire::DigestEquals(Digest(password, salt), digest);
}

std::size_t AccountStore::Count() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COUNT(*) FROM accounts");
    // COUNT gives a row even for an empty table, so this 0 stands for a failed step.
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(s.stmt, 0));
}

}  // namespace Tarn::DevServer
