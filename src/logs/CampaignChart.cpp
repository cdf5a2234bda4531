/*
 * Shows sent, unsent and skipped address counts as a pie or bar chart. setCounts and setKind store
 * their input and rebuild the whole chart through draw, which swaps in a new chart and deletes the
 * old one. ComputeChartScale chooses the bar chart's value axis, and CountValue turns a grid
 * cell's text into a count.
 */
#include "CampaignChart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// One chart entry's legend name and fill colour; kItems is in the order of m_counts: sent, unsent,
// skip.
struct Item
{
    QString name;
    QColor colour;
};

const Item kItems[3] = {
    {QStringLiteral("Addresses Sent"), QColor(0x80, 0xFF, 0x80)},
    {QStringLiteral("Addresses Unsent"), QColor(0xFF, 0xC0, 0xC0)},
    {QStringLiteral("Addresses Skip"), QColor(0xC0, 0xC0, 0xC0)},
};

} // namespace

// For max 12: Top is 14 and Step 2.4, giving labels 0, 2, 5, 7, 10, 12, 14, 17 (7.2 rounds to 7
// and 16.8 to 17), which stop at the first label above Top. For max 3: Step is 1 and Top 5, giving
// labels 0 to 6.
ChartScale ComputeChartScale(qint64 sent, qint64 unsent, qint64 skip)
{
    const qint64 max = std::max({sent, unsent, skip});
    ChartScale scale;
    scale.Top = double(max) + 2;
    scale.Step = max < 6 ? 1.0 : double(max) / 5;
    for (int i = 0;; ++i) {
        // nearbyint rounds halves to the even number.
        const auto label = qint64(std::nearbyint(scale.Step * i));
        scale.Labels.append(label);
        if (double(label) > scale.Top)
            break;
    }
    return scale;
}

qint64 CountValue(const QString &cell)
{
    bool number = false;
    const double value = cell.trimmed().toDouble(&number);
    // " 12.6 " gives 13 and "1e3" gives 1000; text that is not a number, and infinities, give 0.
    return number && std::isfinite(value) ? qint64(std::llround(value)) : 0;
}

CampaignChart::CampaignChart(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // Draws at once, so the view has a chart before the first setCounts.
    draw();
}

void CampaignChart::setCounts(qint64 sent, qint64 unsent, qint64 skip)
{
    m_counts[0] = sent;
    m_counts[1] = unsent;
    m_counts[2] = skip;
    draw();
}

void CampaignChart::setKind(Kind kind)
{
    m_kind = kind;
    draw();
}

void CampaignChart::draw()
{
    // Each call builds a fresh chart, so a change of kind leaves no series or axis of the previous
    // kind.
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    // The legend's own size hint leaves its longest name elided; give it
    // room for every name beside its marker.
    const QFontMetrics metrics(chart->legend()->font());
    int widest = 0;
    for (const Item &item : kItems)
        widest = std::max(widest, metrics.horizontalAdvance(item.name));
    // The three line heights leave room for the marker and its gaps beside the widest name.
    chart->legend()->setMinimumWidth(widest + 3 * metrics.height());
    chart->setMargins(QMargins(2, 2, 2, 2));
    if (m_kind == Kind::Pie) {
        auto *series = new QPieSeries;
        for (int i = 0; i < 3; ++i) {
            QPieSlice *slice = series->append(kItems[i].name, double(m_counts[i]));
            slice->setColor(kItems[i].colour);
            slice->setLabel(QString::number(m_counts[i]));
            // A zero slice shows no label, so no "0" sits on an empty slice.
            slice->setLabelVisible(m_counts[i] > 0);
        }
        // The legend names the slices; the labels give the counts.
        chart->addSeries(series);
        // The legend markers take their text from the slice labels, which now hold the counts, so
        // each marker is renamed to its item.
        const auto markers = chart->legend()->markers(series);
        for (int i = 0; i < markers.size() && i < 3; ++i)
            markers.at(i)->setLabel(kItems[i].name);
    } else {
        auto *series = new QBarSeries;
        for (int i = 0; i < 3; ++i) {
            auto *set = new QBarSet(kItems[i].name);
            set->append(double(m_counts[i]));
            set->setColor(kItems[i].colour);
            set->setBorderColor(Qt::black);
            series->append(set);
        }
        chart->addSeries(series);
        auto *categories = new QBarCategoryAxis;
        // A single blank category puts the three bars side by side in one group, with no name
        // below it.
        categories->append(QStringLiteral(" "));
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);

        // Ticks at step × i up to the last label; "%.0f" rounds halves to even.
        const ChartScale scale = ComputeChartScale(m_counts[0], m_counts[1], m_counts[2]);
        auto *values = new QValueAxis;
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        values->setTickInterval(scale.Step);
        // The range ends at Step × (label count − 1): for max 12, 2.4 × 7 = 16.8, which the top
        // tick shows as "17".
        values->setRange(0, scale.Step * double(scale.Labels.size() - 1));
        values->setLabelFormat(QStringLiteral("%.0f"));
        values->setTruncateLabels(false);
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    }
    // setChart releases the previous chart without deleting it; deleting it after the swap frees
    // its series and axes.
    QChart *old = this->chart();
    setChart(chart);
    delete old;
}
