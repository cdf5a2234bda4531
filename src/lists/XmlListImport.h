#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A mailing list imported from any XML document. The document is shown as
// an outline of its element and attribute names, each path listed once
// (with the structure and sample values of its first occurrence; paths that
// differ only in case count as one); the user picks the element that stands
// for one record, then ticks its fields in a second outline; the copy
// writes one line per record element.
//
// Outline paths: element names from the outline's top, each after "/"
// ("/contacts/contact/email"); an attribute's is its element's path, "Attr:"
// and its name ("/contacts/contactAttr:id"). The record outline's paths
// start at the record element ("/contact/email").
//
// The parser reads the document alone: a document type declaration is
// skipped, nothing outside the document is loaded, and only the predefined
// and numeric entities are expanded. A document whose elements nest more
// than MaximumDepth levels deep is refused.
class XmlListDocument
{
public:
    enum class RowKind { Branch, Element, Attribute };

    struct Row
    {
        qint32 level = 0;
        QString name;
        RowKind kind = RowKind::Branch;
        QString sample;
        QString path;
        bool checked = false; // pre-ticked; record outline only
        QString typeText() const;
    };

    static constexpr int MaximumDepth = 256;

    XmlListDocument();
    ~XmlListDocument();
    XmlListDocument(const XmlListDocument &) = delete;
    XmlListDocument &operator=(const XmlListDocument &) = delete;

    // False, with the reason in error, when the text is not well-formed XML
    // or nests too deep. A CR LF at the very start of a text is passed over.
    bool loadFile(const QString &path, QString &error);
    bool loadText(QString text, QString &error);
    bool isLoaded() const;
    // Whether the last load was refused for its depth alone.
    bool isTooDeep() const;

    // The outline of the whole document.
    QList<Row> DocumentOutline() const;

    // The record outline for the row of the document outline at path, whose
    // Tag Name is name: an element is the record element, unless it is
    // empty (no attribute, no child), when its parent is, with it pre-ticked;
    // an attribute's element is, with the attribute pre-ticked. Sets the
    // record path, which the copy selects the records by.
    QList<Row> RecordOutline(const QString &path, const QString &name, QString &recordPath) const;

    // Writes the list at target: the header of the ticked rows' names, then
    // one line per element at recordPath in document order, the ticked
    // fields (record outline paths) in order, made safe by
    // ListImportLines::CleanValue. A field a record lacks is written empty
    // and logged. The target is replaced only when the whole list is
    // written; false, with the reason in error, otherwise.
    bool Copy(const QString &recordPath, const QList<Row> &tickedFields, const QString &target,
              QString &error) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
