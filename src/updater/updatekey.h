#pragma once

#include <QByteArray>

namespace UpdateKey {

// The publisher's public key this program was built with (the CMake option
// MIRELO_UPDATE_PUBLIC_KEY), in the form InstallerSignature takes.
QByteArray builtIn();

} // namespace UpdateKey
