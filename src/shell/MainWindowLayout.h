#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The main window's measures and the rules of its layout that hold apart
// from the widgets. Stored and designed measures are in twips, 15 to a
// pixel at 96 dpi (Qt's device-independent pixel), so a position written
// by an earlier version keeps its meaning.
namespace MainWindowLayout {

inline constexpr int TwipsPerPixel = 15;

int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// The window as designed, in twips.
inline constexpr int DesignWidth = 11400;
inline constexpr int DesignHeight = 8655;
inline constexpr int SplitterLeft = 2340;
inline constexpr int SplitterWidth = 50;
inline constexpr int TitleHeight = 315;
inline constexpr int TitleTextIndent = 100;

// The width of the left pane for a splitter at splitterLeft, both in twips:
// the tab keeps a gap of 10 twips to the bar.
int TabWidthForSplitter(int splitterLeft);

// Every column of the record list takes a quarter of the list's width,
// whatever the number of columns.
int ColumnWidth(int listWidth);

// Column widths that keep every header whole: a column narrower than its
// header's text (its floor) is widened to it. Wanted widths measured to fit
// in measuredOn stay within available, the room coming from the columns
// wider than their floors in proportion to what each has to spare; wanted
// widths that do not fit are only widened.
QList<int> FitColumns(const QList<int> &wanted, const QList<int> &floors, int measuredOn,
                      int available);

// What the stored window position "left,top,width,height" (twips) asks for.
struct StoredPosition
{
    enum class Outcome {
        Apply,     // move and size the window to `pixels`
        LeaveAsIs, // empty, or not four parts
        Fail,      // four parts that are no valid position; `error` says why
    };
    Outcome outcome = Outcome::LeaveAsIs;
    QRect pixels;
    QString error;
};

// A negative left or top becomes 0; width and height are used as stored.
StoredPosition ParseMainFormPos(const QString &text);
// The window's left, top, width and height in twips, as decimal text.
QString FormatMainFormPos(const QRect &pixels);

// The tip of the "New" tool-bar button for the folder selected in the tree
// (keys compared without regard to case); nothing for the root, the send
// rules and any other folder, whose tip stays as it is.
std::optional<QString> NewButtonTip(const QString &folderKey);

} // namespace MainWindowLayout
