// The workbook reader: .xlsx files made here with libzip, .xls files made
// with xlwt and two written by the spreadsheet program itself; the header row,
// the data start and the list lines; cell texts in the user's regional forms;
// damaged and unknown files refused with a clear message.
#include "ExcelWorkbook.h"
#include "LogLines.h"
#include "PeerProcess.h"
#include "RepositoryFiles.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "clsZevizidExcel.h"

#include <QtTest>

#include <zip.h>

#include <map>

// Lets ExcelCell values travel in a QTest data column, as cellTextInRegionalForms_data needs.
Q_DECLARE_METATYPE(ExcelCell)

namespace {

// A small .xlsx workbook. A cell is given as "B3=value" with an optional kind:
//   "B3=Name"          a shared string ("B3=" the empty text)
//   "B3=rich:An|n"     a shared string in runs, with a phonetic guide
//   "B3=is:Bob"        an inline string
//   "B3=str:Cy"        a formula's text result
//   "B3=n:1.5"         a number; "n1:" in the built-in date format 14,
//                      "n2:" in the first of ownNumberFormats, "n3:" ...
//   "B3=b:1"           a truth value
//   "B3=e:#DIV/0!"     an error value
//   "B3=d:2023-02-13T00:00:00"  a date written as a date
// The worksheets are stored in parts numbered backwards, with a chart sheet
// between them, so the workbook's list is the only order to go by.
struct XlsxSheet
{
    QString name;
    QStringList cells;
};

// A whole workbook: its worksheets in workbook order, its own number formats, which get ids from
// 164 upward and are reached by "n2:", "n3:" and so on, and whether dates count from 1904.
struct XlsxSpec
{
    QList<XlsxSheet> sheets;
    QStringList ownNumberFormats;
    bool date1904 = false;
};

using Parts = QList<std::pair<QString, QByteArray>>;

// Escapes <, >, & and double quotes for both element text and attribute values; single quotes pass
// through unchanged.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Turns each spec into a cell element and groups the cells by row number. Shared strings are
// appended to the caller's list as it goes, so their indexes run across all sheets of the
// workbook. Rows come out in ascending order because std::map sorts them; cells within a row keep
// the order they were given in.
QByteArray sheetXml(const XlsxSheet &sheet, QStringList &sharedStrings)
{
    // Captures the column letters, the row digits, an optional kind prefix and the rest as the
    // value; DotMatchesEverythingOption keeps line breaks in values such as "is:Bob\r\nBrown".
    static const QRegularExpression cellSpec(
        QStringLiteral("^([A-Z]+)([0-9]+)=(?:(rich|is|str|n[0-9]*|b|e|d):)?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    std::map<int, QString> rows;
    for (const QString &spec : sheet.cells) {
        const auto m = cellSpec.match(spec);
        Q_ASSERT(m.hasMatch());
        const QString ref = m.captured(1) + m.captured(2);
        const QString kind = m.captured(3);
        const QString value = m.captured(4);
        QString cell;
        // Plain and rich texts both become shared strings, and the cell holds only the string's
        // index: the third string added to the list is written as <v>2</v>.
        if (kind.isEmpty() || kind == QLatin1String("rich")) {
            QString item = QStringLiteral("<t>%1</t>").arg(esc(value));
            if (kind == QLatin1String("rich")) {
                item.clear();
                for (const QString &run : value.split(QLatin1Char('|')))
                    item += QStringLiteral("<r><rPr><b/></rPr><t xml:space=\"preserve\">%1</t></r>")
                                .arg(esc(run));
                // The phonetic guide "PH" follows the runs, so a reader must leave it out to get
                // the plain text that stringsOfEveryKind expects.
                item += QStringLiteral("<rPh sb=\"0\" eb=\"1\"><t>PH</t></rPh>");
            }
            sharedStrings << item;
            cell = QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>")
                       .arg(ref)
                       .arg(sharedStrings.size() - 1);
        } else if (kind == QLatin1String("is")) {
            cell = QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                       .arg(ref, esc(value));
        } else if (kind.startsWith(QLatin1Char('n'))) {
            // "n" alone writes no style; "n1" gives s="1", the built-in date format 14, and "n2"
            // gives s="2", the first own format.
            const QString style =
                kind.size() > 1 ? QStringLiteral(" s=\"%1\"").arg(kind.mid(1)) : QString();
            cell = QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, style, value);
        } else {
            // b, e, d and str keep the kind as the t attribute; only str also gets a formula, so
            // its value is a formula's stored result.
            const QString formula =
                kind == QLatin1String("str") ? QStringLiteral("<f>A1</f>") : QString();
            cell = QStringLiteral("<c r=\"%1\" t=\"%2\">%3<v>%4</v></c>")
                       .arg(ref, kind, formula, esc(value));
        }
        // Keyed by the row digits as a number, so row 10 sorts after row 9 rather than after row
        // 1.
        rows[m.captured(2).toInt()] += cell;
    }
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>");
    for (const auto &[row, cells] : rows)
        xml += QStringLiteral("<row r=\"%1\">%2</row>").arg(row).arg(cells);
    xml += QStringLiteral("</sheetData></worksheet>");
    return xml.toUtf8();
}

// Builds every part of the package in memory as name and bytes, so a test can replace or drop a
// part before writeZip packs it.
Parts xlsxParts(const XlsxSpec &spec)
{
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                       "relationships/");
    Parts parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                  "package/2006/content-types\"/>"});
    parts.append(
        {QStringLiteral("_rels/.rels"),
         QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                        "openxmlformats.org/package/2006/relationships\"><Relationship "
                        "Id=\"rId1\" Type=\"%1officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>")
             .arg(rel)
             .toUtf8()});

    QStringList sharedStrings;
    QString sheets;
    QString relations;
    const qsizetype count = spec.sheets.size();
    for (qsizetype i = 0; i < count; ++i) {
        // With three sheets, the first is stored as sheet3.xml and the last as sheet1.xml, while
        // each sheetId and rId equal the part number.
        const qsizetype number = count - i; // parts numbered backwards
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(number),
                      sheetXml(spec.sheets.at(i), sharedStrings)});
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                      .arg(esc(spec.sheets.at(i).name))
                      .arg(number);
        relations += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2worksheet\" "
                                    "Target=\"worksheets/sheet%1.xml\"/>")
                         .arg(number)
                         .arg(rel);
        // The chart sheet is listed right after the first worksheet, so it sits between worksheets
        // in the workbook's list; the part its relationship targets is not among the parts
        // written.
        if (i == 0) {
            sheets += QStringLiteral("<sheet name=\"Chart1\" sheetId=\"90\" r:id=\"rId90\"/>");
            relations += QStringLiteral("<Relationship Id=\"rId90\" Type=\"%1chartsheet\" "
                                        "Target=\"/xl/chartsheets/sheet1.xml\"/>")
                             .arg(rel);
        }
    }
    // One target here is relative to the workbook and the other is absolute from the package root.
    relations += QStringLiteral("<Relationship Id=\"rId98\" Type=\"%1sharedStrings\" "
                                "Target=\"sharedStrings.xml\"/>"
                                "<Relationship Id=\"rId99\" Type=\"%1styles\" "
                                "Target=\"/xl/styles.xml\"/>")
                     .arg(rel);
    parts.append(
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral("<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas."
                        "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"%1\">"
                        "<workbookPr date1904=\"%2\"/><sheets>%3</sheets></workbook>")
             .arg(rel.chopped(1), spec.date1904 ? QStringLiteral("1") : QStringLiteral("0"), sheets)
             .toUtf8()});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                  QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                                 "openxmlformats.org/package/2006/relationships\">%1"
                                 "</Relationships>")
                      .arg(relations)
                      .toUtf8()});
    // One list for all sheets, joined into <si> items in the order sheetXml added them, so a
    // cell's index points at its own text.
    parts.append({QStringLiteral("xl/sharedStrings.xml"),
                  QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas."
                                 "openxmlformats.org/spreadsheetml/2006/main\"><si>%1</si></sst>")
                      .arg(sharedStrings.join(QStringLiteral("</si><si>")))
                      .toUtf8()});
    QString formats;
    // Style 0 is general and style 1 is the built-in format 14; own formats take ids 164 upward
    // and styles 2 upward, in the same order.
    QString styles = QStringLiteral("<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
    for (qsizetype i = 0; i < spec.ownNumberFormats.size(); ++i) {
        formats += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                       .arg(164 + i)
                       .arg(esc(spec.ownNumberFormats.at(i)));
        styles += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(164 + i);
    }
    parts.append({QStringLiteral("xl/styles.xml"),
                  QStringLiteral("<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas."
                                 "openxmlformats.org/spreadsheetml/2006/main\"><numFmts>%1"
                                 "</numFmts><cellXfs>%2</cellXfs></styleSheet>")
                      .arg(formats, styles)
                      .toUtf8()});
    return parts;
}

