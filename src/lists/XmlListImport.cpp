/*
 * Keeps a pugixml document behind Data and turns it into the import's two outlines and then into
 * list lines. Every load passes through accepted, which rejects parse errors and over-deep nesting
 * and sets loaded and tooDeep. DocumentOutline walks with OutlineBuilder from the document
 * element. RecordOutline walks from the record element it picks, so its paths start there. Copy
 * selects every record element with recordPath as an XPath query and finds each ticked field
 * inside it through fieldElement, so it needs the record outline's own paths.
 */
#include "XmlListImport.h"

#include "ListImportLines.h"
#include "LogFiles.h"
#include "MailingListFile.h"

#include <QSet>

#include <algorithm>

#include <pugixml.hpp>

namespace {

// Marks where an element path ends and an attribute name begins; paths are split at its first
// occurrence.
const QString kAttr = QStringLiteral("Attr:");

// No list nests its records anywhere near MaximumDepth. The outlines, the
// element texts and the path queries all follow the nesting, so a deeper
// document is refused when it loads rather than walked.
constexpr int kMaximumDepth = XmlListDocument::MaximumDepth;

QString toQString(const pugi::char_t *text)
{
    return QString::fromUtf8(text);
}

// The text of an element: every piece of text below it, in document order.
void appendText(const pugi::xml_node &node, QString &text)
{
    // Comments and processing instructions add nothing; nested elements add their text in place,
    // so <a>x<b>y</b>z</a> gives "xyz". The depth check at load bounds this recursion.
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += toQString(child.value());
        else if (child.type() == pugi::node_element)
            appendText(child, text);
    }
}

QString elementText(const pugi::xml_node &node)
{
    QString text;
    appendText(node, text);
    return text;
}

qsizetype childCount(const pugi::xml_node &node)
{
    qsizetype count = 0;
    // Counts child nodes of every kind, text included, not only elements.
    for (auto it = node.begin(); it != node.end(); ++it)
        ++count;
    return count;
}

// How deep the elements nest (the document element is level 1), walked
// without recursion so that any nesting can be measured.
int nestingDepth(const pugi::xml_document &document)
{
    // depth is the number of levels above node; deepest changes only at elements, so text and
    // comment nodes never add a level.
    int depth = 0;
    int deepest = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            deepest = std::max(deepest, depth + 1);
            // Entering any first child raises depth. For <a><b/></a>, a sets deepest to 1 and b
            // sets it to 2.
            if (pugi::xml_node child = node.first_child()) {
                ++depth;
                node = child;
                continue;
            }
        }
        // Climbs to the nearest ancestor with a next sibling. At the top, the document node has no
        // sibling and no parent, so node becomes null and the walk ends; <a><b/></a> returns 2.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return deepest;
}

// Whether a parsed document can be used; error says why not, and tooDeep
// whether its depth alone was the reason. Such a document is dropped at once.
bool accepted(pugi::xml_document &document, const pugi::xml_parse_result &result, QString &error,
              bool &tooDeep)
{
    tooDeep = false;
    if (!result) {
        error = QString::fromUtf8(result.description());
        return false;
    }
    if (nestingDepth(document) > kMaximumDepth) {
        tooDeep = true;
        // The parsed tree is freed at once rather than kept until the next load.
        document.reset();
        error =
            QStringLiteral("The elements are nested more than %1 levels deep.").arg(kMaximumDepth);
        return false;
    }
    return true;
}

// Paths are XML names joined by "/", which XPath takes as they are; a query
// it still refuses selects nothing.
pugi::xpath_node_set selectNodes(const pugi::xml_node &from, const QString &path)
{
    // pugixml throws xpath_exception for a query it cannot compile. The throw becomes an empty
    // set, so a bad path selects no records instead of ending the import.
    try {
        return from.select_nodes(path.toUtf8().constData());
    } catch (const pugi::xpath_exception &) {
        return {};
    }
}

pugi::xml_node selectNode(const pugi::xml_node &from, const QString &path)
{
    const pugi::xpath_node_set nodes = selectNodes(from, path);
    // Only the set's first node is used: a record with two <email> children yields the first.
    return nodes.empty() ? pugi::xml_node() : nodes.first().node();
}

// Builds an outline, listing each path once.
class OutlineBuilder
{
public:
    explicit OutlineBuilder(QString preTicked)
        : m_preTicked(std::move(preTicked))
    {}

