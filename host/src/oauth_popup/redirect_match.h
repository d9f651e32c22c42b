#pragma once

#include <QString>

namespace corvanta::oauth {

// Whether a navigation target is the sign-in's redirect: both absolute, the
// same scheme and host (or both without one), and the target's path is the
// prefix's path or continues it after a "/". Port, user, query and fragment
// are not compared.
bool redirectMatches(const QString& target, const QString& prefix);

}  // namespace corvanta::oauth