// Creates or truncates the file at path and adds each part; any failure discards the archive and
// returns false, and otherwise the result of zip_close decides.
bool writeZip(const QString &path, const Parts &parts)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, data] : parts) {
        // The archive copies the bytes when it is closed; parts outlives it.
        zip_source_t *source =
            zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// Turns each header value into text with clsZevizidExcel::CellText, the form the offered headers
// are compared in.
QStringList texts(const QVariantList &values)
{
    QStringList result;
    for (const QVariant &value : values)
        result << clsZevizidExcel::CellText(value);
    return result;
}

// The workbook of most tests: its first sheet's used range starts at B3, the
// headers are in row 4 of it, below a title that is not in column 1.
XlsxSpec contactsWorkbook()
{
    // Row 9 has an empty email and only a number, and row 10 has a date but no number. These give
    // the empty lines and empty fields the listLines rows expect. The second sheet has its header
    // in A1, and the one own format is reached by "n2:".
    return {{{QStringLiteral("Contacts"),
              {"C3=Contacts 2023",
               "B6=Email",
               "C6=Name",
               "D6=n:2024",
               "E6=Joined",
               "F6=Score",
               "G6=Member",
               "B7=ann@example.com",
               "C7=Ann, Lee",
               "D7=n:5",
               "E7=n1:44970",
               "F7=n:1.5",
               "G7=b:1",
               "B8=bob@example.com",
               "C8=is:Bob\r\nBrown",
               "D8=n:6",
               "E8=n2:44970.75",
               "F8=e:#DIV/0!",
               "G8=b:0",
               "B9=",
               "D9=n:7",
               "B10=cy@example.com",
               "C10=str:Cy",
               "E10=d:2023-02-13T00:00:00"}},
             {QStringLiteral("Second"), {"A1=Email", "A2=dee@example.com"}}},
            {QStringLiteral("dd/mm/yyyy hh:mm")}};
}

} // namespace

// Each test gets a new data folder and a ScriptedDialogs that records the message boxes the reader
// asks for, both dropped in cleanup.
class TestExcelReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sheetsInWorkbookOrderAndChosenByName();
    void listLines_data();
    void listLines();
    void errorCellEmptiesTheListAndIsLogged();
    void errorInHeaderRowOffersNoColumns();
    void nothingBeforeASheetIsActive();
    void fileKindBySignatureNotName();
    void stringsOfEveryKind();
    void datesByNumberFormat_data();
    void datesByNumberFormat();
    void date1904Workbook();
    void cellTextInRegionalForms_data();
    void cellTextInRegionalForms();
    void xlsWrittenByXlwt();
    void xlsWrittenBySpreadsheetProgram_data();
    void xlsWrittenBySpreadsheetProgram();
    void missingFileIsNotFound();
    void outsideEntitiesAreNotRead();
    void unreadableFilesGiveAClearMessage_data();
    void unreadableFilesGiveAClearMessage();
    void damagedSheetFailsWhenChosen_data();
    void damagedSheetFailsWhenChosen();
    void lastCellOfTheGridIsRead();
    void partsUnpackWithinBounds_data();
    void partsUnpackWithinBounds();
    void columnLetters_data();
    void columnLetters();

