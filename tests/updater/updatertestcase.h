#pragma once

#include "updateserver.h"

#include <memory>
#include <QByteArray>
#include <QObject>

class AppUpdater;
class QTemporaryDir;

// An updater test program: one update server the program is pointed at, and
// for every test a fresh updater whose temporary folder (where it downloads)
// is a new one of its own.
class UpdaterTestCase : public QObject
{
    Q_OBJECT

public:
    UpdaterTestCase();
    ~UpdaterTestCase() override;

protected:
    void startProgram();
    void startTest();
    void endTest();

    std::unique_ptr<UpdateServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<AppUpdater> m_updater;

private slots:
    void initTestCase() { startProgram(); }
    void init() { startTest(); }
    void cleanup() { endTest(); }

private:
    QByteArray m_tmpBase;
};
