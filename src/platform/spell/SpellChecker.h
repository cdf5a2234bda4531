#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// One language's dictionary of the installed Hunspell dictionaries.
class SpellChecker
{
public:
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // The dictionary of `language` ("en_US"); nothing, with the reason in
    // `error`, when it is not installed.
    static std::unique_ptr<SpellChecker> open(const QString &language, QString *error);
    // Where dictionaries are looked for; an empty text means the system's
    // folders. Tests point it elsewhere.
    static void setDictionaryFolder(const QString &folder);

    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;

private:
    SpellChecker(std::unique_ptr<Hunspell> hunspell, const QString &encoding);

    QByteArray toDictionary(const QString &word) const;
    QString fromDictionary(const std::string &word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_encoding;
};
