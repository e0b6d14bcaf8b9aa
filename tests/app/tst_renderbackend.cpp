/*
 * Checks how RenderBackend chooses between software rendering and OpenGL. isSoftwareRasterizer
 * classifies renderer strings. softwareOnly judges a Machine (platform, environment, device
 * folder) without loading a driver, and driverIdentity names the graphics driver found through the
 * drm folder. choose runs a probe program, stores the answer in AppSettings under that identity,
 * and runs the probe again only when the identity changes or the probe failed. init gives each
 * test a fresh cache folder and a temporary folder, and machineWith builds a fake device tree
 * inside the temporary folder.
 */
#include "platform/appsettings.h"
#include "platform/renderbackend.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The renderer choice: software where OpenGL is drawn by the CPU, told from
// the machine without loading a driver, or once from a child process whose
// answer is kept for the graphics devices it was found with.
class TestRenderBackend : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so settings and probe run counts never
    // carry over between rows.
    void init();
    void softwareRasterizers_data();
    void softwareRasterizers();
    void softwareOnly_data();
    void softwareOnly();
    void identityFollowsTheDriver();
    void probeAnswerIsKeptPerDriver_data();
    void probeAnswerIsKeptPerDriver();
    void explicitBackendIsLeftAlone();

private:
    // A machine with one render node driven by driver.
    RenderBackend::Machine machineWith(const QString &driver);
    // A probe program that prints output, exits with exitCode and counts its runs.
    QString probeProgram(const QByteArray &output, int exitCode);
    // Returns 0 when the runs file does not exist yet.
    int probeRuns() const;

    // Keeps the cache directory set up by TestSupport alive for the whole test; init replaces it.
    std::unique_ptr<QTemporaryDir> m_cache;
    // Holds the fake device tree, the probe script and the file that logs probe runs.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestRenderBackend::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    m_folder = std::make_unique<QTemporaryDir>();
}

RenderBackend::Machine TestRenderBackend::machineWith(const QString &driver)
{
    const QDir root(m_folder->path());
    RenderBackend::Machine machine;
    machine.platform = QStringLiteral("xcb");
    // Starting from an empty environment keeps the host's variables from swaying the result;
    // DISPLAY is set because driverIdentity depends on it.
    machine.environment = QProcessEnvironment();
    machine.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    machine.deviceFolder = root.filePath(QStringLiteral("dev"));
    machine.drmFolder = root.filePath(QStringLiteral("drm"));
    // Builds the fake layout: <folder>/drm/renderD128/device/driver is a symlink to
    // <folder>/drivers/<driver>, the way sysfs links a device to its driver.
    const QString device = root.filePath(QStringLiteral("drm/renderD128/device"));
    QDir().mkpath(machine.deviceFolder + QStringLiteral("/dri"));
    QDir().mkpath(device);
    QDir().mkpath(root.filePath(QStringLiteral("drivers/") + driver));
    // An earlier call in the same test may have left the link pointing at another driver, and
    // QFile::link does not replace an existing file, so the old link is removed first.
    QFile::remove(device + QStringLiteral("/driver"));
    QFile::link(root.filePath(QStringLiteral("drivers/") + driver),
                device + QStringLiteral("/driver"));
    // An empty file is enough to stand for the render node under dev/dri.
    QFile node(machine.deviceFolder + QStringLiteral("/dri/renderD128"));
    node.open(QIODevice::WriteOnly);
    return machine;
}

