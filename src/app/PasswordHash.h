#pragma once
// The login password as stored in Config.password: "salt$hash", where salt is
// 16 random bytes and hash the SHA-256 of salt + the UTF-8 password, both in
// lower-case hex. An empty stored value means no login.

#include <QString>

namespace lumora {

class PasswordHash {
public:
    // The stored form of a password; empty for an empty password.
    static QString make(const QString& password);
    // True when the typed text is the password the stored value holds. A stored
    // value that is not in the hashed form is an old clear-text password and is
    // compared as it is (case-sensitive).
    static bool verify(const QString& typed, const QString& stored);
    static bool isHashed(const QString& stored);
};

} // namespace lumora
