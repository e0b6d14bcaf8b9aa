/*
 * Turns the program's arguments into one action and a tray flag, and builds the help and version
 * texts shown for them. The version comes from the build-time MIRELO_VERSION.
 */
#include "commandline.h"

#include "platform/renderbackend.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Scanned left to right, so the first --help or probe argument wins at once. Version is only
    // recorded, so "-v -h" still ends as Help.
    for (const QString &argument : arguments) {
        // Anything after "--" is not an option and is not looked at.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            line.action = Action::Help;
            return line;
        }
        if (argument == QLatin1String(RenderBackend::probeArgument)) {
            line.action = Action::ProbeRenderer;
            return line;
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
            line.action = Action::Version;
        else if (argument == QLatin1String("--minimized"))
            line.minimized = true;
    }
    return line;
}

QString CommandLine::helpText()
{
    return QStringLiteral("用法: mirelo [选项]\n"
                          "Mirelo音乐 %1\n\n"
                          "  -h, --help      显示此帮助并退出\n"
                          "  -v, --version   显示版本并退出\n"
                          "  --minimized     启动时只显示托盘图标\n")
        .arg(QStringLiteral(MIRELO_VERSION));
}

QString CommandLine::versionText()
{
    return QStringLiteral("Mirelo音乐 %1\n").arg(QStringLiteral(MIRELO_VERSION));
}