QString TestRenderBackend::probeProgram(const QByteArray &output, int exitCode)
{
    const QString path = m_folder->filePath(QStringLiteral("probe.sh"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // The script exits with 9 unless its first argument is --probe-renderer, so a call without
    // that argument gives no answer and logs no run. Each real run appends the line "run" to the
    // runs file, then prints output inside single quotes so that spaces and parentheses in
    // renderer strings print as-is.
    script.write("#!/bin/sh\n[ \"$1\" = --probe-renderer ] || exit 9\necho run >> \""
                 + m_folder->filePath(QStringLiteral("runs")).toUtf8() + "\"\necho '" + output
                 + "'\nexit " + QByteArray::number(exitCode) + "\n");
    // The owner-execute bit lets the script be started directly.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

int TestRenderBackend::probeRuns() const
{
    QFile runs(m_folder->filePath(QStringLiteral("runs")));
    if (!runs.open(QIODevice::ReadOnly))
        return 0;
    // Each run adds one line, so the newline count is the run count.
    return runs.readAll().count('\n');
}

void TestRenderBackend::softwareRasterizers_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");
    // The whole string with version details is passed, so matching is not by exact equality.
    QTest::addRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::addRow("softpipe") << QByteArray("softpipe") << true;
    QTest::addRow("swiftshader") << QByteArray("Google SwiftShader") << true;
    QTest::addRow("windows fallback") << QByteArray("Microsoft Basic Render Driver") << true;
    // Hardware renderer strings and an empty string are not software.
    QTest::addRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::addRow("nvidia") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
    QTest::addRow("empty") << QByteArray() << false;
}

void TestRenderBackend::softwareRasterizers()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(RenderBackend::isSoftwareRasterizer(renderer), software);
}

void TestRenderBackend::softwareOnly_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("software");
    const QStringList none;
    const QStringList renderNode { QStringLiteral("dri/renderD128") };
    // A render node under dri means hardware is reachable on both xcb and wayland.
    QTest::addRow("render node") << "xcb" << none << renderNode << false;
    QTest::addRow("render node, wayland") << "wayland" << none << renderNode << false;
    // Without a render node only software is possible; a display card node alone does not count.
    QTest::addRow("no device") << "xcb" << none << none << true;
    QTest::addRow("display card only") << "xcb" << none << QStringList { "dri/card0" } << true;
    // A top-level vendor device node counts as hardware even without a render node.
    QTest::addRow("nvidia's driver") << "xcb" << none << QStringList { "nvidia0" } << false;
    // Driver override variables that name software win over a present render node; the same
    // variables set to off or to a hardware driver do not.
    QTest::addRow("always software")
        << "xcb" << QStringList { "LIBGL_ALWAYS_SOFTWARE=1" } << renderNode << true;
    QTest::addRow("always software off")
        << "xcb" << QStringList { "LIBGL_ALWAYS_SOFTWARE=0" } << renderNode << false;
    QTest::addRow("gallium llvmpipe")
        << "xcb" << QStringList { "GALLIUM_DRIVER=llvmpipe" } << renderNode << true;
    QTest::addRow("gallium hardware")
        << "xcb" << QStringList { "GALLIUM_DRIVER=radeonsi" } << renderNode << false;
    QTest::addRow("loader swrast")
        << "xcb" << QStringList { "MESA_LOADER_DRIVER_OVERRIDE=kms_swrast" } << renderNode << true;
    // The offscreen and vnc platforms count as software whatever devices exist.
    QTest::addRow("offscreen") << "offscreen" << none << renderNode << true;
    QTest::addRow("vnc") << "vnc" << none << renderNode << true;
}

void TestRenderBackend::softwareOnly()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, devices);
    QFETCH(bool, software);
    RenderBackend::Machine machine;
    machine.platform = platform;
    machine.environment = QProcessEnvironment();
    // Each "NAME=value" entry is split at its first '='; section(…, 1) keeps the rest whole.
    for (const QString &variable : environment)
        machine.environment.insert(variable.section(QLatin1Char('='), 0, 0),
                                   variable.section(QLatin1Char('='), 1));
    // Devices are created relative to the temporary folder, so "dri/renderD128" becomes
    // <folder>/dri/renderD128.
    machine.deviceFolder = m_folder->path();
    QDir().mkpath(m_folder->filePath(QStringLiteral("dri")));
    for (const QString &device : devices) {
        QFile file(m_folder->filePath(device));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(RenderBackend::softwareOnly(machine), software);
}