private:
    QString writeWorkbook(const XlsxSpec &spec, const QString &name = QStringLiteral("book.xlsx"));

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestExcelReader::initTestCase()
{
    // US English by default, so dates such as 2/13/2023 and decimal points match the expected
    // texts; cellTextInRegionalForms sets this back after using its own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestExcelReader::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestExcelReader::cleanup()
{
    m_dialogs.reset();
    m_folder.reset();
}

// Fails with qFatal rather than QVERIFY because it returns a path; a workbook that cannot be
// written ends the whole run.
QString TestExcelReader::writeWorkbook(const XlsxSpec &spec, const QString &name)
{
    const QString path = m_folder->path(name);
    if (!writeZip(path, xlsxParts(spec)))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestExcelReader::sheetsInWorkbookOrderAndChosenByName()
{
    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(writeWorkbook(contactsWorkbook()), false));
    QCOMPARE(excel.GetWorkSheets(), (QStringList{"Contacts", "Second"}));
    QVERIFY(excel.ActiveSheet().isEmpty());

    excel.SetActiveSheet(QStringLiteral("SECOND")); // names are found case-free
    QCOMPARE(excel.ActiveSheet(), QStringLiteral("Second"));
    QCOMPARE(excel.CreateMailingList({"Email"}), QStringLiteral("dee@example.com\r\n"));

    // Chart1 appears in the workbook's list but is not offered as a worksheet, so choosing it
    // throws.
    QVERIFY_THROWS_EXCEPTION(ExcelError, excel.SetActiveSheet(QStringLiteral("Chart1")));
    QCOMPARE(excel.ActiveSheet(), QStringLiteral("Second")); // unchanged by the failure
    QVERIFY(m_dialogs->messages().isEmpty());
}

// Each row gives a sheet's cells, the headers chosen, the headers the reader must offer and the
// resulting list, one CRLF-ended line per data row.
void TestExcelReader::listLines_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("lines");

    const XlsxSpec contacts = contactsWorkbook();
    const QStringList headers{"Email", "Name", "2024", "Joined", "Score", "Member"};
    // Commas inside a value become semicolons and line breaks become a space, because fields are
    // joined by commas: "Ann, Lee" gives "Ann; Lee", and "Bob\r\nBrown" gives "Bob Brown".
    QTest::newRow("range from B3, header in its row 4")
        << contacts.sheets.first().cells << QStringList{"Email", "Name"} << headers
        << QStringLiteral("ann@example.com,Ann; Lee\r\nbob@example.com,Bob Brown\r\n\r\n"
                          "cy@example.com,Cy\r\n");
    // Chosen names are listed in the chosen order, a name with no column is dropped, and a name
    // given twice gives its column twice.
    QTest::newRow("chosen order, a name found nowhere, a column taken twice")
        << contacts.sheets.first().cells << QStringList{"Name", "Nowhere", "Email", "Email"}
        << headers
        << QStringLiteral("Ann; Lee,ann@example.com,ann@example.com\r\n"
                          "Bob Brown,bob@example.com,bob@example.com\r\n,\r\n"
                          "Cy,cy@example.com,cy@example.com\r\n");
    QTest::newRow("a number header is offered, never matched")
        << contacts.sheets.first().cells << QStringList{"2024", "Email"} << headers
        << QStringLiteral("ann@example.com\r\nbob@example.com\r\n\r\ncy@example.com\r\n");
    // Dates show in the US short form with a time only when there is one: 44970.75 is 18:00, shown
    // as 6:00:00 PM; truth values show as True and False.
    QTest::newRow("dates, truth values, empty cells between")
        << contacts.sheets.first().cells << QStringList{"Joined", "Member", "Email"} << headers
        << QStringLiteral("2/13/2023,True,ann@example.com\r\n"
                          "2/13/2023 6:00:00 PM,False,bob@example.com\r\n,\r\n"
                          "2/13/2023,,cy@example.com\r\n");
    QTest::newRow("no chosen name matches") << contacts.sheets.first().cells << QStringList{"Nope"}
                                            << headers << QStringLiteral("\r\n\r\n\r\n\r\n");
    // Column A is empty in rows 1 to 10, so the header row is taken to be row 11, and B1 and C5
    // above it give no lines.
    QTest::newRow("nothing in column 1 of rows 1 to 10: header row 11")
        << QStringList{"B1=Report", "C5=x", "A11=Email", "B11=Name", "A12=x@y.example", "B12=X"}
        << QStringList{"Name", "Email"} << QStringList{"Email", "Name"}
        << QStringLiteral("X,x@y.example\r\n");
    QTest::newRow("header row 11 holding addresses is data")
        << QStringList{"B1=Report", "A11=a@b.example", "B11=Ann", "A12=d@e.example", "B12=Dee"}
        << QStringList{"a@b.example", "Ann"} << QStringList{"a@b.example", "Ann"}
        << QStringLiteral("a@b.example,Ann\r\nd@e.example,Dee\r\n");
    // The header row's cells are addresses, so row 1 is also listed; a row with only its first or
    // only its second value still gives a line.
    QTest::newRow("first row holds addresses: no row lost, empty first or second value")
        << QStringList{"A1=a@b.example", "B1=Ann", "A2=d@e.example", "B3=Cy"}
        << QStringList{"a@b.example", "Ann"} << QStringList{"a@b.example", "Ann"}
        << QStringLiteral("a@b.example,Ann\r\nd@e.example\r\n,Cy\r\n");
    // C2 is the only cell, so there is a header and no data row, and the list is empty.
    QTest::newRow("header alone: fewer rows than the data start")
        << QStringList{"C2=Email"} << QStringList{"Email"} << QStringList{"Email"} << QString();
    // Cells holding only empty text offer no columns at all.
    QTest::newRow("empty worksheet")
        << QStringList{"A1=", "B2="} << QStringList{"Email"} << QStringList() << QString();
}

