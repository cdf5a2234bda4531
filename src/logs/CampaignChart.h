#pragma once

#include <QList>
#include <QString>
#include <QtCharts/QChartView>

// The value scale of the chart of a job's sent, unsent and skipped
// addresses: the top is the largest count + 2; the step is 1 below a
// largest count of 6, else a fifth of it; labels stand at step × i, rounded
// half to even, up to the first one above the top.
struct ChartScale
{
    double Top = 0;
    double Step = 1;
    QList<qint64> Labels;
};

ChartScale ComputeChartScale(qint64 sent, qint64 unsent, qint64 skip);
// A count cell as a whole number; 0 when it is not a number.
qint64 CountValue(const QString &cell);

// The chart `oDraw` of the campaign-log window: "Addresses Sent",
// "Addresses Unsent" and "Addresses Skip" as a bar or a pie chart.
class CampaignChart : public QChartView
{
    Q_OBJECT

public:
    enum class Kind { Bar, Pie };

    explicit CampaignChart(QWidget *parent = nullptr);

    void setCounts(qint64 sent, qint64 unsent, qint64 skip);
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

private:
    void draw();

    Kind m_kind = Kind::Bar;
    qint64 m_counts[3] = {0, 0, 0};
};
