/*
 * Answers the root MPRIS interface: identity and desktop entry come from the controls' constants,
 * and Raise and Quit only emit the controls' request signals.
 */
#include "mprisrootadaptor.h"

#include "mprismediacontrols.h"

MprisRootAdaptor::MprisRootAdaptor(MprisMediaControls *controls)
    : QDBusAbstractAdaptor(controls)
    , m_controls(controls)
{
}

QString MprisRootAdaptor::identity() const
{
    return QString::fromUtf8(MprisMediaControls::identity);
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QString::fromLatin1(MprisMediaControls::desktopEntry);
}

void MprisRootAdaptor::Raise()
{
    emit m_controls->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    emit m_controls->quitRequested();
}
