#pragma once
// TReportDesignerForm ("報表設計"): lays out a report template on its page. The report preview
// opens it modally on a template file (TPrintPreviewUForm::DesignTemplate).
//
// The page is drawn as TemplateRenderer's design view: bands marked and named, memos showing their
// expressions. A click selects an object (Shift+click adds or removes it), a drag moves the
// selection, the handles of one selected object resize it, a band's lower edge sets its height;
// arrow keys nudge by one report unit (with Shift they resize), Delete removes. A double click on a
// memo edits its text with the data fields offered for insertion. The side panel shows and sets
// position, size, font, alignment, frame and word wrap. The bar adds memos, lines, shapes,
// pictures (from a file) and bands of each kind, sets up the page, zooms, undoes and redoes.
//
// The file is written only when the user saves (Ctrl+S), atomically: a failed save says why and
// keeps the designer open with the changes. Closing with unsaved changes asks whether to save;
// closing without a change leaves the file as it was.

#include "output/ReportTemplate.h"
#include "output/TemplateRenderer.h"
#include "shell/TSForm.h"

#include <QVector>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class TReportDesignerForm;

// The page being designed.
class TemplateDesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TemplateDesignCanvas(TReportDesignerForm* form);
    // Screen pixels per report unit.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Where a point of the design page (mm) shows on the canvas, and back.
    QPointF toScreen(const QPointF& mm) const;
    QPointF toMm(const QPointF& screen) const;
    QRectF toScreen(const QRectF& mm) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize, BandEdge };
    double pxPerMm() const;
    int handleAt(const QPointF& pos) const; // 0..7 on the one selected object, -1 none

    TReportDesignerForm* m_form;
    double m_zoom = 1.0;
    Drag m_drag = Drag::None;
    int m_handle = -1;
    QPointF m_pressMm;
    bool m_changed = false;
    QVector<QRectF> m_startGeometry; // of the selection, report units
    TemplateObject m_band;
};

// The memo text editor: the text and the data fields to insert ("[field]" at the cursor).
class TemplateTextDialog : public TSForm {
    Q_OBJECT
public:
    TemplateTextDialog(QWidget* owner, const QString& text, const QStringList& fields);
    QString text() const;
    void insertField(const QString& field);

    QPlainTextEdit* textEdit;
    QListWidget* fieldList;
};

// Paper, orientation and margins of the page.
class TemplatePageDialog : public TSForm {
    Q_OBJECT
public:
    TemplatePageDialog(QWidget* owner, const PageSetup& setup);
    PageSetup setup() const;

    QComboBox* paper;
    QComboBox* orientation;
    QDoubleSpinBox *leftMargin, *topMargin, *rightMargin, *bottomMargin;

private:
    PageSetup m_setup;
};

// The keys of the designer's messages.
namespace reportDesignerKeys {
inline constexpr QLatin1String SaveChanges("SAVE_CHANGES");   // the question before closing with changes
inline constexpr QLatin1String SaveError("SAVE_ERROR");       // the template could not be written
inline constexpr QLatin1String PictureError("PICTURE_ERROR"); // the picture file could not be read
} // namespace reportDesignerKeys

class TReportDesignerForm : public TSForm {
    Q_OBJECT
public:
    // `fields`: the data fields the memo editor offers (header1..3 come first on their own).
    TReportDesignerForm(QWidget* owner, const QString& path, const ReportTemplate& report, const QStringList& fields);

    const ReportTemplate& report() const { return m_report; }
    QString path() const { return m_path; }
    bool isModified() const { return m_stateId != m_savedId; }
    bool wasSaved() const { return m_everSaved; }

    // The page shown and its design view.
    TemplateObject page() const;
    const TemplateRenderer::Design& design() const { return m_design; }
    // The box of an object on the design page (an empty rectangle when it is not shown).
    QRectF boxOf(const TemplateObject& o) const;
    TemplateObject objectAt(const QPointF& mm, bool bandsToo = true) const;

    QList<TemplateObject> selection() const { return m_selection; }
    void select(const TemplateObject& o, bool toggle = false);
    void clearSelection();

    // Every change goes through here: the state before it is kept for undo.
    void beginChange();
    void endChange(); // redraws and refreshes the panel
    // Redraws during a change (a drag) without closing it.
    void redraw() { refresh(); }

    bool save();
    void undo();
    void redo();
    void deleteSelection();
    void nudge(double dx, double dy, bool resize);
    void editMemoText(const TemplateObject& memo);
    void addObject(TemplateKind kind);
    void addPicture();
    void addBand(TemplateKind kind);
    void pageSetup();
    void setBandHeight(TemplateObject band, double height);

    TemplateDesignCanvas* canvas;
    QScrollArea* scroll;
    QComboBox* zoomBox;
    QDoubleSpinBox *leftEdit, *topEdit, *widthEdit, *heightEdit;
    QComboBox* fontName;
    QSpinBox* fontSize;
    QCheckBox* boldBox;
    QComboBox *hAlign, *vAlign;
    QCheckBox *frameLeft, *frameTop, *frameRight, *frameBottom;
    QCheckBox* wordWrapBox;
    QAction *saveAction, *undoAction, *redoAction, *deleteAction, *closeAction;
    QAction *memoAction, *lineAction, *shapeAction, *pictureAction, *pageAction;
    QAction *titleBandAction, *headerBandAction, *masterBandAction, *footerBandAction, *summaryBandAction;

private:
    struct State {
        ReportTemplate report;
        int id;
    };
    void refresh();
    void refreshPanel();
    void applyPanel();
    QVector<QList<int>> selectionPaths() const;
    TemplateObject parentForNew() const;

    QString m_path;
    ReportTemplate m_report;
    QStringList m_fields;
    TemplateRenderer::Design m_design;
    QList<TemplateObject> m_selection;
    QVector<State> m_undo, m_redo;
    ReportTemplate m_before;
    int m_changing = 0;
    int m_stateId = 0, m_nextId = 1, m_savedId = 0;
    bool m_everSaved = false;
    bool m_panelUpdating = false;
};
