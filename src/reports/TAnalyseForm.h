#pragma once
// TAnalyseForm "圖表分析" (F9): the analyses of ChartAnalysis drawn with Qt Charts: bars over the
// periods (period totals, "時段總值"), one bar set whose fill gives each bar the chart's default colour
// at the index of its key, and one line series (running totals, "累積總值"), one place on the axis
// per period (two periods of one label keep two places). The axis names the periods
// whose names fit, the first and the last among them; values are marked in black where the mark
// fits in the plot area clear of the others, the largest first; a pause over a period shows its
// name and figures. Every figure reads in the ledger's amount form. The period buttons propose
// ranges; copy puts the chart on the clipboard as a picture; print goes through
// db/fr/TAnalyseForm.fr3 when it exists (the chart in Image1), else a landscape page with the three
// header lines and the chart drawn at the size of its box on the page, its texts kept as texts: the
// names and marks there are those that fit on paper, by the same rule, measured as the paper draws
// them. Printing never touches the clipboard. The balance sheet and the profit and loss open it with their presets.

#include <QImage>
#include <QMargins>
#include <QLabel>
#include <QPicture>

#include "reports/ChartAnalysis.h"
#include "shell/TSForm.h"

class QBarSet;
class QCategoryAxis;
class QCheckBox;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class AccountTabs;
class DateField;
class TStringGrid;

// The chart's picture control: what a template's picture named like it prints.
class TChartImage : public QLabel {
    Q_OBJECT
public:
    explicit TChartImage(QWidget* parent = nullptr);
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);

private:
    QImage m_picture;
};

// The keys of the analysis screen's messages.
namespace analyseKeys {
inline constexpr QLatin1String AccountCodeCaption("1");
inline constexpr QLatin1String AccountNameCaption("2");
inline constexpr QLatin1String TitleFrom("3"); // the chart title's first word
inline constexpr QLatin1String NoData("4");    // the analysis found no sums
inline constexpr QLatin1String Copied("5");    // the chart was copied to the clipboard
} // namespace analyseKeys

class TAnalyseForm : public TSForm {
    Q_OBJECT
public:
    explicit TAnalyseForm(QWidget* owner = nullptr);
    void FillAccountTabs();
    TStringGrid* ActiveAccountGrid() const;
    QString ActiveTypeName() const;

    void queryButtonClick();
    void catQueryButtonClick();
    void profitButtonClick();
    void bsAnalyseButtonClick();
    void plAnalyseButtonClick();
    void yearClick();
    void monthClick();
    void dayClick();
    void copyButtonClick();
    void printActionExecute();
    void frActionExecute();

    // The chart as a picture on white at its current size.
    QImage chartImage() const;

    AccountTabs* accPageControl;
    QChart* Chart1;
    QChartView* chartView;
    DateField *fromDate, *toDate;
    QRadioButton *year, *month, *day;
    QCheckBox *periodShow, *accShow;
    QPushButton *queryButton, *catQueryButton, *profitButton, *bsAnalyseButton, *plAnalyseButton, *copyButton,
        *printButton, *BitBtn1, *helpButton;
    QLineEdit* reportTitle;
    TChartImage* Image1;
    QAction *printAction, *closeAction, *frAction;

    // What the last run drew: bar and line points (label, value).
    QList<QPair<QString, double>> bars, line;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void analyse(lumora::ChartAnalysis::Mode mode);
    lumora::LedgerBalances::Period period() const;
    void drawChart();
    // The period names and value marks that fit the plot area as it stands, measured as the screen or
    // the paper draws them (m_onPaper).
    void placeLabels();
    double textWidth(const QString& text, const QFont& font) const;
    double textHeight(const QFont& font) const;
    // The chart drawn at `size` (pixels of 96 per inch) for a page, its names and marks those that fit there.
    QPicture paperPicture(const QSizeF& size);
    QString periodTip(const QPoint& viewportPos) const;

    QCategoryAxis* m_periodAxis = nullptr;
    QBarSet* m_barSet = nullptr; // the bars, their colours from m_barColours
    QList<QRgb> m_barColours;    // per period, its key's colour
    QList<QGraphicsSimpleTextItem*> m_valueLabels;
    QRectF m_placedFor;    // the plot area the names and marks were placed in
    QString m_barsCaption; // what the bars show: period totals, or the single running total
    QMargins m_chartMargins; // the chart's own, widened on the right by the room a mark needs there
    double m_markRoom = 0;   // half the widest value mark
    bool m_onPaper = false;  // the chart is laid out for a page
};