// Replaces the contacts sheets with one sheet of the row's cells but keeps the own number format,
// so "n2:" cells still resolve; no row may write to the error log.
void TestExcelReader::listLines()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, offered);
    QFETCH(QString, lines);

    XlsxSpec spec = contactsWorkbook();
    spec.sheets = {{QStringLiteral("Sheet1"), cells}};
    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(writeWorkbook(spec), false));
    excel.SetActiveSheet(QStringLiteral("Sheet1"));
    QCOMPARE(texts(excel.getMailingListColumns()), offered);
    QCOMPARE(excel.CreateMailingList(chosen), lines);
    QVERIFY(logLines(modUtility::LogFile::Error).isEmpty());
}

void TestExcelReader::errorCellEmptiesTheListAndIsLogged()
{
    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(writeWorkbook(contactsWorkbook()), false));
    excel.SetActiveSheet(QStringLiteral("Contacts"));

    const QVariantList headers = excel.getMailingListColumns();
    QCOMPARE(headers.at(2).typeId(), QMetaType::Double); // numbers stay numbers
    // Score holds #DIV/0! in row 8, so the whole list comes back empty rather than with a gap, and
    // exactly one log line names the error value.
    QCOMPARE(excel.CreateMailingList({"Email", "Score"}), QString());
    const QStringList logged = logLines(modUtility::LogFile::Error);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().startsWith("clsZevizidExcel_CreateMailingList: ")
                 && logged.first().contains("#DIV/0!"),
             qPrintable(logged.first()));
    // The same sheet still gives the columns without the error.
    QVERIFY(excel.CreateMailingList({"Email", "2024"}).startsWith("ann@example.com\r\n"));
}

// An error value among the headers gives no columns at all and one log line.
void TestExcelReader::errorInHeaderRowOffersNoColumns()
{
    XlsxSpec spec;
    spec.sheets = {{QStringLiteral("S"), {"A1=Email", "B1=e:#REF!", "A2=a@b.example"}}};
    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(writeWorkbook(spec), false));
    excel.SetActiveSheet(QStringLiteral("S"));
    QVERIFY(excel.getMailingListColumns().isEmpty());
    const QStringList logged = logLines(modUtility::LogFile::Error);
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith("getMailingListColumns error: "));
}

// Before ConnectExcel both calls throw. After it, with no sheet chosen, the column and list calls
// return empty results instead of throwing.
void TestExcelReader::nothingBeforeASheetIsActive()
{
    clsZevizidExcel excel;
    QVERIFY_THROWS_EXCEPTION(ExcelError, excel.GetWorkSheets());
    QVERIFY_THROWS_EXCEPTION(ExcelError, excel.SetActiveSheet(QStringLiteral("Contacts")));
    QVERIFY(excel.ConnectExcel(writeWorkbook(contactsWorkbook()), false));
    QVERIFY(excel.getMailingListColumns().isEmpty());
    QCOMPARE(excel.CreateMailingList({"Email"}), QString());

    // A second workbook replaces the first and drops its active sheet.
    excel.SetActiveSheet(QStringLiteral("Contacts"));
    XlsxSpec other;
    other.sheets = {{QStringLiteral("Other"), {"A1=Email"}}};
    QVERIFY(excel.ConnectExcel(writeWorkbook(other, QStringLiteral("other.xlsx")), false));
    QVERIFY(excel.ActiveSheet().isEmpty());
    QCOMPARE(excel.GetWorkSheets(), QStringList{"Other"});
}

// A zip package named .xls is read as xlsx, and a copy of the binary workbook named .xlsx is read
// as xls.
void TestExcelReader::fileKindBySignatureNotName()
{
    clsZevizidExcel excel;
    QVERIFY(
        excel.ConnectExcel(writeWorkbook(contactsWorkbook(), QStringLiteral("book.xls")), false));
    QCOMPARE(excel.GetWorkSheets().first(), QStringLiteral("Contacts"));

    const QString binary = m_folder->path(QStringLiteral("binary.xlsx"));
    QVERIFY(QFile::copy(RepositoryFiles::path("tests/platform/fixtures/excel/Test97.xls"), binary));
    QVERIFY(excel.ConnectExcel(binary, false));
    QCOMPARE(excel.GetWorkSheets(), (QStringList{"Sheet1-ASC", "Sheet2"}));
}

// Reads the sheet through ExcelWorkbook directly. It checks that rich runs are joined, spaces are
// kept, escapes of the _xHHHH_ form are decoded ("a_x000D__x000A_b" gives "a\r\nb"), and escaped
// markup characters come back as written.
void TestExcelReader::stringsOfEveryKind()
{
    XlsxSpec spec;
    spec.sheets = {{QStringLiteral("S"),
                    {"A1=rich:Ann|e Lee", "A2=is:  padded  ", "A3=str:a_x000D__x000A_b",
                     "A4=Tab_x0009_here", "A5= ", "A6=<&>\"'"}}};
    const auto workbook = ExcelWorkbook::open(writeWorkbook(spec));
    const ExcelSheet sheet = workbook->readSheet(0);
    QCOMPARE(sheet.rowCount(), 6u);
    QCOMPARE(sheet.cell(1, 1).text, QStringLiteral("Anne Lee")); // runs without the guide
    QCOMPARE(sheet.cell(2, 1).text, QStringLiteral("  padded  "));
    QCOMPARE(sheet.cell(3, 1).text, QStringLiteral("a\r\nb"));
    QCOMPARE(sheet.cell(4, 1).text, QStringLiteral("Tab\there"));
    QCOMPARE(sheet.cell(5, 1).text, QStringLiteral(" ")); // a blank is a value
    QCOMPARE(sheet.cell(6, 1).text, QStringLiteral("<&>\"'"));
}

