/*
 * Turns a campaign's subject, bodies and attachment list into one recipient's message.
 * ReplaceFieldName makes a token per column name and, per token, three case-folded forms kept in
 * m_foldedForms. formValues gives the entry's values in that same order, so a form's index picks
 * its value both in replaceForms and in the slots of TemplateOf, which share forEachForm as their
 * one scanner. For HTML, ConvertURL rewrites links before fields are filled, and CreateEamilInfo
 * adds the open image. Field names and the entry's values must be set before anything is filled;
 * until then texts pass unchanged.
 */
#include "MessageBuilder.h"

#include "AppPaths.h"
#include "Clock.h"
#include "HtmlHelpers.h"
#include "HttpRequest.h"
#include "LogFiles.h"
#include "TextHelpers.h"
#include "TextTemplate.h"
#include "modStringParse.h"
#include "uucode.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <limits>

using modUtility::WriteErrorLog;

namespace {

// Start of every written field token; RemoveCustomFieldSpace also searches for it to strip blanks
// inside a field.
const QString kFieldStart = QStringLiteral("[Field:");
// Put in place of a token's closing "]" to make its first-word form.
const QString kFirstWord = QStringLiteral("(1)]");
const QString kTrackingPath = QStringLiteral("/mytracking/tracking.asp");

bool containsCi(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

bool startsWithCi(const QString &text, const QString &start)
{
    return text.startsWith(start, Qt::CaseInsensitive);
}

// True when `start` occurs in text with `end` somewhere after it.
bool holdsSection(const QString &text, const QString &start, const QString &end)
{
    const qsizetype at = text.indexOf(start, 0, Qt::CaseInsensitive);
    // The search for end starts after the whole start marker, so with start "<a" the ">" has to
    // come later than the "a".
    return at >= 0 && text.indexOf(end, at + start.size(), Qt::CaseInsensitive) >= 0;
}

// The three written forms of one column's field, from its token.
struct FieldForms
{
    QString token;     // "[Field:Name]"
    QString firstWord; // "[Field:Name(1)]"
    QString bare;      // "[Name]"

    // Example: from "[Field:FirstName]" the first-word form is "[Field:FirstName(1)]" and the bare
    // form is "[FirstName]".
    explicit FieldForms(const QString &fieldToken)
        : token(fieldToken)
        , firstWord(QString(fieldToken).replace(QLatin1String("]"), kFirstWord))
        , bare(QString(fieldToken).remove(QStringLiteral("Field:"), Qt::CaseInsensitive))
    {}

    bool occursIn(const QString &text) const
    {
        return containsCi(text, token) || containsCi(text, firstWord) || containsCi(text, bare);
    }
};

// Whether text begins with a case-folded form, without regard to case. Many
// forms share their start ("[Field:"), so each is compared character by
// character up to the first difference.
bool beginsWith(QStringView text, QStringView foldedForm)
{
    // A text shorter than the form cannot begin with it, and this check also keeps text[i] in
    // range below.
    if (text.size() < foldedForm.size())
        return false;
    for (qsizetype i = 0; i < foldedForm.size(); ++i) {
        const QChar c = text[i];
        if (c == foldedForm[i])
            continue;
        // A surrogate half cannot be folded on its own, so the whole prefix is left to Qt's
        // case-insensitive comparison.
        if (c.isSurrogate() || foldedForm[i].isSurrogate())
            return text.startsWith(foldedForm, Qt::CaseInsensitive);
        const char16_t u = c.unicode();
        // ASCII letters are lowered by hand as the quick path; other characters are folded one at
        // a time with QChar::toCaseFolded before comparing with the stored folded form.
        const char16_t folded = u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u)
                                         : char16_t(QChar::toCaseFolded(char32_t(u)));
        if (folded != foldedForm[i])
            return false;
    }
    return true;
}

// A column whose token names a name gets its value capitalised.
QString fieldValueFor(const QString &token, const QString &value)
{
    // The test is a substring one, so "[Field:FirstName]" and "[Field:Username]" both count, while
    // a token holding "@" is left as written. The value is trimmed before it is capitalised.
    if (containsCi(token, QStringLiteral("name")) && !token.contains(QLatin1Char('@')))
        return modStringParse::CapitaliseWord(modStringParse::TrimBlanks(value));
    return value;
}

// An image reference as the file it names: "file://" dropped, a Windows
// drive after it kept without the leading "/", anything relative taken from
// the program folder.
QString imageFile(const QString &reference)
{
    QString path = reference;
    const QString fileScheme = QStringLiteral("file://");
    if (startsWithCi(path, fileScheme)) {
        path = path.mid(fileScheme.size());
        static const QRegularExpression slashBeforeDrive(QStringLiteral("^/[A-Za-z]:[\\\\/]"));
        if (slashBeforeDrive.match(path).hasMatch())
            path = path.mid(1);
    }
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // A leading "/", a UNC "\\" start or a drive letter marks the path as absolute; anything else
    // is relative.
    const bool absolute = path.startsWith(QLatin1Char('/'))
                          || path.startsWith(QStringLiteral("\\\\"))
                          || drive.match(path).hasMatch();
    if (!absolute)
        path =
            AppPaths::inProgramFolder(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return path;
}

} // namespace

QString MessageBuilder::TrackingPageFor(const QString &siteStatsUrl)
{
    QUrl url(siteStatsUrl.trimmed());
    if (url.scheme().isEmpty() || url.host().isEmpty())
        url = QUrl(QStringLiteral("http://") + siteStatsUrl.trimmed());
    // Scheme, host and port come from the given address; the path becomes the tracking page, and
    // any query or fragment is dropped.
    url.setPath(kTrackingPath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

void MessageBuilder::ReplaceFieldName(const QStringList &fieldNames)
{
    QStringList tokens;
    tokens.reserve(fieldNames.size());
    for (const QString &fieldName : fieldNames) {
        // One "[" and one "]" around the name are stripped, so "[Email]" and "Email" give the same
        // token. All spaces are removed afterwards, so "[First Name]" becomes "[Field:FirstName]",
        // the spelling RemoveCustomFieldSpace leaves in the texts.
        QString name = modStringParse::TrimBlanks(fieldName);
        if (name.startsWith(QLatin1Char('[')))
            name.remove(0, 1);
        if (name.endsWith(QLatin1Char(']')))
            name.chop(1);
        tokens << modStringParse::removeAllSpace(kFieldStart + name + QLatin1Char(']'));
    }
    m_fieldNames = fieldNames;
    m_tokens = tokens;
    // The forms are rebuilt from scratch, three per token in the order first word, token, bare.
    // formValues has to yield values in exactly this order, since forEachForm reports a form by
    // its index here.
    m_foldedForms.clear();
    for (const QString &token : std::as_const(tokens)) {
        const FieldForms forms(token);
        m_foldedForms << forms.firstWord.toCaseFolded() << forms.token.toCaseFolded()
                      << forms.bare.toCaseFolded();
    }
}

void MessageBuilder::GetFieldValueDB(const QSqlRecord &record)
{
    // Holds one empty string per record column. Only positions that have both a name and a record
    // column are filled; a name beyond the record's width reads as "" through valueAt.
    QStringList values(record.count());
    for (qsizetype i = 0; i < m_fieldNames.size() && i < values.size(); ++i) {
        // Columns are matched by name, not position: position i follows m_fieldNames, whatever
        // order the record holds them in.
        const int field = record.indexOf(m_fieldNames.at(i));
        if (field >= 0 && !record.isNull(field))
            values[i] = record.value(field).toString();
    }
    m_values = values;
}

QString MessageBuilder::valueAt(qsizetype index) const
{
    // QList::value gives "" for an index past the end, so a values list shorter than the tokens is
    // allowed.
    return m_values.has_value() ? m_values->value(index) : QString();
}

QStringList MessageBuilder::formValues() const
{
    QStringList values;
    if (!m_tokens.has_value())
        return values;
    values.reserve(m_foldedForms.size());
    // Each token gets three values, matching its forms: the first blank-separated word, the whole
    // value and the trimmed value. Example: "New York" under "[Field:City]" gives "New" for
    // "[Field:City(1)]" and "New York" for the other two forms.
    for (qsizetype i = 0; i < m_tokens->size(); ++i) {
        const QString value = fieldValueFor(m_tokens->at(i), valueAt(i));
        values << modUtility::GetNthField(value, QStringLiteral(" "), 1) << value
               << modStringParse::TrimBlanks(value);
    }
    return values;
}

QString MessageBuilder::ReplaceCustomField(const QString &sInputData) const
{
    // Without both tokens and values there is nothing to fill, so the text comes back as given,
    // fields and all.
    if (!m_tokens.has_value() || !m_values.has_value())
        return sInputData;
    return replaceForms(sInputData, formValues());
}

template<typename Text, typename Form>
void MessageBuilder::forEachForm(const QString &input, const Text &text, const Form &form) const
{
    // Every form of a field begins with "[": one pass from each "[" to the
    // next finds them all, and a value put in is never read again as a field.
    const QStringView view(input);
    // copied marks the end of the input already handed to text. Each match first emits the plain
    // stretch before it, then the form.
    qsizetype copied = 0;
    for (qsizetype at = input.indexOf(QLatin1Char('[')); at >= 0;) {
        const QStringView rest = view.mid(at);
        // The first matching form wins, so the order of m_foldedForms decides between forms. For a
        // repeated column name, the earlier column's forms are found first.
        const auto found = std::find_if(m_foldedForms.cbegin(), m_foldedForms.cend(),
                                        [rest](const QString &f) { return beginsWith(rest, f); });
        if (found == m_foldedForms.cend()) {
            // No form starts here, so the search moves to the next "[" after this one. This "["
            // then stays inside the next plain stretch.
            at = input.indexOf(QLatin1Char('['), at + 1);
            continue;
        }
        text(copied, at - copied);
        form(found - m_foldedForms.cbegin());
        // Example: in "Hi [Field:Name]!" the form is found at 3, so text(0, 3) emits "Hi ". copied
        // then becomes 3 + 12 = 15, and text(15, 1) later emits "!".
        copied = at + found->size();
        at = input.indexOf(QLatin1Char('['), copied);
    }
    // The tail after the last form is always emitted, even when it is empty. When no form was
    // found, the tail is the whole input.
    text(copied, input.size() - copied);
}

QString MessageBuilder::replaceForms(const QString &sInputData, const QStringList &values) const
{
    // With no "[" in the text no form can occur, so the scan and the copy are skipped.
    if (!sInputData.contains(QLatin1Char('[')))
        return sInputData;
    QString text;
    // Reserves a quarter more than the input; a longer result simply grows the string.
    text.reserve(sInputData.size() + sInputData.size() / 4);
    forEachForm(
        sInputData,
        [&](qsizetype from, qsizetype length) {
            text += QStringView(sInputData).mid(from, length);
        },
        [&](qsizetype form) { text += values.at(form); });
    return text;
}

std::shared_ptr<TextTemplate>
MessageBuilder::TemplateOf(const QString &text, qsizetype firstSlot,
                           const std::function<QString(const QString &)> &literal) const
{
    auto shared = std::make_shared<TextTemplate>();
    // Every plain stretch goes through literal when one is given, and so does the whole text when
    // there are no slots. Empty stretches between adjacent forms are passed too.
    const auto addText = [&](QStringView piece) {
        if (literal)
            shared->addText(literal(piece.toString()));
        else
            shared->addText(piece);
    };
    // An unpersonalised job, or one with no tokens, gets the text as one literal piece with no
    // slots. Values are not needed here, because slots are filled later from FormValues.
    if (!m_personalised || !m_tokens.has_value()) {
        addText(text);
        return shared;
    }
    forEachForm(
        text,
        [&](qsizetype from, qsizetype length) { addText(QStringView(text).mid(from, length)); },
        [&](qsizetype form) { shared->addSlot(firstSlot + form); });
    return shared;
}

QStringList MessageBuilder::FormValues() const
{
    return formValues();
}

QString MessageBuilder::SplitPersonalizeField(const QString &sInputData) const
{
    if (!m_tokens.has_value())
        return sInputData;
    QString text = sInputData;
    // Only the token spelling is searched, and only its first occurrence per token. Each search
    // runs on the text with the earlier line breaks already in it.
    for (const QString &token : *m_tokens) {
        const qsizetype at = text.indexOf(token, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.insert(at, CrLf);
    }
    return text;
}

QString MessageBuilder::ConvertURL(const QString &html, const QString &name,
                                   const QString &address) const
{
    QString result = html;
    QString rest = html;
    // base is the "<BASE HREF=" section with its quotes removed.
    QString base =
        modStringParse::Findsection(rest, QStringLiteral("<BASE HREF="), QStringLiteral(">"));
    base.remove(QLatin1Char('"'));
    if (startsWithCi(base, QStringLiteral("<BASE"))) {
        const qsizetype http = base.indexOf(QStringLiteral("http"), 0, Qt::CaseInsensitive);
        // A base tag whose value holds no "http" stops the whole conversion: the error is logged
        // and the HTML comes back unchanged, links included.
        if (http < 0) {
            WriteErrorLog(
                QStringLiteral("ConvertURL_Error: the base address holds no web address: ") + base);
            return result;
        }
    }

    // Built once for all links. The recipient's name and address go into every tracked link, so
    // with a campaign set the result differs per recipient.
    const QString clickPrefix =
        m_trackingPage + QStringLiteral("?cpid=") + modUtility::URLEncode(m_trackingCampaign)
        + QStringLiteral("&name=") + modUtility::URLEncode(name) + QStringLiteral("&email=")
        + modUtility::URLEncode(address) + QStringLiteral("&do=Click");
    const QString ampEntity = QStringLiteral("&amp;");
    const QString amp = QStringLiteral("&");
    // rest holds the text still to be searched. The loop ends once rest is empty or no "<a" in it
    // has a ">" after it.
    while (!rest.isEmpty() && holdsSection(rest, QStringLiteral("<a"), QStringLiteral(">"))) {
        const QString tag =
            modStringParse::Findsection(rest, QStringLiteral("<a"), QStringLiteral(">"));
        if (tag.isEmpty())
            continue;
        const QString href = modStringParse::Getattributevalue(tag, QStringLiteral("href"));
        // Only absolute web links are tracked; empty, anchor and mailto targets, and any target
        // not starting with "http", are skipped.
        if (href.isEmpty() || href.startsWith(QLatin1Char('#'))
            || startsWithCi(href, QStringLiteral("mailto"))
            || !startsWithCi(href, QStringLiteral("http")))
            continue;
        // The HTML escape "&amp;" is undone so that the real target is encoded. With no campaign,
        // this unescaping is the only change made to a link.
        const QString target = QString(href).replace(ampEntity, amp, Qt::CaseInsensitive);
        const QString newTarget =
            m_trackingCampaign.isEmpty()
                ? target
                : clickPrefix + QStringLiteral("&URL=") + modUtility::URLEncode(target);
        // The href is replaced inside the tag, and then every copy of that whole tag in result,
        // ignoring case. A later identical tag therefore finds nothing left to replace.
        const QString newTag = QString(tag).replace(href, newTarget, Qt::CaseInsensitive);
        result.replace(tag, newTag, Qt::CaseInsensitive);
    }
    return result;
}

QString MessageBuilder::OpenTrackingImage(const QString &name, const QString &address) const
{
    // A 1 by 1 image whose request carries the campaign, name and address with "do=open".
    return QStringLiteral("<IMG alt=\"\" src=\"") + m_trackingPage + QStringLiteral("?cpid=")
           + modUtility::URLEncode(m_trackingCampaign) + QStringLiteral("&name=")
           + modUtility::URLEncode(name) + QStringLiteral("&email=")
           + modUtility::URLEncode(address)
           + QStringLiteral("&do=open\" width=\"1\" height =\"1\">");
}

QString MessageBuilder::htmlBeforeFields(const QString &name, const QString &address) const
{
    // Links are rewritten before line breaks go in front of the tokens, and both steps happen
    // before any field is filled.
    return SplitPersonalizeField(ConvertURL(m_bodyHtml, name, address));
}

std::optional<QString> MessageBuilder::SharedHtml() const
{
    // Tracking writes the recipient into every link and the open image; a
    // base address is checked (and its failure logged) for every message.
    if (!m_trackingCampaign.isEmpty() || containsCi(m_bodyHtml, QStringLiteral("<BASE HREF=")))
        return std::nullopt;
    // Without a campaign ConvertURL never uses name or address, so empty ones give the same HTML
    // every recipient would get. An empty body stays empty.
    return m_bodyHtml.isEmpty() ? QString() : htmlBeforeFields(QString(), QString());
}

clsEmailInfo MessageBuilder::CreateEamilInfo(const QString &address, const QString &name) const
{
    QString html;
    // When the HTML is shared the caller fills it from a template, so html stays empty here.
    if (!m_bodyHtml.isEmpty() && !m_sharedHtml) {
        html = htmlBeforeFields(name, address);
        if (!m_trackingCampaign.isEmpty()) {
            const QString image = OpenTrackingImage(name, address);
            // The image goes before the first closing tag found, with "</BODY>" tried before
            // "</HTML>". replace puts it before every occurrence of that tag, and HTML with
            // neither tag gets no image.
            for (const QString &closing : {QStringLiteral("</BODY>"), QStringLiteral("</HTML>")}) {
                if (containsCi(html, closing)) {
                    html.replace(closing, image + closing, Qt::CaseInsensitive);
                    break;
                }
            }
        }
    }
    clsEmailInfo info;
    info.Recipient = address;
    info.Name = modUtility::RemoveLineBreaks(name);
    if (m_personalised) {
        // The values are worked out once and used for all three texts.
        const QStringList values = m_values.has_value() ? formValues() : QStringList();
        const auto personalise = [&](const QString &text) {
            return m_values.has_value() && m_tokens.has_value() ? replaceForms(text, values) : text;
        };
        info.BodyText = m_sharedText ? QString() : personalise(m_bodyText);
        info.BodyHTML = personalise(html);
        // Line breaks are removed after the fields are filled, so a value holding CR or LF still
        // cannot add a header line.
        info.Subject = modUtility::RemoveLineBreaks(personalise(m_subject));
    } else {
        info.BodyText = m_sharedText ? QString() : m_bodyText;
        info.BodyHTML = html;
        info.Subject = modUtility::RemoveLineBreaks(m_subject);
    }
    // Attachments are filled even for an unpersonalised job; ReplaceCustomField leaves them as
    // written while tokens or values are unset.
    info.Attachment = personalisedAttachments();
    return info;
}

bool MessageBuilder::usesPathUnsafeValue(const QString &piece) const
{
    if (!m_tokens.has_value() || !m_values.has_value())
        return false;
    // Rejects a slash, backslash, colon or "..", which could lead a path out of its folder. It
    // also rejects ",", which would split the piece in two once the list is joined.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:,]|\\.\\."));
    for (qsizetype i = 0; i < m_tokens->size(); ++i) {
        // Example: the piece "docs\[Field:Id].pdf" is refused when Id's value is "../x". Only the
        // values are checked, so the piece's own ":" or "\" do not count.
        if (FieldForms(m_tokens->at(i)).occursIn(piece) && valueAt(i).contains(unsafe))
            return true;
    }
    return false;
}

QString MessageBuilder::personalisedAttachments() const
{
    if (m_attachPath.isEmpty())
        return m_attachPath;
    QStringList pieces;
    // Each piece is checked and filled on its own. A refused piece is logged and dropped, and the
    // other pieces keep their order.
    for (const QString &piece : m_attachPath.split(QLatin1Char(','))) {
        if (usesPathUnsafeValue(piece)) {
            WriteErrorLog(QStringLiteral("clsSendMailX_CreateEamilInfo: attachment left out, a "
                                         "list value in it is no file name: ")
                          + piece);
            continue;
        }
        pieces << ReplaceCustomField(piece);
    }
    return pieces.join(QLatin1Char(','));
}

void MessageBuilder::ParseEmail(const QString &sFullAddress, QString &sEmail, QString &sName) const
{
    sEmail = sFullAddress;
    QString nameSource = sFullAddress;
    const qsizetype open = sFullAddress.indexOf(QLatin1Char('<'));
    const qsizetype close = sFullAddress.indexOf(QLatin1Char('>'));
    // Brackets count only when "<" comes before ">". Example: "Ann Lee <a@b>" gives the address
    // "a@b" and the name "Ann Lee".
    if (open >= 0 && close >= 0 && open < close) {
        sEmail = sFullAddress.mid(open + 1, close - open - 1);
        const QString rest =
            modStringParse::TrimBlanks(sFullAddress.left(open) + sFullAddress.mid(close + 1));
        const qsizetype quote = rest.indexOf(QLatin1Char('"'));
        // A quoted name wins over any other text outside the brackets. An unclosed quote takes
        // everything after it.
        if (quote >= 0) {
            const qsizetype end = rest.indexOf(QLatin1Char('"'), quote + 1);
            sName = end < 0 ? rest.mid(quote + 1) : rest.mid(quote + 1, end - quote - 1);
            return;
        }
        if (!rest.isEmpty()) {
            sName = rest;
            return;
        }
        // Brackets with nothing around them, as in "<a@b>", fall through to the local-part rule,
        // applied to the bracketed address.
        nameSource = sEmail;
    }
    // section before the first "@" is the local part, or the whole text when there is no "@".
    // Example: "a@b" gives "a".
    sName = m_personalizeToField ? nameSource.section(QLatin1Char('@'), 0, 0) : QString();
}

QString MessageBuilder::RemoveCustomFieldSpace(const QString &text)
{
    QString result = text;
    QString rest = text;
    // Example: "[Field: First Name]" becomes "[Field:FirstName]", which matches the token
    // ReplaceFieldName makes for "First Name".
    while (!rest.isEmpty() && holdsSection(rest, kFieldStart, QStringLiteral("]"))) {
        const QString piece = modStringParse::FindsectionX(rest, kFieldStart, QStringLiteral("]"));
        // An empty piece ends the loop, as nothing more can be replaced.
        if (piece.isEmpty())
            break;
        result.replace(piece, modStringParse::removeAllSpace(piece), Qt::CaseInsensitive);
    }
    return result;
}

QList<InlineImage> MessageBuilder::GetImgSrcCol(const QString &html)
{
    QStringList references;
    const auto scan = [&](const QString &start, const QString &attribute) {
        // Each scan starts over on its own copy of the HTML. All "<img" references therefore come
        // before all "background=" ones.
        QString rest = html;
        while (!rest.isEmpty() && holdsSection(rest, start, QStringLiteral(">"))) {
            const QString section = modStringParse::Findsection(rest, start, QStringLiteral(">"));
            if (!section.isEmpty())
                references << modStringParse::Getattributevalue(section, attribute);
        }
    };
    scan(QStringLiteral("<img"), QStringLiteral("src"));
    scan(QStringLiteral("background="), QStringLiteral("background="));

    QList<InlineImage> images;
    for (const QString &reference : std::as_const(references)) {
        // A reference holding "http" anywhere is left out, not only one that starts with it.
        if (reference.isEmpty() || containsCi(reference, QStringLiteral("http")))
            continue;
        // Duplicates are judged on the reference as written, ignoring case, and only against
        // images already kept.
        const bool known =
            std::any_of(images.cbegin(), images.cend(), [&](const InlineImage &image) {
                return image.reference.compare(reference, Qt::CaseInsensitive) == 0;
            });
        const QString path = imageFile(reference);
        // Only a reference that names an existing file becomes an inline image.
        if (!known && QFileInfo(path).isFile())
            images.append({reference, path});
    }
    return images;
}

QString MessageBuilder::PointAtInlinePart(const QString &html, const QString &reference,
                                          const QString &contentId)
{
    // Only where the reference is a whole attribute value: after "=" or a
    // quote, before a quote, a blank or the end of the tag.
    const QRegularExpression value(QStringLiteral("(?<=[=\"'])")
                                       + QRegularExpression::escape(reference)
                                       + QStringLiteral("(?=[\"'\\s>])"),
                                   QRegularExpression::CaseInsensitiveOption);
    // Example: with the reference "a.png", src="a.png" gets "cid:" plus the id. "img/a.png" stays
    // unchanged, because "/" is not allowed before the reference.
    return QString(html).replace(value, QStringLiteral("cid:") + contentId);
}

QString MessageBuilder::getMsgID()
{
    // The global generator is seeded once by the system, so ids made within
    // one clock tick still differ.
    QRandomGenerator *random = QRandomGenerator::global();
    // The local time is slow to work out and the id counts whole minutes,
    // so it is read from the clock once a minute.
    thread_local qint64 minute = std::numeric_limits<qint64>::min();
    thread_local QString stamp;
    // Minutes since the epoch, used only to notice that the minute has changed. minute starts at
    // the lowest value, so the first call on a thread always sets stamp.
    const qint64 now = Clock::currentMSecsSinceEpoch() / 60000;
    if (now != minute) {
        stamp = Clock::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
        minute = now;
    }
    QString id = stamp + QLatin1Char('.');
    // Four letters from A to Z come from bounded(26), then two digits from "1" plus bounded(9),
    // which is 0 to 8.
    for (int i = 0; i < 4; ++i)
        id += QChar(u'A' + random->bounded(26));
    for (int i = 0; i < 2; ++i)
        id += QChar(u'1' + random->bounded(9));
    return id;
}

QString MessageBuilder::Encode8BitSuject(const QString &sInputData)
{
    const QString latin1 = QStringLiteral("iso-8859-1");
    // Every character below 0x100 fits ISO-8859-1. A single character beyond that, such as a Greek
    // letter, switches the whole subject to UTF-8.
    const bool fitsLatin1 = std::all_of(sInputData.cbegin(), sInputData.cend(),
                                        [](QChar c) { return c.unicode() < 0x100; });
    return QString::fromLatin1(uucode::EncodeHeaderWords(
        sInputData, fitsLatin1 ? latin1 : QStringLiteral("utf-8"), uucode::HeaderWordEncoding::Q));
}