    void dumpNode(const pugi::xml_node &element, qint32 level, const QString &parentPath)
    {
        // Text and comment children handed in by the caller's loop are skipped here.
        if (element.type() != pugi::node_element)
            return;
        const QString path = parentPath + QLatin1Char('/') + toQString(element.name());
        const QString key = path.toCaseFolded();
        // A path seen before, in any case, is skipped with its whole subtree and attributes. So
        // only the first <contact> of many shapes the outline, and fields found only in later
        // records are not listed.
        if (m_paths.contains(key))
            return;
        m_paths.insert(key);
        XmlListDocument::Row row;
        row.level = level;
        row.name = toQString(element.name());
        row.path = path;
        // At most one child node of any kind makes a leaf. <email>x</email> and
        // <address><street>x</street></address> both become Element rows sampled with their whole
        // text, and street itself is not listed.
        if (childCount(element) <= 1) {
            row.kind = XmlListDocument::RowKind::Element;
            row.sample = elementText(element);
            // Pre-ticking compares paths exactly, while duplicates are found case-folded.
            row.checked = path == m_preTicked;
            rows << row;
        } else {
            // A branch row keeps kind Branch and no sample; its children follow it, one level
            // deeper.
            rows << row;
            for (const pugi::xml_node &child : element.children())
                dumpNode(child, level + 1, path);
        }
        // Attributes follow the element's subtree, one level deeper, for leaves and branches
        // alike.
        dumpAttributes(element, level + 1, path);
    }

    QList<XmlListDocument::Row> rows;

private:
    void dumpAttributes(const pugi::xml_node &element, qint32 level, const QString &path)
    {
        for (const pugi::xml_attribute &attribute : element.attributes()) {
            XmlListDocument::Row row;
            row.level = level;
            row.name = toQString(attribute.name());
            row.kind = XmlListDocument::RowKind::Attribute;
            row.sample = toQString(attribute.value());
            row.path = path + kAttr + row.name;
            row.checked = row.path == m_preTicked;
            rows << row;
        }
    }

    QString m_preTicked;
    QSet<QString> m_paths; // case-folded
};

// The element that holds a field inside the record element, or none.
pugi::xml_node fieldElement(const QString &fieldPath, const pugi::xml_node &record)
{
    // The search starts past the leading "/", skipping the record's own name. "/contact/email"
    // gives "email", looked up relative to record.
    const qsizetype slash = fieldPath.indexOf(QLatin1Char('/'), 1);
    // With no second "/", the path is the record itself or one of its attributes, as in
    // "/contactAttr:id".
    if (slash < 0)
        return record;
    QString relative = fieldPath.mid(slash + 1);
    const qsizetype attr = relative.indexOf(kAttr);
    // The attribute part is cut off to leave its element: "/contact/phoneAttr:type" looks up
    // "phone".
    if (attr >= 0)
        relative.truncate(attr);
    return selectNode(record, relative);
}

} // namespace

struct XmlListDocument::Data
{
    pugi::xml_document document;
    // loaded gates the outlines; tooDeep tells whether depth alone refused the last load.
    bool loaded = false;
    bool tooDeep = false;
};

QString XmlListDocument::Row::typeText() const
{
    switch (kind) {
    case RowKind::Element:
        return QStringLiteral("Element");
    case RowKind::Attribute:
        return QStringLiteral("Attribute");
    case RowKind::Branch:
        break;
    }
    // A Branch row has no type text.
    return {};
}

XmlListDocument::XmlListDocument()
    : d(std::make_unique<Data>())
{}

XmlListDocument::~XmlListDocument() = default;

bool XmlListDocument::loadFile(const QString &path, QString &error)
{
    // load_file takes a narrow file name, so the path goes in the local 8-bit encoding.
    const QByteArray name = path.toLocal8Bit();
    d->loaded = accepted(d->document, d->document.load_file(name.constData()), error, d->tooDeep);
    return d->loaded;
}

bool XmlListDocument::loadText(QString text, QString &error)
{
    // Only one exact CR LF pair at the very start is removed; a lone LF or later blank lines stay.
    if (text.startsWith(QLatin1String("\r\n")))
        text.remove(0, 2);
    // The text is encoded as UTF-8 and parsed as UTF-8 explicitly, so an encoding named in the XML
    // declaration does not change how the bytes are read.
    const QByteArray bytes = text.toUtf8();
    d->loaded = accepted(d->document,
                         d->document.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                 pugi::parse_default, pugi::encoding_utf8),
                         error, d->tooDeep);
    return d->loaded;
}