// The rows expect a format to count as a date only when its first section has date or time letters
// outside quotes, backslash escapes and bracketed colour or locale marks; [h] elapsed hours counts
// as time.
void TestExcelReader::datesByNumberFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("isDate");

    QTest::newRow("day month year") << "dd/mm/yyyy" << true;
    QTest::newRow("time") << "h:mm AM/PM" << true;
    QTest::newRow("elapsed hours") << "[h]:mm" << true;
    QTest::newRow("colour mark") << "[Red]0.00" << false;
    QTest::newRow("quoted letters") << "\"days\" 0" << false;
    QTest::newRow("escaped letter") << "0\\d" << false;
    QTest::newRow("currency mark") << "[$-409]#,##0.00" << false;
    QTest::newRow("date in the second section only") << "0.00;dd/mm/yyyy" << false;
    QTest::newRow("scientific") << "0.00E+00" << false;
    QTest::newRow("locale and date") << "[$-409]mmmm d, yyyy" << true;
}

// A1 uses the row's own format, A2 the built-in format 14 and A3 no format, so only A1's kind
// depends on the row; the number 45000.5 is kept either way.
void TestExcelReader::datesByNumberFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, isDate);

    XlsxSpec spec;
    spec.ownNumberFormats = {format};
    spec.sheets = {{QStringLiteral("S"), {"A1=n2:45000.5", "A2=n1:45000", "A3=n:45000"}}};
    const ExcelSheet sheet = ExcelWorkbook::open(writeWorkbook(spec))->readSheet(0);
    QCOMPARE(sheet.cell(1, 1).kind, isDate ? ExcelCell::Kind::Date : ExcelCell::Kind::Number);
    QCOMPARE(sheet.cell(1, 1).number, 45000.5);
    QCOMPARE(sheet.cell(2, 1).kind, ExcelCell::Kind::Date); // built-in date format
    QCOMPARE(sheet.cell(3, 1).kind, ExcelCell::Kind::Number);
}

// In a 1904 workbook, serial 0 is 1 January 1904, and 43508 is 13 February 2023, the same day that
// serial 44970 gives in the 1900 system, 1462 days later.
void TestExcelReader::date1904Workbook()
{
    XlsxSpec spec;
    spec.date1904 = true;
    spec.sheets = {{QStringLiteral("S"), {"A1=n1:0", "A2=n1:43508"}}};
    const ExcelSheet sheet = ExcelWorkbook::open(writeWorkbook(spec))->readSheet(0);
    QCOMPARE(sheet.cell(1, 1).toDateTime(), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    QCOMPARE(sheet.cell(2, 1).toDateTime(), QDateTime(QDate(2023, 2, 13), QTime(0, 0)));
}

// Each row pairs a default locale with a cell and the text it must show. Numbers use the locale's
// decimal mark with no grouping and at most 15 significant digits, so 0.1 + 0.2 shows as 0.3.
// Dates use the locale's short form, with the time added only when it is not zero.
void TestExcelReader::cellTextInRegionalForms_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<ExcelCell>("cell");
    QTest::addColumn<QString>("text");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("number, US") << us << ExcelCell::fromNumber(1234567.25) << "1234567.25";
    QTest::newRow("number, German") << de << ExcelCell::fromNumber(1234567.25) << "1234567,25";
    QTest::newRow("whole number") << us << ExcelCell::fromNumber(123456789012.0) << "123456789012";
    QTest::newRow("15 digits") << us << ExcelCell::fromNumber(0.1 + 0.2) << "0.3";
    QTest::newRow("date, US") << us << ExcelCell::fromDate(23459) << "3/23/1964";
    QTest::newRow("date, German") << de << ExcelCell::fromDate(23459) << "23.03.1964";
    QTest::newRow("date and time, German")
        << de << ExcelCell::fromDate(23459.5) << "23.03.1964 12:00:00";
    // 0.75 has no day part, so only the time, 18:00:00, is shown.
    QTest::newRow("time alone") << de << ExcelCell::fromDate(0.75) << "18:00:00";
    QTest::newRow("true") << de << ExcelCell::fromBoolean(true) << "True";
    QTest::newRow("text as it is") << de << ExcelCell::fromText(" 1,5 ") << " 1,5 ";
}

void TestExcelReader::cellTextInRegionalForms()
{
    QFETCH(QLocale, locale);
    QFETCH(ExcelCell, cell);
    QFETCH(QString, text);

    // The default locale is restored before the comparison, so a failing QCOMPARE does not leave
    // the locale changed for the rows that follow.
    QLocale::setDefault(locale);
    const auto shown = cell.toText();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(shown, std::optional<QString>(text));
    // An error cell has no text at all, as opposed to an empty one.
    QVERIFY(!ExcelCell::fromError(QStringLiteral("#N/A")).toText());
}

