#pragma once

#include <QString>

class QObject;

// Account tests never touch the keyring of the person running them: the test
// binary starts itself again in a private environment, once with an unlocked
// keyring of its own (scripts/with-keyring.sh) and once without any session
// bus, where no secret store can be reached.
namespace SecretStoreModes {

enum class Mode { Present, Absent };
enum class Modes { Both, AbsentOnly };

// In the parent: runs the binary in each mode and returns the combined exit
// code. In a child: runs the test object.
int exec(QObject *test, Modes modes, int argc, char **argv);

// The mode the current child runs in.
Mode current();
inline bool storePresent()
{
    return current() == Mode::Present;
}

} // namespace SecretStoreModes

#define MIRELO_SECRET_STORE_TEST_MAIN(TestClass, modes)                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        return SecretStoreModes::exec(&test, modes, argc, argv);                                   \
    }
