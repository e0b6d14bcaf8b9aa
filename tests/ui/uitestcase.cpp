/*
 * Sets up the process for UI tests and gives each test a fresh Pages harness. UiHarnessEnvironment
 * keeps settings and data in a temporary home, defaults to the offscreen platform and stops the
 * shared services when destroyed; prepareApplication fixes rendering, style and the UI font.
 * UiTestCase starts the service once per test class, loads its host document, if any, before each
 * test, and afterwards resets the service's faults and drops the harness.
 */
#include "uitestcase.h"

#include "serviceprocess.h"

#include <QFont>
#include <QFontDatabase>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

UiHarnessEnvironment::UiHarnessEnvironment()
    : m_home(std::make_unique<QTemporaryDir>())
{
    // The stored login lives in the settings store: keep it in a folder of
    // this run so that no test sees another run's (or the user's) session.
    qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
    // A platform already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application::prepareProcess();
}

UiHarnessEnvironment::~UiHarnessEnvironment()
{
    UiHarness::stopServices();
}

void UiHarnessEnvironment::prepareApplication()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const QString uiFont = QStringLiteral("黑体");
    if (!QFontDatabase::families().contains(uiFont))
        QFont::insertSubstitution(uiFont, QStringLiteral("Noto Sans CJK SC"));
}

UiTestCase::UiTestCase(QByteArray host)
    : m_host(std::move(host))
{
}

void UiTestCase::initTestCase()
{
    QString error;
    QVERIFY2(UiHarness::startService(&error), qPrintable(error));
}

void UiTestCase::init()
{
    m_ui = std::make_unique<UiHarness>(UiHarness::Pages);
    if (m_host.isEmpty())
        return;
    const QString error = m_ui->load(m_host);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void UiTestCase::cleanup()
{
    UiHarness::service().resetFaults();
    m_ui.reset();
}
