#pragma once

#include "uiharness.h"

#include <memory>
#include <QByteArray>
#include <QObject>

class QTemporaryDir;

// A test program of pages in a window of their own: the service starts once,
// every test gets a fresh harness with the host document loaded (none when it
// is empty), and the service's faults are switched off after each test.
class UiTestCase : public QObject
{
    Q_OBJECT

public:
    explicit UiTestCase(QByteArray host = {});

protected:
    std::unique_ptr<UiHarness> m_ui;

private slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    QByteArray m_host;
};

// Test programs of pages keep their settings and account data in folders of
// their own and draw with the program's control style.
#define MIRELO_UI_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        UiHarnessEnvironment environment;                                                          \
        QApplication app(argc, argv);                                                              \
        UiHarnessEnvironment::prepareApplication();                                                \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

class UiHarnessEnvironment
{
public:
    UiHarnessEnvironment();
    ~UiHarnessEnvironment();
    static void prepareApplication();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};
