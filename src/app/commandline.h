#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. --help and --version
// are answered before any window or display is needed.
struct CommandLine
{
    // ProbeRenderer: the hidden child run that prints the OpenGL renderer's
    // name (see RenderBackend).
    enum class Action { Run, Help, Version, ProbeRenderer };

    Action action = Action::Run;
    // Start in the tray, the main window hidden.
    bool minimized = false;

    // The arguments without the program's name. Options of Qt itself
    // (-platform, -style, ...) and unknown ones are left alone.
    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();
};
