#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder and config folder for one test, removed afterwards.
// The logs held open by the program are closed on both ends, so no test
// writes into another test's folder.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();
    TestDataFolder(const TestDataFolder &) = delete;
    TestDataFolder &operator=(const TestDataFolder &) = delete;

    // What AppPaths::setBaseFolder was given: a second process of the test
    // shares the folders by setting the same.
    QString baseFolder() const { return m_dir.path(); }
    QString programFolder() const;
    QString configFolder() const;
    // programFolder() + "/" + relative
    QString path(const QString &relative) const;

    // Writes bytes to a file below the program folder, making its folders.
    QString writeFile(const QString &relative, const QByteArray &bytes) const;
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
};