bool XmlListDocument::isLoaded() const
{
    return d->loaded;
}

bool XmlListDocument::isTooDeep() const
{
    return d->tooDeep;
}

QList<XmlListDocument::Row> XmlListDocument::DocumentOutline() const
{
    OutlineBuilder builder{QString()};
    // Nothing is listed until a load succeeded. The document element sits at level 0 with an empty
    // parent path, so its path is "/" plus its name.
    if (d->loaded)
        builder.dumpNode(d->document.document_element(), 0, QString());
    return builder.rows;
}

QList<XmlListDocument::Row> XmlListDocument::RecordOutline(const QString &path, const QString &name,
                                                           QString &recordPath) const
{
    pugi::xml_node record;
    QString preTicked;
    const qsizetype attr = path.indexOf(kAttr);
    if (attr < 0) {
        // A path without "Attr:" is taken as an absolute query from the document, as in
        // "/contacts/contact/email".
        const pugi::xml_node element = selectNode(d->document, path);
        // Empty means no attribute and no child node at all, text included: <email/> qualifies,
        // <email>x</email> does not. The parent must be an element, so the document element always
        // stays the record itself.
        if (element && !element.first_attribute() && !element.first_child() && element.parent()
            && element.parent().type() == pugi::node_element) {
            record = element.parent();
            // The record path drops the last step, "/contacts/contact/email" giving
            // "/contacts/contact", and "/contact/email" is pre-ticked.
            recordPath = path.left(path.lastIndexOf(QLatin1Char('/')));
            preTicked = QLatin1Char('/') + toQString(record.name()) + QLatin1Char('/')
                        + toQString(element.name());
        } else {
            record = element;
            recordPath = path;
        }
    } else {
        // "/contacts/contactAttr:id" gives the record path "/contacts/contact"; "/contactAttr:id"
        // is pre-ticked, built from the caller's name.
        recordPath = path.left(attr);
        record = selectNode(d->document, recordPath);
        preTicked = QLatin1Char('/') + toQString(record.name()) + kAttr + name;
    }
    OutlineBuilder builder(preTicked);
    // A path that selects nothing gives an empty outline, with recordPath still set.
    if (record)
        builder.dumpNode(record, 0, QString());
    return builder.rows;
}

bool XmlListDocument::Copy(const QString &recordPath, const QList<Row> &tickedFields,
                           const QString &target, QString &error) const
{
    MailingListWriter writer;
    QStringList names;
    for (const Row &field : tickedFields)
        names << field.name;
    if (!writer.open(target) || !writer.writeLine(ListImportLines::HeaderLine(names))) {
        error = writer.errorString();
        return false;
    }
    QStringList values;
    // Each element the record path matches becomes one line.
    for (const pugi::xpath_node &found : selectNodes(d->document, recordPath)) {
        const pugi::xml_node record = found.node();
        values.clear();
        for (const Row &field : tickedFields) {
            const pugi::xml_node element = fieldElement(field.path, record);
            const qsizetype attr = field.path.indexOf(kAttr);
            QString value;
            bool present = false;
            // missing names what gets logged: the record path for an element field, the attribute
            // name for an attribute field.
            QString missing = recordPath;
            if (attr >= 0) {
                missing = field.path.mid(attr + kAttr.size());
                const pugi::xml_attribute attribute =
                    element.attribute(missing.toUtf8().constData());
                present = bool(attribute);
                value = toQString(attribute.value());
            } else {
                present = bool(element);
                // A null element has no children, so its text is empty.
                value = elementText(element);
            }
            if (!present)
                modUtility::WriteErrorLog(
                    QStringLiteral("frmMailingListWizard_CopyMailingListFromXML "
                                   "error can not find the node for: ")
                    + missing);
            // A missing field still adds a value, keeping each line's columns aligned with the
            // header.
            values << ListImportLines::CleanValue(value);
        }
        // A failed write stops the loop; commit then decides the result and fills error.
        if (!writer.writeLine(ListImportLines::RecordLine(values)))
            break;
    }
    return writer.commit(&error);
}
