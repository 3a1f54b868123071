#pragma once

#include <QString>

#include <string>

namespace accesskit {

// How much work one hash costs. Minimum is for tests only.
enum class HashCost { Interactive, Minimum };

// The Argon2id string of a password (salt and limits included); empty when
// hashing failed (out of memory). Trailing blanks of the password never count,
// as in the platform's fixed-width fields.
std::string hashPassword(const QString& password, HashCost cost);
// Whether the password matches the stored string; a blank or broken string matches nothing.
bool verifyPassword(const std::string& hash, const QString& password);

} // namespace accesskit