void TestRenderBackend::identityFollowsTheDriver()
{
    const QString intel = RenderBackend::driverIdentity(machineWith(QStringLiteral("i915")));
    // The identity must contain the driver name. It must also be stable for the same machine and
    // change with the driver or with DISPLAY.
    QVERIFY2(intel.contains(QLatin1String("i915")), qPrintable(intel));
    // A second machineWith call rewrites the link to the same driver, so the identity must come
    // out equal.
    QCOMPARE(RenderBackend::driverIdentity(machineWith(QStringLiteral("i915"))), intel);
    QVERIFY(RenderBackend::driverIdentity(machineWith(QStringLiteral("amdgpu"))) != intel);
    RenderBackend::Machine otherDisplay = machineWith(QStringLiteral("i915"));
    otherDisplay.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    QVERIFY(RenderBackend::driverIdentity(otherDisplay) != intel);
}

void TestRenderBackend::probeAnswerIsKeptPerDriver_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("software");
    QTest::addColumn<bool>("kept");
    QTest::addRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << 0 << true
                              << true;
    QTest::addRow("gpu") << QByteArray("AMD Radeon RX 6600 (radeonsi)") << 0 << false << true;
    // The probeNoContext exit code means no OpenGL context could be made; it is kept as a software
    // answer, like a normal reply.
    QTest::addRow("no context") << QByteArray() << RenderBackend::probeNoContext << true << true;
    // Asked again at the next start.
    QTest::addRow("probe broke") << QByteArray() << 1 << true << false;
}

void TestRenderBackend::probeAnswerIsKeptPerDriver()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(bool, software);
    QFETCH(bool, kept);
    RenderBackend::Machine machine = machineWith(QStringLiteral("i915"));
    machine.probeProgram = probeProgram(output, exitCode);
    {
        AppSettings settings;
        // The first choose runs the probe once; settings goes out of scope here, so the next
        // object must read what was stored.
        QCOMPARE(RenderBackend::choose(&settings, machine), software);
        QCOMPARE(probeRuns(), 1);
    }
    AppSettings restarted;
    // rendererDriver holds the identity the answer was stored for, and it stays empty when the
    // probe broke.
    QCOMPARE(restarted.rendererDriver().isEmpty(), !kept);
    // A stored answer is reused without a run; after a broken probe the answer is software again,
    // and the probe runs a second time.
    QCOMPARE(RenderBackend::choose(&restarted, machine), software);
    QCOMPARE(probeRuns(), kept ? 1 : 2);

    // Another driver is asked again.
    RenderBackend::Machine changed = machineWith(QStringLiteral("amdgpu"));
    // The script is the same but the driver differs, so the stored identity no longer matches and
    // one more run happens in every row.
    changed.probeProgram = machine.probeProgram;
    QCOMPARE(RenderBackend::choose(&restarted, changed), software);
    QCOMPARE(probeRuns(), kept ? 2 : 3);
}

void TestRenderBackend::explicitBackendIsLeftAlone()
{
    // Either variable set by the user means the backend is already chosen. choose then returns
    // false even with LIBGL_ALWAYS_SOFTWARE=1 and a probe that would report llvmpipe, runs no
    // probe and stores nothing; the run count stays 0 across both passes.
    for (const char *variable : { "QT_QUICK_BACKEND", "QSG_RHI_BACKEND" }) {
        RenderBackend::Machine machine = machineWith(QStringLiteral("i915"));
        machine.probeProgram = probeProgram("llvmpipe", 0);
        machine.environment.insert(QString::fromLatin1(variable), QStringLiteral("opengl"));
        machine.environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        AppSettings settings;
        QVERIFY(!RenderBackend::choose(&settings, machine));
        QCOMPARE(probeRuns(), 0);
        QVERIFY(settings.rendererDriver().isEmpty());
    }
}

QTEST_MAIN(TestRenderBackend)
#include "tst_renderbackend.moc"