// Writes a workbook through python3 and the xlwt module. It has a number among the headers, a date
// and a date-time format, truth values, an error cell and an empty second sheet; the test then
// reads it back.
void TestExcelReader::xlsWrittenByXlwt()
{
    VV_REQUIRE_PROGRAM(python, "/usr/bin/python3");
    const QString path = m_folder->path(QStringLiteral("xlwt.xls"));
    const QString script = QStringLiteral(R"(
import sys, datetime, xlwt
book = xlwt.Workbook()
people = book.add_sheet("People")
for column, header in enumerate(["Email", "Name", 2024, "Joined", "Seen", "Member", "Bad"]):
    people.write(0, column, header)
dates = xlwt.easyxf(num_format_str="yyyy-mm-dd")
moments = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
people.write(1, 0, "ann@example.com"); people.write(1, 1, "Ann, Lee\nJr")
people.write(1, 2, 1.5); people.write(1, 3, datetime.date(2023, 2, 13), dates)
people.write(1, 4, datetime.datetime(2023, 2, 13, 18, 0), moments)
people.write(1, 5, True); people.write(2, 5, False)
people.row(2).set_cell_error(6, "#DIV/0!")
people.write(2, 0, "b\u00f6b@example.com"); people.write(2, 1, 42)
book.add_sheet("Empty")
book.save(sys.argv[1])
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    QVERIFY(process.waitForFinished(30000));
    // A missing xlwt module skips the test unless CI is set; any other failure fails the test with
    // python's error output.
    if (process.exitCode() != 0) {
        const QByteArray why = process.readAllStandardError();
        if (qEnvironmentVariableIsSet("CI") || !why.contains("No module named"))
            QFAIL(why.constData());
        QSKIP("python3-xlwt not installed");
    }

    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(path, false));
    QCOMPARE(excel.GetWorkSheets(), (QStringList{"People", "Empty"}));
    excel.SetActiveSheet(QStringLiteral("People"));
    QCOMPARE(texts(excel.getMailingListColumns()),
             (QStringList{"Email", "Name", "2024", "Joined", "Seen", "Member", "Bad"}));
    // The number header 2024 is never matched, so it adds no field; row 3 has no date or time, its
    // name is the number 42, and its address keeps its non-ASCII letter.
    QCOMPARE(excel.CreateMailingList({"Joined", "Seen", "Name", "Email", "2024", "Member"}),
             QStringLiteral("2/13/2023,2/13/2023 6:00:00 PM,Ann; Lee Jr,ann@example.com,True\r\n"
                            ",,42,b\u00f6b@example.com,False\r\n"));
    QCOMPARE(excel.CreateMailingList({"Email", "Bad"}), QString());
    // The first error-log line ends with the error value found in column Bad.
    QVERIFY(logLines(modUtility::LogFile::Error).first().endsWith("#DIV/0!"));

    excel.SetActiveSheet(QStringLiteral("Empty"));
    QVERIFY(excel.getMailingListColumns().isEmpty());
    QCOMPARE(excel.CreateMailingList({"Email"}), QString());
}

// Two binary files, one per format version, each with its sheet names and the list expected from
// its first sheet.
void TestExcelReader::xlsWrittenBySpreadsheetProgram_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("lines");

    QTest::newRow("BIFF8") << "Test97.xls" << QStringList{"Sheet1-ASC", "Sheet2"}
                           << QStringLiteral("Date,3/23/1964\r\nINTEGER,12345\r\nFloat,1.29\r\n"
                                             "Double,1234567.89012345\r\n"
                                             "Formula,1246912.89012345\r\nData,1234567.89\r\n"
                                             "BIG INTEGER,123456789012\r\n");
    QTest::newRow("BIFF5") << "Test95.xls" << QStringList{"Sheet1-ASC", "Sheet1-ASC (2)"}
                           << QStringLiteral("Date,3/23/1964\r\nINTEGER,12345\r\nFloat,1.29\r\n"
                                             "Double,1234567.89012345\r\n"
                                             "Formula,1246912.89012345\r\nBIG NUM,123456789.01\r\n"
                                             "BIG INTEGER,12345678901\r\n");
}

void TestExcelReader::xlsWrittenBySpreadsheetProgram()
{
    QFETCH(QString, file);
    QFETCH(QStringList, sheets);
    QFETCH(QString, lines);

    clsZevizidExcel excel;
    QVERIFY(
        excel.ConnectExcel(RepositoryFiles::path("tests/platform/fixtures/excel/" + file), false));
    QCOMPARE(excel.GetWorkSheets(), sheets);
    excel.SetActiveSheet(sheets.first());
    QCOMPARE(texts(excel.getMailingListColumns()), (QStringList{"ASC", "This Data is 'ASC Only'"}));
    QCOMPARE(excel.CreateMailingList({"ASC", "This Data is 'ASC Only'"}), lines);
}

void TestExcelReader::missingFileIsNotFound()
{
    const QString path = m_folder->path(QStringLiteral("nowhere.xlsx"));
    clsZevizidExcel excel;
    QVERIFY(!excel.ConnectExcel(path, false));
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Vevivade"));
    QCOMPARE(m_dialogs->messages().first().buttons, QMessageBox::Ok);
    QCOMPARE(m_dialogs->lastMessageText(),
             "The MS Excel template - " + path + " could not be found !");
}

// sheet2.xml holds the first worksheet, Contacts, because parts are numbered backwards. Here it is
// replaced by one that declares an external entity pointing at a file holding SECRET. The cell
// text must not contain that file's contents.
void TestExcelReader::outsideEntitiesAreNotRead()
{
    Parts parts = xlsxParts(contactsWorkbook());
    const QString secret = m_folder->writeFile(QStringLiteral("secret.txt"), "SECRET");
    for (auto &[name, contents] : parts)
        if (name == QLatin1String("xl/worksheets/sheet2.xml"))
            contents = "<!DOCTYPE w [<!ENTITY e SYSTEM \"file://" + secret.toUtf8()
                       + "\">]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                         "<is><t>Email&e;</t></is></c></row></sheetData></worksheet>";
    const QString path = m_folder->path(QStringLiteral("entity.xlsx"));
    QVERIFY(writeZip(path, parts));
    const ExcelSheet sheet = ExcelWorkbook::open(path)->readSheet(0);
    QVERIFY2(!sheet.cell(1, 1).text.contains("SECRET"), qPrintable(sheet.cell(1, 1).text));
}

