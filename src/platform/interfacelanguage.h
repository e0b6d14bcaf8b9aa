#pragma once

#include <memory>
#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// The language of the interface. The texts are written in Chinese; English
// comes from the translation compiled into the resources (":/i18n"). The
// variable MIRELO_LANGUAGE ("zh" or "en") decides first, then the listener's
// choice on the settings page, then the system's interface languages: any
// Chinese one first gives Chinese, anything else English.
class InterfaceLanguage
{
public:
    static constexpr const char *chinese = "zh";
    static constexpr const char *english = "en";
    static constexpr const char *environmentVariable = "MIRELO_LANGUAGE";

    // Exactly "zh" or "en".
    static bool isLanguage(const QString &value);
    // "zh" or "en". choice is "zh", "en" or empty for the system's language;
    // other values count as empty.
    static QString resolve(const QString &environment, const QString &choice,
                           const QStringList &systemLanguages);
    // resolve() with MIRELO_LANGUAGE and the system's interface languages.
    static QString current(const QString &choice);
    // Whether MIRELO_LANGUAGE names a language, which then wins over the choice.
    static bool isOverridden();

    // The translator for the language, installed into the application; null
    // for Chinese or when the translation cannot be loaded (the interface then
    // stays in Chinese).
    static std::unique_ptr<QTranslator> install(QCoreApplication *app, const QString &language);
};
