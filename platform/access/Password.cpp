/*
 * Turns passwords into storable Argon2id strings and checks them again, through libsodium. Both
 * functions first see that the library is ready, then hold the password's UTF-8 bytes in a Secret,
 * which wipes them on leaving the scope. Failure shows in the result: an empty string from
 * hashing, false from checking.
 */
#include "platform/access/Password.h"

#include "platform/files/Types.h"

#include <sodium.h>

#include <QByteArray>

namespace accesskit {

namespace {

bool sodiumReady()
{
    // sodium_init is safe to call again and from any thread.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password's bytes, wiped when they go out of scope.
class Secret {
public:
    explicit Secret(const QString& password)
    {
        // Hashing and checking both clip here; clipping in one alone would make a password with
        // trailing blanks fail.
        bytes_ = files::clip(password).toUtf8();
    }
    // data() detaches a shared array and would wipe the copy, so bytes_ must never be handed out
    // as a QByteArray.
    ~Secret() { sodium_memzero(bytes_.data(), std::size_t(bytes_.size())); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

} // namespace

std::string hashPassword(const QString& password, HashCost cost)
{
    if (!sodiumReady())
        return {};
    const bool minimum = cost == HashCost::Minimum;
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    Secret secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), ops, mem) != 0)
        return {};
    return std::string(out);
}

bool verifyPassword(const std::string& hash, const QString& password)
{
    // A string of crypto_pwhash_STRBYTES characters or more would leave no room in stored for the
    // terminating zero, which comes from the zero-filled buffer, as copy() writes none.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !sodiumReady())
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    Secret secret(password);
    return crypto_pwhash_str_verify(stored, secret.data(), secret.size()) == 0;
}

} // namespace accesskit
