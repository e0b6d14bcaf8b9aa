#pragma once

#include <QString>

// Names that are private to the user running the program (and on Windows to
// the login session), so that the programs of several users on one machine
// never see each other's single-instance lock or local server.
namespace InstanceScope {

// "u<uid>" on Unix; on Windows "s<session>-<digest of the user name>".
QString userTag();
// key + "-" + userTag().
QString scopedName(const QString &key);

} // namespace InstanceScope
