#pragma once

#include <QString>

class QWidget;

// A recipient's mail program cannot resolve a picture with a relative
// address, so before an HTML body leaves the editor the user is asked for
// the web site hosting its pictures, and the body carries a base-address
// line ("<BASE HREF=" and the site) right after its "<html>" tag.
namespace ImageBaseAddress {

// Whether the body shows a picture without a full address: an "<img" tag
// holding none of "http", ":\" and "\\", whose source is neither an
// absolute "/" path nor starts with "file:", "cid:" or "data:". Letter
// case is ignored.
bool HasRelativePicture(const QString &html);

// Asks for the site until the answer's first "." stands at position 9 or
// later (counting from 1), refusing shorter answers with "Invalid URL,
// please try again.". The line "<BASE HREF=\"http://" host "\">" for the
// answer's host, or "" when the user cancels or clears the answer.
QString AskBaseHref(QWidget *parent);

// The base-address line the body needs: asked once when it has a relative
// picture, "" otherwise.
QString BaseHrefFor(QWidget *parent, const QString &html);

// The HTML with the base-address line right after each "<html>", in place
// of a base-address line an earlier save put there. An empty line leaves
// the HTML as it is.
QString WithBaseHref(const QString &html, const QString &baseHref);

} // namespace ImageBaseAddress
