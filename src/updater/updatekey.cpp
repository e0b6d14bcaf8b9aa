/*
 * Hands out the compiled-in MIRELO_UPDATE_PUBLIC_KEY as bytes.
 */
#include "updatekey.h"

namespace UpdateKey {

QByteArray builtIn()
{
    return QByteArrayLiteral(MIRELO_UPDATE_PUBLIC_KEY);
}

} // namespace UpdateKey
