#pragma once

#include "DataBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A message text that one job sends to many recipients: literal text with
// slots between, which each message fills with values of its own (a list's
// fields). What composing needs of the literal text in a charset (its bytes
// and what the transfer encodings must know of them) is worked out once and
// shared by every message, on any thread; so is the whole encoded part of a
// text without slots.
//
// Filled, the template reads as the literal text with each slot replaced by
// its value; a value missing from the list fills nothing.
class TextTemplate
{
public:
    struct Piece
    {
        QString text;
        qsizetype slot = -1; // the index of its value, for a slot
    };

    TextTemplate() = default;
    explicit TextTemplate(const QString &text) { addText(text); }
    TextTemplate(const TextTemplate &) = delete;
    TextTemplate &operator=(const TextTemplate &) = delete;

    // Appends literal text (joined to literal text before it) or a slot.
    // Only while the template is built, before messages share it.
    void addText(QStringView text);
    void addSlot(qsizetype index);

    const QList<Piece> &pieces() const { return m_pieces; }
    bool hasSlots() const { return m_slots > 0; }
    // How many slots take each value, by its index.
    const QList<qsizetype> &slotUses() const { return m_slotUses; }
    // Each slot's place among the pieces, and the index of its value.
    struct SlotPlace
    {
        qsizetype piece = 0;
        qsizetype slot = 0;
    };
    const QList<SlotPlace> &slotPlaces() const { return m_slotPlaces; }
    // Whether a literal piece starts with an LF or a low surrogate, or ends
    // with a CR or a high surrogate: only then can a piece and a value next
    // to it make one character or line end between them.
    bool hasPairEdges() const;
    static bool hasPairEdges(QStringView text);
    // One more than the highest index a slot takes.
    qsizetype valueCount() const { return m_valueCount; }
    // Characters of literal text.
    qsizetype textSize() const { return m_textSize; }
    QString filled(const QStringList &values) const;

    // What a charset makes of the literal pieces: for each piece its bytes
    // with every line ended by CR LF (empty for a slot), and a few facts of
    // them. Built by the composer; kept here so every message shares it.
    struct Encoded
    {
        QString charset;
        bool fits = true; // every piece is written exactly in the charset
        QList<QByteArray> bytes;
        // The same as views, one for each piece (empty for a slot): a
        // message's pieces start as a copy of them.
        QList<QByteArrayView> views;
        qsizetype size = 0; // of all the pieces' bytes

        // The pieces in quoted-printable's escaped form (empty for a slot),
        // made the first time a message goes out in that encoding.
        const EscapedTexts &quotedPrintable() const;

    private:
        mutable std::once_flag m_escapedOnce;
        mutable EscapedTexts m_escaped;
    };
    // The encoding for the key, made by `make` the first time it is asked
    // for (one caller makes it; the others wait for it).
    std::shared_ptr<const Encoded>
    encoded(const QString &key, const std::function<std::shared_ptr<const Encoded>()> &make) const;

    // A whole encoded part of a template without slots, by the key of its
    // charset and encodings; made once as above.
    struct Part
    {
        QByteArray bytes;   // as DATA carries it, from the start of a line
        qsizetype size = 0; // before that form
        bool eightBit = false;
    };
    std::shared_ptr<const Part>
    part(const QByteArray &key, const std::function<std::shared_ptr<const Part>()> &make) const;

private:
    QList<Piece> m_pieces;
    qsizetype m_slots = 0;
    qsizetype m_valueCount = 0;
    qsizetype m_textSize = 0;
    QList<qsizetype> m_slotUses;
    QList<SlotPlace> m_slotPlaces;
    bool m_pairEdges = false; // of the pieces before the last

    // One lock for each kind: a part is made while its lock is held, and
    // making it asks for the encoding of the same template.
    mutable std::mutex m_encodedMutex;
    mutable std::vector<std::pair<QString, std::shared_ptr<const Encoded>>> m_encoded;
    mutable std::mutex m_partsMutex;
    mutable std::vector<std::pair<QByteArray, std::shared_ptr<const Part>>> m_parts;
};
