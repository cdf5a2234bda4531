#pragma once

#include <QString>
#include <QStringList>

#include <array>

class ListToolReport;

// What the Retrieve tab holds.
struct RetrieveOptions
{
    enum Type { EmailFolder = 0, Html = 1, Bracket = 2, Comma = 3 };

    QString inputFile;
    QString outputFile;
    int type = EmailFolder;
    // From, To, CC, Reply-To, Specify Field.
    std::array<bool, 5> fields{true, false, false, false, false};
    QString keyString;
    bool emailOnly = false;
};

// The Retrieve and Count tools of the list utility: addresses mined out of a
// saved mail folder, an HTML page or a text, written one a line to a new list
// file (which replaces an old one only when complete); and the number of
// address lines of a list. Neither removes repeats.
class AddressRetrieval
{
public:
    explicit AddressRetrieval(ListToolReport &report);

    void StartRetrieve(const RetrieveOptions &options);
    void StartCount(const QString &countFile);

    // The address part of a header value: the text in "<...>" (also written
    // "&lt;...&gt;"), else the text after "mailto:" up to a "]", else the
    // value itself.
    static QString GetEmailAddress(const QString &sEmail);

    // The header names that type 0 tests, in order, for the ticked boxes.
    static QStringList HeaderNames(const RetrieveOptions &options);
    // A line read as comma-delimited data: fields end at a comma, leading
    // blanks are skipped, a field opened by a double quote runs to the next.
    static QStringList DelimitedFields(const QString &line);

private:
    void RetrieveEmailFile(const RetrieveOptions &options);
    void RetrieveHtmlFile(const RetrieveOptions &options);
    void RetrieveBracketFile(const RetrieveOptions &options);
    void RetrieveCommaFile(const RetrieveOptions &options);
    void fail(const QString &description);
    // The end of the types 1 to 3: the failure that ended the run, or the
    // count written and the closing box.
    void retrieveDone(const QString &error, const QString &count);

    ListToolReport &m_report;
};
