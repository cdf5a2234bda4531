#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class ListToolReport;

// The addresses of the remove-list files: of each line the text in "<...>"
// when it has one, else its first field, without blanks around it,
// case-folded. A whole address matches, never a part of a longer one.
class RemoveAddresses
{
public:
    // Reads every file that exists; false, with the reason in error, when
    // one cannot be read.
    bool read(const QStringList &files, QString &error);
    bool contains(const QString &address) const;
    bool isEmpty() const { return m_addresses.isEmpty(); }

    static QString key(const QString &address);

private:
    QSet<QString> m_addresses;
};

// The Remove, Merge and Split tools of the list utility. Each writes its
// output beside the target and puts it in place only once it is complete.
class ListCopyTools
{
public:
    explicit ListCopyTools(ListToolReport &report);

    // A copy of inputFile without the lines whose address is in one of the
    // remove files; a header line is copied.
    void StartRemove(const QString &inputFile, const QStringList &removeFiles,
                     const QString &outputFile);
    // The files one after another, each ending with CR LF.
    void StartMerge(const QStringList &files, const QString &outputFile);
    // Cuts the file into "<base>1.txt", "<base>2.txt", ... of numberPerFile
    // lines each in the MailingList folder.
    void StartSplit(const QString &inputFile, const QString &numberPerFile,
                    const QString &baseName);

private:
    ListToolReport &m_report;
};
