#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace Tarn::DevServer {

// Accounts made by user/entry, in an SQLite file. Passwords are kept only as salted PBKDF2
// digests; every statement is prepared with bound values.
class AccountStore {
public:
    struct Account {
        std::string uid;
        std::string password;  // in the clear only in the value Create returns
    };

    // Opens (or makes) the database in `file`; throws std::runtime_error when it cannot.
    explicit AccountStore(const std::string& file);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    Account Create(const std::string& uuid);
    bool Verify(const std::string& uid, const std::string& password);
    std::size_t Count();

private:
    void Exec(const char* sql);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace Tarn::DevServer
