/*
 * Picks the interface language from the environment variable, then the saved choice, then the
 * system languages, and installs the English translator when English wins. resolve() holds the
 * rules and takes every input as an argument; current() and isOverridden() feed it the real
 * environment and locale.
 */
#include "interfacelanguage.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {
// Trims and lowercases, then keeps the value only if it is exactly "zh" or "en"; " En " gives
// "en", "fr" gives empty.
QString known(const QString &value)
{
    const QString lower = value.trimmed().toLower();
    return InterfaceLanguage::isLanguage(lower) ? lower : QString();
}
} // namespace

bool InterfaceLanguage::isLanguage(const QString &value)
{
    return value == QLatin1String(chinese) || value == QLatin1String(english);
}

QString InterfaceLanguage::resolve(const QString &environment, const QString &choice,
                                   const QStringList &systemLanguages)
{
    if (const QString forced = known(environment); !forced.isEmpty())
        return forced;
    if (const QString chosen = known(choice); !chosen.isEmpty())
        return chosen;
    // Only the first language counts: a system in English that also lists
    // Chinese as a fallback wants English.
    const QString first = systemLanguages.value(0).toLower();
    // An empty list counts as Chinese; "zh-Hans-CN" gives "zh", "en-US" gives "en".
    return first.isEmpty() || first.startsWith(QLatin1String("zh")) ? QString::fromLatin1(chinese)
                                                                    : QString::fromLatin1(english);
}

QString InterfaceLanguage::current(const QString &choice)
{
    return resolve(qEnvironmentVariable(environmentVariable), choice,
                   QLocale::system().uiLanguages());
}

bool InterfaceLanguage::isOverridden()
{
    return !known(qEnvironmentVariable(environmentVariable)).isEmpty();
}

std::unique_ptr<QTranslator> InterfaceLanguage::install(QCoreApplication *app,
                                                        const QString &language)
{
    if (language != QLatin1String(english))
        return {};
    auto translator = std::make_unique<QTranslator>();
    // On failure the unique_ptr destroys the unused translator; on success the caller must keep
    // the returned object alive, since the application only holds its pointer.
    if (!translator->load(QStringLiteral(":/i18n/mirelo_en.qm"))) {
        qCWarning(lcPlatform) << "English translation missing, the interface stays in Chinese";
        return {};
    }
    app->installTranslator(translator.get());
    return translator;
}
