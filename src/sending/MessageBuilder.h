#pragma once

#include "clsEmailInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSqlRecord;
class TextTemplate;

// A local image of the HTML body that every HTML message carries as an
// inline part: the reference as the body writes it, and the file it names.
struct InlineImage
{
    QString reference;
    QString path;

    bool operator==(const InlineImage &) const = default;
};

// Builds each recipient's message from the campaign's texts: the
// personalized fields ("[Field:" column "]", "[Field:" column "(1)]" for the
// first word, "[" column "]" for the trimmed value) replaced by the
// recipient's values, links turned into click-tracking links and the open
// image added for a tracked campaign. Column names match without regard to
// case or blanks. Every search ignores letter case.
class MessageBuilder
{
public:
    // The campaign's texts. Subject and bodies keep their personalized
    // fields written without blanks, so any spelling of a column meets its
    // token.
    QString Subject() const { return m_subject; }
    void setSubject(const QString &subject) { m_subject = RemoveCustomFieldSpace(subject); }
    QString BodyText() const { return m_bodyText; }
    void setBodyText(const QString &text) { m_bodyText = RemoveCustomFieldSpace(text); }
    QString BodyHTML() const { return m_bodyHtml; }
    void setBodyHTML(const QString &html) { m_bodyHtml = RemoveCustomFieldSpace(html); }
    // The campaign's attachment list, paths joined by ",".
    QString AttachPath() const { return m_attachPath; }
    void setAttachPath(const QString &paths) { m_attachPath = paths; }
    // The tracking campaign's id; empty means no tracking.
    QString TrackingEmailCampaign() const { return m_trackingCampaign; }
    void setTrackingEmailCampaign(const QString &id) { m_trackingCampaign = id; }
    // The page the open image and the click links lead to.
    QString TrackingPage() const { return m_trackingPage; }
    void setTrackingPage(const QString &page) { m_trackingPage = page; }
    // The tracking page on the host of the tracking service's address.
    static QString TrackingPageFor(const QString &siteStatsUrl);

    // Lists are personalised; a single address keeps its subject and text.
    void setPersonalised(bool listKind) { m_personalised = listKind; }
    // A bare address gets its local part as display name.
    void setPersonalizeToField(bool on) { m_personalizeToField = on; }

    // Keeps the source's column names and makes one token per name
    // ("[Email]" or "Email" alike).
    void ReplaceFieldName(const QStringList &fieldNames);
    const QStringList &FieldNames() const { return m_fieldNames; }
    const QStringList &FieldTokens() const { return m_tokens.has_value() ? *m_tokens : kNone; }
    // The current entry's values by column position; may be shorter.
    void setFieldValues(const QStringList &values) { m_values = values; }
    const QStringList &FieldValues() const { return m_values.has_value() ? *m_values : kNone; }
    // The values of a database row, found by the column names; a missing
    // column or a Null value gives "".
    void GetFieldValueDB(const QSqlRecord &record);

    // The message for one recipient, built while the values of its entry are
    // set. Subject and display name lose any CR and LF, so no value can add
    // a header line.
    clsEmailInfo CreateEamilInfo(const QString &address, const QString &name) const;

    // The campaign's texts as the job's messages share them. TemplateOf
    // gives a text with every form of a field that ReplaceCustomField fills
    // as a slot (numbered from firstSlot on, in the order of FormValues);
    // `literal`, when given, is applied to the text between them. A single
    // address's text has no slots.
    std::shared_ptr<TextTemplate>
    TemplateOf(const QString &text, qsizetype firstSlot = 0,
               const std::function<QString(const QString &)> &literal = {}) const;
    // What the slots take for the current entry.
    QStringList FormValues() const;
    qsizetype FormCount() const { return m_foldedForms.size(); }
    // The HTML body before its fields are filled, when that is the same for
    // every recipient (no tracking, no base address to check per message).
    std::optional<QString> SharedHtml() const;
    // With a body shared, CreateEamilInfo leaves its text out: the caller
    // sends it from a template.
    void setSharedBodies(bool text, bool html)
    {
        m_sharedText = text;
        m_sharedHtml = html;
    }

    QString ReplaceCustomField(const QString &sInputData) const;
    // A line break before the first occurrence of each token.
    QString SplitPersonalizeField(const QString &sInputData) const;
    // The links of the HTML pointed at the click-tracking page (with a
    // tracking campaign) and their "&amp;" turned into "&". Links to an
    // anchor, to "mailto" or to a relative target stay as they are.
    QString ConvertURL(const QString &html, const QString &name, const QString &address) const;
    QString OpenTrackingImage(const QString &name, const QString &address) const;

    // Takes the address out of "Name <address>" and gives the display name:
    // the quoted or bare name around the brackets, else the local part of
    // the address when PersonalizeToField is on, else empty.
    void ParseEmail(const QString &sFullAddress, QString &sEmail, QString &sName) const;

    static QString RemoveCustomFieldSpace(const QString &text);
    // The local image files of the HTML ("<img src", "background="), each
    // once: references holding "http" and missing files are left out; a
    // relative reference is looked up in the program folder.
    static QList<InlineImage> GetImgSrcCol(const QString &html);
    // Points every attribute value equal to the image's reference at the
    // inline part with that content id.
    static QString PointAtInlinePart(const QString &html, const QString &reference,
                                     const QString &contentId);
    // The unique part of a Message-ID: "yyyyMMddHHmm", ".", four capital
    // letters and two digits 1 to 9.
    static QString getMsgID();
    // The text as RFC 2047 words in ISO-8859-1 (UTF-8 when that cannot hold
    // it); ASCII text stays as it is.
    static QString Encode8BitSuject(const QString &sInputData);

private:
    static inline const QStringList kNone;

    // The attachment list for the current entry. A piece whose personalised
    // value would reach outside a file name is left out.
    QString personalisedAttachments() const;
    bool usesPathUnsafeValue(const QString &piece) const;
    QString valueAt(qsizetype index) const;
    // What each of m_foldedForms stands for in the current entry.
    QStringList formValues() const;
    // The text with every form of a field replaced by its value.
    QString replaceForms(const QString &sInputData, const QStringList &values) const;
    // Goes through the text's forms of fields: text(from, length) for the
    // text between them, form(index) for each form, by its index in
    // m_foldedForms.
    template<typename Text, typename Form>
    void forEachForm(const QString &input, const Text &text, const Form &form) const;
    QString htmlBeforeFields(const QString &name, const QString &address) const;

    QString m_subject;
    QString m_bodyText;
    QString m_bodyHtml;
    QString m_attachPath;
    QString m_trackingCampaign;
    QString m_trackingPage;
    bool m_personalised = false;
    bool m_personalizeToField = false;
    bool m_sharedText = false;
    bool m_sharedHtml = false;
    QStringList m_fieldNames;
    std::optional<QStringList> m_tokens;
    // Per token, in the order a field is looked for, case-folded: its
    // first-word form "[Field:Name(1)]", the token "[Field:Name]" and the
    // bare "[Name]".
    QStringList m_foldedForms;
    std::optional<QStringList> m_values;
};
