#pragma once

#include <QString>

// A broken server may list several messages under one unique id. Each of
// them then goes by the id, a blank (which no unique id holds) and a tag: a
// digest of its header, or its size when the server gives no header, so that
// it keeps its id from one session to the next. The POP3 client makes these
// ids; the receive session and the mail store read them.
namespace ToldApartIds {

// The tag of a message told apart by its header, given the header's digest.
QString headerTag(const QString &digest);
// The tag of a message told apart by its size.
QString sizeTag(qint64 size);
// The id of the message listed under `unique` with that tag.
QString id(const QString &unique, const QString &tag);
// Whether the id is one told apart, not a unique id as a server lists it.
bool isToldApart(const QString &id);
// What follows the unique id in an id told apart by a header: " h:".
QString headerMark();
// The unique id that `id` tells apart by a header; empty when it is none.
QString uniqueOfHeaderTold(const QString &id);

} // namespace ToldApartIds
