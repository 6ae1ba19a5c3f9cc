#pragma once

#include <QString>

// The temporary address the EMail tab builds from a user name and one of the service's domains.
namespace email_address {

// The address made of `login`, "@" and `domain`, with every space turned into "-".
QString candidate(const QString& login, const QString& domain);

// Whether the whole of `text` is an address: one or more of A-Z, a-z, 0-9 and "._%+-", then "@",
// one or more of A-Z, a-z, 0-9, "." and "-", then "." and 2 to 64 letters A-Z or a-z. Nothing may
// come before or after ("ok@example.com junk" is no address); letters outside A-Z are refused.
bool isValid(const QString& text);

}  // namespace email_address