// Each row gives a file's bytes and the start of the message they must cause: bytes that are no
// workbook give one message, and workbooks cut short or altered give another.
void TestExcelReader::unreadableFilesGiveAClearMessage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The bytes of a complete xlsx file, written in a temporary folder that is removed when the
    // lambda returns.
    const QByteArray xlsx = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xlsx"));
        writeZip(path, xlsxParts(contactsWorkbook()));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QFile test97(RepositoryFiles::path("tests/platform/fixtures/excel/Test97.xls"));
    QVERIFY(test97.open(QIODevice::ReadOnly));
    const QByteArray xls = test97.readAll();

    const QString notWorkbook = QStringLiteral("The file is not an Excel workbook");
    const QString damaged = QStringLiteral("The Excel workbook is damaged");
    QTest::newRow("empty file") << QByteArray() << notWorkbook;
    QTest::newRow("text") << QByteArray("Email,Name\r\na@b.example,Ann\r\n") << notWorkbook;
    // Half an xlsx still starts with the zip signature but lacks the zip's central directory,
    // which sits at its end, so it counts as damaged rather than as no workbook.
    QTest::newRow("xlsx cut short") << xlsx.left(xlsx.size() / 2) << damaged;
    QTest::newRow("zip signature alone") << QByteArray("PK\x03\x04") << damaged;
    QTest::newRow("xls cut short") << xls.left(xls.size() / 2) << damaged;
    QTest::newRow("xls header alone") << xls.left(512) << damaged;
    QFile test95(RepositoryFiles::path("tests/platform/fixtures/excel/Test95.xls"));
    QVERIFY(test95.open(QIODevice::ReadOnly));
    QByteArray longLabel = test95.readAll();
    // The first cell text "ASC" (record 0x0204 of 11 bytes) claims 65535 characters.
    const QByteArray label("\x04\x02\x0b\x00\x00\x00\x00\x00\x0f\x00\x03\x00", 12);
    const qsizetype labelAt = longLabel.indexOf(label);
    QVERIFY(labelAt > 0);
    longLabel[labelAt + 10] = char(0xFF);
    longLabel[labelAt + 11] = char(0xFF);
    QTest::newRow("xls text longer than its record") << longLabel << damaged;
    // A sheet's declared size, which FreeXL makes room for cell by cell:
    // BIFF8 gives the end row in 32 bits, BIFF5 the end column in 16.
    QByteArray tall = xls;
    const qsizetype tallAt = tall.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    QVERIFY(tallAt > 0);
    // Writes 65537 as the 32-bit end row, 8 bytes after the match, past the rows the grid can
    // hold.
    qToLittleEndian<quint32>(65537, tall.data() + tallAt + 8);
    QTest::newRow("xls sheet taller than the grid") << tall << damaged;
    QFile test95Again(test95.fileName());
    QVERIFY(test95Again.open(QIODevice::ReadOnly));
    QByteArray wide = test95Again.readAll();
    const qsizetype wideAt = wide.indexOf(QByteArray("\x00\x02\x0a\x00", 4));
    QVERIFY(wideAt > 0);
    // Writes 257 as the 16-bit end column, 10 bytes after the match, past the columns the grid can
    // hold.
    qToLittleEndian<quint16>(257, wide.data() + wideAt + 10);
    QTest::newRow("xls sheet wider than the grid") << wide << damaged;
    QByteArray scrambled = xls;
    // Sets every seventh byte after the first 512 to 0xFF, so the header the "xls header alone"
    // row keeps is left as it was.
    for (qsizetype i = 512; i < scrambled.size(); i += 7)
        scrambled[i] = char(0xFF);
    QTest::newRow("xls scrambled") << scrambled << damaged;
}

// The file is always named bad.xls, so the message depends on the bytes alone; afterwards no
// workbook is held and GetWorkSheets throws.
void TestExcelReader::unreadableFilesGiveAClearMessage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString path = m_folder->writeFile(QStringLiteral("bad.xls"), bytes);
    clsZevizidExcel excel;
    QVERIFY(!excel.ConnectExcel(path, false));
    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest &shown = m_dialogs->messages().first();
    QCOMPARE(shown.title, QStringLiteral("Connect Excel"));
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QVERIFY2(shown.text.startsWith(text) && shown.text.contains(path), qPrintable(shown.text));
    QVERIFY(shown.text.endsWith(" ) \r\n\r\nYou are requested to install Microsoft Excel on this "
                                "PC before using this feature."));
    QVERIFY_THROWS_EXCEPTION(ExcelError, excel.GetWorkSheets());
}

// Each row gives a part and the bytes to put in its place; empty bytes mean the part is dropped
// from the package.
void TestExcelReader::damagedSheetFailsWhenChosen_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("workbook part missing") << "xl/workbook.xml" << QByteArray();
    QTest::newRow("workbook not XML") << "xl/workbook.xml" << QByteArray("<workbook><sheets>");
    QTest::newRow("sheet not XML") << "xl/worksheets/sheet2.xml" << QByteArray("<worksheet");
    QTest::newRow("sheet part missing") << "xl/worksheets/sheet2.xml" << QByteArray();
    const QByteArray sheet = "<worksheet><sheetData><row r=\"1\">%1</row></sheetData></worksheet>";
    QTest::newRow("shared string out of range")
        << "xl/worksheets/sheet2.xml"
        << QByteArray(sheet).replace("%1", "<c r=\"A1\" t=\"s\"><v>99</v></c>");
    QTest::newRow("bad cell reference")
        << "xl/worksheets/sheet2.xml"
        << QByteArray(sheet).replace("%1", "<c r=\"1A\"><v>1</v></c>");
    QTest::newRow("number not a number")
        << "xl/worksheets/sheet2.xml"
        << QByteArray(sheet).replace("%1", "<c r=\"A1\"><v>x</v></c>");
    QTest::newRow("row zero") << "xl/worksheets/sheet2.xml"
                              << QByteArray("<worksheet><sheetData><row r=\"0\"/></sheetData>"
                                            "</worksheet>");
    // Cells the grid of 1,048,576 rows by 16,384 columns cannot hold; the
    // last row of all would make four thousand million list lines.
    QTest::newRow("row past the grid")
        << "xl/worksheets/sheet2.xml"
        << QByteArray("<worksheet><sheetData><row r=\"1048577\"><c><v>1</v></c></row>"
                      "</sheetData></worksheet>");
    QTest::newRow("cell in row 4294967295")
        << "xl/worksheets/sheet2.xml"
        << QByteArray(sheet).replace("%1", "<c r=\"A4294967295\" t=\"inlineStr\"><is><t>x</t>"
                                           "</is></c>");
    // XFE is column 16,385, one past XFD, the last column of the grid.
    QTest::newRow("column past the grid")
        << "xl/worksheets/sheet2.xml"
        << QByteArray(sheet).replace("%1", "<c r=\"XFE1\"><v>1</v></c>");
}

