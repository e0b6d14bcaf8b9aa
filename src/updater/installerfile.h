#pragma once

#include <QString>

// Where the downloaded installer is kept and how it is checked.
namespace InstallerFile {

// The version becomes part of a file name: only letters, digits and
// ".", "_", "+", "-" are accepted, and never "..", so that a version sent by
// the service cannot point the file anywhere outside the temp folder.
bool isSafeVersion(const QString &version);

// "MireloMusic_<version>_setup.exe" in the user's temp folder; empty when
// there is no temp folder.
QString pathFor(const QString &version);

// True when the digest is given and the lower-case hex MD5 of the whole file
// equals it (compared case-insensitively).
bool matchesMd5(const QString &path, const QString &md5);

} // namespace InstallerFile