void TestExcelReader::damagedSheetFailsWhenChosen()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, contents);

    // Changes only the first part with that name; the loop stops there.
    Parts parts = xlsxParts(contactsWorkbook());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].first == part) {
            if (contents.isEmpty())
                parts.removeAt(i);
            else
                parts[i].second = contents;
            break;
        }
    }
    const QString path = m_folder->path(QStringLiteral("damaged.xlsx"));
    QVERIFY(writeZip(path, parts));

    // The workbook's own parts are read when it opens, a sheet when it is chosen.
    clsZevizidExcel excel;
    // Only damage to xl/workbook.xml may stop the opening itself; any damaged sheet must still
    // open and fail later.
    if (!excel.ConnectExcel(path, false)) {
        QVERIFY(part == QLatin1String("xl/workbook.xml"));
        QVERIFY(m_dialogs->lastMessageText().startsWith("The Excel workbook is damaged: " + path));
        return;
    }
    try {
        excel.SetActiveSheet(QStringLiteral("Contacts"));
        QFAIL("a damaged sheet was read");
    } catch (const ExcelError &failure) {
        QCOMPARE(failure.number(), ExcelError::InvalidFormat);
        QVERIFY2(failure.description().startsWith("The Excel workbook is damaged: " + path),
                 qPrintable(failure.description()));
    }
    // The failed choice leaves no sheet active, so the list is empty rather than taken from a
    // partly read sheet.
    QVERIFY(excel.ActiveSheet().isEmpty());
    QCOMPARE(excel.CreateMailingList({"Email"}), QString());
}

// XFD1048576 is the grid's last cell; with Email in A1 the data runs from row 2 to row 1,048,576,
// which gives 1,048,575 lines, empty ones included.
void TestExcelReader::lastCellOfTheGridIsRead()
{
    XlsxSpec spec;
    spec.sheets = {{QStringLiteral("Big"), {"A1=Email", "A2=ann@example.com", "XFD1048576=n:1"}}};
    clsZevizidExcel excel;
    QVERIFY(excel.ConnectExcel(writeWorkbook(spec), false));
    excel.SetActiveSheet(QStringLiteral("Big"));
    QCOMPARE(texts(excel.getMailingListColumns()), QStringList{"Email"});
    const QString lines = excel.CreateMailingList({"Email"});
    QCOMPARE(lines.count(QStringLiteral("\r\n")), 1048575);
    QVERIFY(lines.startsWith(QStringLiteral("ann@example.com\r\n\r\n")));
}

// 600,000 empty <si/> items make a part of about 3 MB, and 1,700,000 items about 8.5 MB; both zip
// to under 64 KiB, as the test checks.
void TestExcelReader::partsUnpackWithinBounds_data()
{
    QTest::addColumn<int>("emptyStrings");
    QTest::addColumn<bool>("opens");
    // Empty shared strings pack about a thousand to one. A small part may
    // do so; a large one that does is refused before it is parsed.
    QTest::newRow("3 MiB") << 600000 << true;
    QTest::newRow("8 MiB") << 1700000 << false;
}

void TestExcelReader::partsUnpackWithinBounds()
{
    QFETCH(int, emptyStrings);
    QFETCH(bool, opens);
    Parts parts = xlsxParts(contactsWorkbook());
    for (auto &[name, contents] : parts) {
        if (name == QLatin1String("xl/sharedStrings.xml"))
            contents.replace("</sst>", QByteArray("<si/>").repeated(emptyStrings).append("</sst>"));
    }
    const QString path = m_folder->path(QStringLiteral("packed.xlsx"));
    QVERIFY(writeZip(path, parts));
    QFile packed(path);
    QVERIFY(packed.size() < 64 * 1024);

    clsZevizidExcel excel;
    QCOMPARE(excel.ConnectExcel(path, false), opens);
    if (opens) {
        excel.SetActiveSheet(QStringLiteral("Second"));
        QCOMPARE(excel.CreateMailingList({"Email"}), QStringLiteral("dee@example.com\r\n"));
        return;
    }
    // The refusal names the part and the limit of 100 times the packed size.
    QVERIFY2(m_dialogs->lastMessageText().startsWith(
                 "The Excel workbook is damaged: " + path
                 + " (xl/sharedStrings.xml: unpacks to more than 100 times its packed size)"),
             qPrintable(m_dialogs->lastMessageText()));
}

// Columns 1 to 78 give one or two letters: 27 is AA, 53 is BA and 78 is BZ; 79 gives an empty
// text.
void TestExcelReader::columnLetters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");

    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("78") << 78 << "BZ";
    QTest::newRow("79") << 79 << "";
}

void TestExcelReader::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);

    clsZevizidExcel excel;
    QCOMPARE(excel.getColumn(column), letters);
    // Only columns past 78 show a message, with that title and text; smaller ones show none.
    if (column > 78) {
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("clsZevizidExcel.getcolumn"));
        QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Unable to Return Column Letter"));
    } else {
        QVERIFY(m_dialogs->messages().isEmpty());
    }
}

QTEST_MAIN(TestExcelReader)
#include "tst_excelreader.moc"
