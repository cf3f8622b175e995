// Report templates on the screens: the preview's template road over a screen of its own, the page
// generated from its controls, the design action, and the designer driven with the mouse and keys
// offscreen. Real template files in a temporary data folder; PDFs read back with pdftotext.

#include "output/ControlKinds.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TReportDesignerForm.h"
#include "output/TemplateScreens.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"
#include "PageChecks.h"
#include "TemplateChecks.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// A document screen of its own, laid out by hand (positions matter to the generated page).
class TPayForm : public TSForm {
    Q_OBJECT
public:
    // Object names, positions and order of creation are all part of the tests: dataContract
    // expects the field names in this order, and generatedLayout computes page positions from
    // these rectangles. A new input control here changes both.
    TPayForm()
    {
        setWindowTitle(QStringLiteral("付款單"));
        resize(700, 500);
        auto edit = [this](QWidget* parent, const char* name, const QString& text, QRect g) {
            auto* e = new QLineEdit(parent);
            e->setObjectName(QLatin1String(name));
            e->setText(text);
            e->setGeometry(g);
            return e;
        };
        payee = edit(this, "payee", QStringLiteral("大同公司"), QRect(100, 20, 150, 24));
        // Hidden on purpose: it stays a field that templates can name, but leaves no memo on the
        // generated page. The empty edit below behaves the same way.
        edit(this, "hiddenEdit", QStringLiteral("看不見"), QRect(100, 60, 150, 24))->hide();
        edit(this, "emptyEdit", QString(), QRect(100, 90, 150, 24));
        amount = new TALEdit(this);
        amount->setObjectName(QStringLiteral("amount"));
        amount->setText(QStringLiteral("1,234.00"));
        amount->setGeometry(300, 20, 100, 24);
        payDate = new DateField(this);
        payDate->setObjectName(QStringLiteral("payDate"));
        payDate->setDate(QDate(2024, 3, 5));
        payDate->setGeometry(420, 20, 120, 24);
        auto* label = new QLabel(QStringLiteral("受款人"), this);
        label->setObjectName(QStringLiteral("payeeLabel"));
        label->setGeometry(20, 20, 70, 24);
        auto* grey = new QLabel(QStringLiteral("灰色說明"), this);
        grey->setObjectName(QStringLiteral("greyLabel"));
        grey->setGeometry(20, 130, 70, 24);
        QPalette pal = grey->palette();
        // The grey text colour is what sets this label apart from payeeLabel; generatedLayout
        // expects no memo for it.
        pal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        grey->setPalette(pal);
        auto* check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("paid"));
        check->setGeometry(20, 170, 20, 20);
        group = new QGroupBox(QStringLiteral("銀行"), this);
        group->setObjectName(QStringLiteral("bankBox"));
        group->setGeometry(20, 200, 300, 100);
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("panel"));
        panel->setGeometry(350, 200, 300, 120);
        // Placed relative to the panel: (10, 15) inside a panel at (350, 200) is (360, 215) on the
        // form.
        edit(panel, "inner", QStringLiteral("面板內"), QRect(10, 15, 120, 24));
        auto* ok = new QPushButton(QStringLiteral("確定"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setGeometry(500, 400, 80, 30);
    }
    // These widgets belong to the form through their Qt parent, so the pointers are valid as long
    // as the form lives and must not be deleted by a test.
    QLineEdit* payee;
    TALEdit* amount;
    DateField* payDate;
    QGroupBox* group;
    QWidget* panel;
};

namespace {

// Surroundings for one test: a temporary data folder plus scripted dialogs, file chooser, desktop
// and printers. The order of the members matters, since the scoped services point at the objects
// declared above them and must be destroyed first. Tests declare it before their forms, so it
// outlives them.
struct Fixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ScriptedFileChooser files;
    RecordingDesktop desktop;
    RecordingPrinters printers{{"Office"}, "Office"};
    ScopedService<DialogService> useDialogs{&dialogs};
    ScopedService<FileChooser> useFiles{&files};
    ScopedService<DesktopService> useDesktop{&desktop};
    Fixture()
    {
        // Only db is made, not db/fr, because some tests check that the program creates the
        // template folder itself.
        QDir(dir.path()).mkpath("db");
        setDataFolder(dir.filePath("db"));
        setPrinters(&printers);
    }
    // The printers object dies with the fixture, so the global pointer to it has to be cleared
    // here.
    ~Fixture() { setPrinters(nullptr); }
    // Gives the path only; neither the folder nor the file needs to exist.
    QString fr(const QString& name) const { return dir.filePath("db/fr/" + name); }
};

// A file that cannot be opened reads as empty bytes, so a missing file shows up as a failed
// comparison in the caller.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates missing parent folders and replaces old content. A QVERIFY that fails in here marks the
// test as failed but returns only from this helper, so the caller runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A template whose only text is `text`.
QByteArray templateSaying(const QString& text)
{
    ReportTemplate t = ReportTemplate::builtIn();
    // A handle into t rather than a separate copy: text set through m has to appear in t.toXml().
    TemplateObject m = t.find("Memo3");
    m.setMemoText(text);
    return t.toXml();
}

// Here rows includes the heading row, so 5 rows give 4 records. Each cell names its own place,
// such as "r1c2" for row 1, column 2, which lets a wrong offset show in the value.
void fillGrid(TStringGrid& g, int rows)
{
    // Without this the header's minimum section size would widen the one-pixel column 0.
    g.horizontalHeader()->setMinimumSectionSize(0);
    g.setColCount(4);
    g.setRowCount(rows);
    // With no rows at all there is no heading row to fix either.
    g.setFixedRows(rows > 0 ? 1 : 0);
    const QVector<int> widths{1, 90, 200, 110};
    for (int c = 0; c < 4; ++c) g.setColWidth(c, widths[c]);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) g.setCell(c, r, QString("r%1c%2").arg(r).arg(c));
}

// Whether the action opens the designer: an opened designer runs its event loop, where the timer
// sees it and closes it; otherwise the timer runs once the action returned.
bool opensDesigner(const std::function<void()>& action)
{
    bool seen = false;
    // The timer writes to a local variable by reference. The processEvents call below therefore
    // has to run it before this function returns, in case the action opened no event loop.
    QTimer::singleShot(0, [&seen] {
        if (auto* d = qobject_cast<TReportDesignerForm*>(QApplication::activeModalWidget())) {
            seen = true;
            // Ends the designer's event loop, so that action() can return. Nothing was changed, so
            // no question about saving comes up.
            d->reject();
        }
    });
    action();
    QCoreApplication::processEvents();
    return seen;
}

// The next designer, given time for a cold start.
constexpr ModalWatch kDesigner{.timeoutMs = 30000, .failOnTimeout = true};

// Finds an object by kind and top left corner, for generated objects whose name does not follow
// from their control. It looks only at the direct children of the page and returns a null object
// when none fits.
TemplateObject objectAt(const ReportTemplate& t, TemplateKind kind, const QPointF& at)
{
    for (const TemplateObject& o : t.page1().children())
        if (o.kind() == kind && o.geometry().topLeft() == at) return o;
    return TemplateObject();
}

} // namespace

class TemplateScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setCompanyNameText("興業有限公司"); }
    void dataContract();
    void printTypesChooseTheFile();
    void generatedLayout();
    // Qt Test pairs this slot with the next one by the _data suffix and runs that test once for
    // each row.
    void damagedTemplateFallsBack_data();
    void damagedTemplateFallsBack();
    void designSavesTheBuiltInPageOnce();
    void designFolderProblems();
    void designerEditsWithMouseAndKeys();
    void designerFailedSaveKeepsChanges();
    void gridRoadDesignPrintsAsTheBuiltInPage();
};

void TemplateScreensTest::dataContract()
{
    Fixture f;
    TPayForm form;
    TStringGrid grid;
    fillGrid(grid, 5);
    TPrintPreviewUForm preview(&form);
    preview.SetHeaders("興業有限公司", "付款單", "");
    preview.callingForm = &form;
    preview.attachedGrid = &grid;
    // Collected from both sources at once: the attached grid supplies the records and the ColumnN
    // values, the calling form the values of its controls.
    TemplateData d = preview.templateData();
    // The heading row is no record, so record 0 is grid row 1 and record 3 is grid row 4, the last
    // of the five.
    QCOMPARE(d.recordCount(), 4);
    QCOMPARE(d.value("Column2", 0), QString("r1c2"));
    QCOMPARE(d.value("Column0", 3), QString("r4c0"));
    QCOMPARE(d.value("header2", 0), QString("付款單"));
    QCOMPARE(d.value("payee", 0), QString("大同公司"));
    QCOMPARE(d.value("amount", 0), QString("1,234.00"));
    QCOMPARE(d.value("payDate", 0), QString("2024/03/05"));
    QCOMPARE(d.value("payeeLabel", 0), QString()); // a label is no field
    QCOMPARE(d.value("okButton", 0), QString());   // nor is a button
    // An unknown name gives an empty text, not an error.
    QCOMPARE(d.value("nobody", 0), QString());
    // Hidden and empty edits are listed, and so is the one inside the panel. Visibility and
    // content decide only what the generated page shows.
    QCOMPARE(ControlKinds::fieldNames(form),
             QStringList({"payee", "hiddenEdit", "emptyEdit", "amount", "payDate", "inner"}));

    // A grid without rows has no heading row to take off; the count must be 0 and not -1.
    TStringGrid empty;
    fillGrid(empty, 0);
    preview.attachedGrid = &empty;
    QCOMPARE(preview.templateData().recordCount(), 0);
}

void TemplateScreensTest::printTypesChooseTheFile()
{
    Fixture f;
    TPayForm form;
    // Print type 0 uses the class name alone, a higher type adds its number: index 3 looks for
    // TPayForm3.fr3. No file is written for index 2.
    writeAll(f.fr("TPayForm.fr3"), templateSaying("第零式"));
    writeAll(f.fr("TPayForm3.fr3"), templateSaying("第三式"));
    TPrintPreviewUForm preview(&form);
    preview.callingForm = &form;
    preview.reportName = TemplateScreens::formClass(form);
    QCOMPARE(preview.reportName, QString("TPayForm"));
    preview.FormShow();
    QVERIFY(printedTexts(preview.document()).contains("第零式"));
    // Changing the type must load the other template by itself, without another FormShow.
    preview.printType->setCurrentIndex(3);
    QCOMPARE(preview.templateFileName(), f.fr("TPayForm3.fr3"));
    QVERIFY(printedTexts(preview.document()).contains("第三式"));
    preview.printType->setCurrentIndex(2); // no such file: the last page stays
    QVERIFY(printedTexts(preview.document()).contains("第三式"));
    QVERIFY(!printedTexts(preview.document()).contains("大同公司")); // and nothing is generated
    // A print type without a file is no error for the user, so no message may have appeared.
    QVERIFY(f.dialogs.asked.isEmpty());
}

void TemplateScreensTest::generatedLayout()
{
    Fixture f;
    TPayForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TPrintPreviewUForm preview(&form);
    preview.callingForm = &form;
    // The name decides which template file is looked for, and db/fr does not exist in this
    // fixture.
    preview.reportName = "TPayForm"; // no template file: the page comes from the controls
    preview.FormShow();
    const ReportTemplate& t = preview.report();

    const TemplateObject payee = t.find("payee");
    QCOMPARE(payee.kind(), TemplateKind::Memo);
    QCOMPARE(payee.geometry(), QRectF(100, 70, 155, 24)); // W + 5, moved 50 down
    QCOMPARE(payee.memoText(), QString("大同公司"));
    // Hidden, empty, grey and button: four different reasons for a control to leave nothing on the
    // page, one in each of these lines.
    QVERIFY(t.find("hiddenEdit").isNull());
    QVERIFY(t.find("emptyEdit").isNull());
    QVERIFY(t.find("greyLabel").isNull());
    QVERIFY(t.find("okButton").isNull());
    QVERIFY(t.find("payeeLabel").autoWidth());
    // The date field: a memo of its own name, with the date.
    const TemplateObject date = objectAt(t, TemplateKind::Memo, QPointF(420, 70));
    // The edit keeps its object name on the page, but the date field does not; that is why it is
    // looked up by place, its y of 20 having become 70.
    QVERIFY(date.name().startsWith("Memo"));
    QCOMPARE(date.memoText(), QString("2024/03/05"));
    // A check box with no caption still gives its picture; a group box 100 high one 116 high.
    QVERIFY(!objectAt(t, TemplateKind::Picture, QPointF(20, 220)).picture().isNull());
    QCOMPARE(objectAt(t, TemplateKind::Picture, QPointF(20, 250)).geometry().height(), 116.0);
    // A control inside a panel lands where it shows on the form.
    QCOMPARE(t.find("inner").geometry().topLeft(), QPointF(350 + 10, 50 + 200 + 15));

    // The page prints, and is generated once: a second show keeps it.
    QVERIFY(printedTexts(preview.document()).contains("大同公司"));
    // Generating a second time into the same report would raise this count.
    const int objects = t.allObjects().size();
    preview.FormShow();
    QCOMPARE(preview.report().allObjects().size(), objects);

    // A text with brackets is printed as typed.
    form.payee->setText("[payDate]");
    // A new preview is needed, because the first one keeps the page it has already generated.
    TPrintPreviewUForm second(&form);
    second.callingForm = &form;
    second.reportName = "TPayForm";
    second.FormShow();
    QVERIFY(printedTexts(second.document()).contains("[payDate]"));
}

void TemplateScreensTest::damagedTemplateFallsBack_data()
{
    // Each row gives the bytes of a broken template and a word that the message to the user must
    // contain.
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << templateSaying("x").left(700) << "不完整";
    // 200,000 unknown elements, each inside the one before, in a band: about 1.4 MB.
    QByteArray deep = templateSaying("x");
    const qsizetype at = deep.indexOf("</TfrxReportTitle>");
    QVERIFY(at > 0);
    // Opening and closing tags balance, so the XML is well formed and only its depth can be the
    // reason for refusing it.
    deep.insert(at, QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000));
    QTest::newRow("nested too deep") << deep << "巢狀";
}

void TemplateScreensTest::damagedTemplateFallsBack()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, reason);
    Fixture f;
    TPayForm form;
    writeAll(f.fr("TPayForm.fr3"), damaged);
    // Taken before anything opens the file. Comparing bytes alone would miss a rewrite with the
    // same content.
    const QDateTime stamp = QFileInfo(f.fr("TPayForm.fr3")).lastModified();
    {
        // This preview lives in an inner block, so the checks on the file after it also cover
        // whatever closing the preview does.
        TPrintPreviewUForm preview(&form);
        preview.callingForm = &form;
        preview.reportName = "TPayForm";
        preview.FormShow();
        preview.FormShow(); // shown again: the message once
        QCOMPARE(f.dialogs.asked.size(), 1);
        const QString message = f.dialogs.asked.first().text;
        QVERIFY2(message.startsWith("報表格式檔無法讀取, 改用預設格式列印") && message.contains("TPayForm.fr3") &&
                     message.contains(reason),
                 qPrintable(message));
        QVERIFY(printedTexts(preview.document()).contains("大同公司")); // the generated page instead

        // The designer does not open on it, from the preview or from the screen, and says so.
        const std::function<void()> designs[] = {[&] { preview.frAction->trigger(); },
                                                 [&] { TemplateScreens::design(form, nullptr); }};
        for (const auto& design : designs) {
            // Counted anew for each way, so that each has to produce exactly one message of its
            // own.
            const int asked = f.dialogs.asked.size();
            QVERIFY(!opensDesigner(design));
            QCOMPARE(f.dialogs.asked.size(), asked + 1);
            const QString refusal = f.dialogs.asked.last().text;
            // Refusing to design has its own wording: it must not speak of printing (列印), as the
            // message for the preview does.
            QVERIFY2(refusal.startsWith("報表格式檔無法讀取, 不能設計") && !refusal.contains("列印") &&
                         refusal.contains("TPayForm.fr3") && refusal.contains(reason),
                     qPrintable(refusal));
        }
    }
    QCOMPARE(readAll(f.fr("TPayForm.fr3")), damaged);
    QCOMPARE(QFileInfo(f.fr("TPayForm.fr3")).lastModified(), stamp);
}

void TemplateScreensTest::designSavesTheBuiltInPageOnce()
{
    Fixture f;
    TPayForm form;
    TStringGrid grid;
    fillGrid(grid, 3);
    // The starting condition: without it the test could not show that designing creates the
    // folder.
    QVERIFY(!QFileInfo::exists(f.dir.filePath("db/fr")));
    TPrintPreviewUForm preview(&form);
    QString path;
    bool cross = false;
    // Has to be set up before DesignTemplate, which does not return until the designer is closed;
    // the callback runs while it is open and copies out what is checked afterwards.
    watchModal<TReportDesignerForm>(
        [&](TReportDesignerForm* d) {
            path = d->path();
            cross = !d->report().find("Cross1").isNull();
            QVERIFY(!d->isModified());
        },
        kDesigner);
    preview.DesignTemplate("TPayForm", &grid, &form);
    QCOMPARE(path, f.fr("TPayForm.fr3")); // fr created, the built-in page saved and opened
    QVERIFY(cross);
    QCOMPARE(readAll(path), ReportTemplate::builtIn().toXml());
    const QStringList fields = preview.designFields();
    // Grid columns come first, then the controls of the form, starting with payee.
    QCOMPARE(fields.mid(0, 5), QStringList({"Column0", "Column1", "Column2", "Column3", "payee"}));

    // Closing without a change leaves the file and its time untouched; the second design opens it.
    writeAll(path, templateSaying("改過的"));
    {
        // Setting a file time needs an open file, and ReadWrite opens it without cutting its
        // content. The block closes it again before the designer reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A time far in the past makes any write visible, however coarse the clock of the file
        // system is.
        QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    QString seen;
    // The changed text proves that the second design opened the existing file and did not save the
    // built-in page over it.
    watchModal<TReportDesignerForm>([&](TReportDesignerForm* d) { seen = d->report().find("Memo3").memoText(); },
                                    kDesigner);
    preview.DesignTemplate("TPayForm", &grid, &form);
    QCOMPARE(seen, QString("改過的"));
    QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    QCOMPARE(preview.designFields(), fields); // the fields are added once
    QVERIFY(f.dialogs.asked.isEmpty());
}

void TemplateScreensTest::designFolderProblems()
{
    Fixture f;
    TPayForm form;
    // A plain file occupies the name of the template folder, so the folder cannot be made.
    writeAll(f.dir.filePath("db/fr"), "not a folder");
    QVERIFY(!opensDesigner([&] { TemplateScreens::design(form, nullptr); }));
    QCOMPARE(f.dialogs.asked.size(), 1);
    QVERIFY2(f.dialogs.asked.first().text.contains("無法建立報表格式資料夾") &&
                 f.dialogs.asked.first().text.contains("同名的檔案已存在"),
             qPrintable(f.dialogs.asked.first().text));
    // The file in the way must neither be deleted nor replaced.
    QCOMPARE(readAll(f.dir.filePath("db/fr")), QByteArray("not a folder"));

    // A data folder below a missing one: fr is made with its parents.
    setDataFolder(f.dir.filePath("company/db"));
    // Nothing to check inside the designer; the watch is there because the design call waits for
    // the window.
    watchModal<TReportDesignerForm>([](TReportDesignerForm*) {}, kDesigner);
    TemplateScreens::design(form, nullptr);
    QVERIFY(QFileInfo(f.dir.filePath("company/db/fr/TPayForm.fr3")).isFile());
}

void TemplateScreensTest::designerEditsWithMouseAndKeys()
{
    Fixture f;
    ReportTemplate start = ReportTemplate::builtIn();
    // Taken out so that the footer action further down has a band to add.
    start.find("PageFooter1").remove();
    const QString path = f.fr("TPayForm.fr3");
    writeAll(path, start.toXml());
    ReportTemplate loaded;
    // The designer gets what was read back from the disk, as in real use, and not the object the
    // file was made from.
    QVERIFY(TemplateFile::read(path, loaded, nullptr));

    TReportDesignerForm designer(nullptr, path, loaded, {"Column0", "remark"});
    designer.show();
    // The shortcuts sent later, such as Ctrl+S and Ctrl+Z, need an active window.
    QApplication::setActiveWindow(&designer);
    QVERIFY(QTest::qWaitForWindowActive(&designer));
    TemplateDesignCanvas* canvas = designer.canvas;
    // All distances below are in pixels and are compared with report units, which holds only at
    // this zoom.
    QCOMPARE(canvas->zoom(), 1.0); // one report unit, one pixel
    const QRectF before = designer.report().find("Memo2").geometry();
    // Works out the place on every call, since the memo moves and changes size during the test.
    auto centreOf = [&](const QString& name) {
        return canvas->toScreen(designer.boxOf(designer.report().find(name))).center().toPoint();
    };

    // Drag 20 units to the right.
    const QPoint from = centreOf("Memo2");
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    // Both moves are measured from the point of the press. The result has to be a shift of 20, not
    // 7 + 20 = 27.
    QTest::mouseMove(canvas, from + QPoint(7, 0));
    QTest::mouseMove(canvas, from + QPoint(20, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 0));
    QCOMPARE(designer.report().find("Memo2").geometry(), before.translated(20, 0));

    // Resize by the lower right handle, then one unit more with Shift+Right.
    const QPoint corner = canvas->toScreen(designer.boxOf(designer.report().find("Memo2"))).bottomRight().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(canvas, corner + QPoint(30, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, corner + QPoint(30, 10));
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    const QRectF resized = designer.report().find("Memo2").geometry();
    // The width grows by 30 from the mouse and 1 from the key, the height by 10 from the mouse
    // alone.
    QCOMPARE(resized.size(), QSizeF(before.width() + 31, before.height() + 10));
    // A spin box rounds to its number of decimals, hence the tolerance.
    QVERIFY(std::fabs(designer.heightEdit->value() - (before.height() + 10)) < 0.01); // the side panel follows
    QVERIFY(designer.boldBox->isChecked());
    designer.boldBox->click(); // and sets: not bold, the geometry as it was
    QVERIFY(!designer.report().find("Memo2").font().bold());
    // Compared exactly: setting one property from the panel must not write the panel's rounded
    // numbers back into the geometry.
    QCOMPARE(designer.report().find("Memo2").geometry(), resized);

    // Double-click: its text becomes [remark], typed and inserted from the field list.
    watchModal<TemplateTextDialog>(
        [](TemplateTextDialog* d) {
            // The dialog puts header1 at the top although the designer was given only Column0 and
            // remark.
            QCOMPARE(d->fieldList->item(0)->text(), QString("header1"));
            QVERIFY(d->fieldList->findItems("remark", Qt::MatchExactly).size() == 1);
            // The old text has to go first, as inserting a field adds to what is there; otherwise
            // [header2] would remain beside [remark].
            d->textEdit->selectAll();
            QTest::keyClick(d->textEdit, Qt::Key_Delete);
            d->fieldList->setCurrentItem(d->fieldList->findItems("remark", Qt::MatchExactly).first());
            d->insertField(d->fieldList->currentItem()->text());
            // The button is found by its caption, so changing that caption leaves the dialog open
            // and the watch runs into its time limit.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text().startsWith("確定")) b->click();
        },
        {.timeoutMs = 30000, .failOnTimeout = true});
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, centreOf("Memo2"));
    QCOMPARE(designer.report().find("Memo2").memoText(), QString("[remark]"));

    designer.footerBandAction->trigger();
    QCOMPARE(designer.report().find("PageFooter1").kind(), TemplateKind::PageFooter);
    QVERIFY(designer.isModified());
    QApplication::setActiveWindow(&designer); // back from the text dialog
    QVERIFY(QTest::qWaitForWindowActive(&designer));
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    // Saving clears the modified mark but keeps the undo steps, which the second half of the test
    // uses.
    QVERIFY(!designer.isModified());

    // The file holds exactly those changes.
    QMap<QString, QString> was = templateAttributes(start.toXml()), now = templateAttributes(readAll(path));
    const QString memo = "TfrxReport/TfrxReportPage2/TfrxReportTitle0/TfrxMemoView1@";
    QCOMPARE(now.value(memo + "Left").toDouble(), before.left() + 20);
    QCOMPARE(now.value(memo + "Width").toDouble(), before.width() + 31);
    QCOMPARE(now.value(memo + "Height").toDouble(), before.height() + 10);
    QCOMPARE(now.value(memo + "Text"), QString("[remark]"));
    QCOMPARE(now.value(memo + "Font.Style"), QString("0"));
    // The five expected changes have been checked one by one. Copying them into the old map takes
    // them out of the comparison, so that any other difference still fails.
    for (const char* a : {"Left", "Width", "Height", "Text", "Font.Style"}) was[memo + a] = now[memo + a];
    QMap<QString, QString> footer;
    // Collected first and removed afterwards, because removing entries from the map while walking
    // through it would invalidate the iterator.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (it.key().startsWith("TfrxReport/TfrxReportPage2/TfrxPageFooter")) footer.insert(it.key(), it.value());
    QVERIFY(footer.contains("TfrxReport/TfrxReportPage2/TfrxPageFooter2@Height"));
    for (auto it = footer.begin(); it != footer.end(); ++it) now.remove(it.key());
    QCOMPARE(now, was);

    // Undo brings the memo back; Delete removes a selection, undo restores it.
    for (int i = 0; i < 6; ++i) QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(designer.report().find("Memo2").geometry(), before);
    QCOMPARE(designer.report().find("Memo2").memoText(), QString("[header2]"));
    QVERIFY(designer.report().find("PageFooter1").isNull());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, centreOf("Memo2"));
    // Shift adds to the selection instead of replacing it.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, centreOf("Memo3"));
    QCOMPARE(designer.selection().size(), 2);
    QTest::keyClick(canvas, Qt::Key_Delete);
    QVERIFY(designer.report().find("Memo2").isNull() && designer.report().find("Memo3").isNull());
    // A single undo is enough, so deleting several objects counts as one step.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!designer.report().find("Memo3").isNull());

    // Closing with unsaved changes asks; No leaves the saved file as it is.
    const QByteArray saved = readAll(path);
    // Answers are queued before the call that asks, as reject() does not return until it has one.
    f.dialogs.answer(false);
    designer.reject();
    QVERIFY(!designer.isVisible());
    QCOMPARE(f.dialogs.asked.last().text, QString("報表格式已更改, 要儲存嗎?"));
    QCOMPARE(readAll(path), saved);
}

void TemplateScreensTest::designerFailedSaveKeepsChanges()
{
    Fixture f;
    const QString path = f.dir.filePath("gone/TPayForm.fr3"); // a folder that is not there
    TReportDesignerForm designer(nullptr, path, ReportTemplate::builtIn(), {});
    designer.show();
    // Adds a memo and selects it, which gives the designer a change worth saving.
    designer.memoAction->trigger();
    QCOMPARE(designer.selection().size(), 1);
    QVERIFY(!designer.save());
    QVERIFY(f.dialogs.asked.last().text.startsWith("報表格式無法儲存, 檔案維持原狀"));
    // A failed save must leave the modified mark set, or the next close would drop the work
    // without asking.
    QVERIFY(designer.isModified());
    f.dialogs.answer(true); // save? yes, and it fails again: the designer stays open
    designer.reject();
    QVERIFY(designer.isVisible());
    QVERIFY(designer.isModified());
    QVERIFY(!QFileInfo::exists(path));
    // The window's close box asks the same: yes failing keeps the designer; once the folder is there, yes
    // saves and closes.
    const int asked = f.dialogs.asked.size();
    f.dialogs.answer(true);
    designer.close();
    QVERIFY(designer.isVisible());
    QCOMPARE(f.dialogs.asked.at(asked).text, QString("報表格式已更改, 要儲存嗎?"));
    QVERIFY(f.dialogs.asked.at(asked).flag); // the focus on 是
    // Removes the cause of the failure, so the same answer now leads to a saved file and a closed
    // window.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    f.dialogs.answer(true);
    designer.close();
    QVERIFY(!designer.isVisible());
    // The question is the last message this time: no report of a failure came after it.
    QCOMPARE(f.dialogs.asked.last().text, QString("報表格式已更改, 要儲存嗎?"));
    QVERIFY(!designer.isModified());
    ReportTemplate saved;
    QVERIFY(TemplateFile::read(path, saved, nullptr));
    QCOMPARE(saved.toXml(), designer.report().toXml()); // the new memo with it
}

void TemplateScreensTest::gridRoadDesignPrintsAsTheBuiltInPage()
{
    Fixture f;
    TStringGrid grid;
    // One heading row and 39 records, the same grid for each preview in this test.
    fillGrid(grid, 40);
    TPrintPreviewUForm builtIn;
    builtIn.SetHeaders("興業有限公司", "科目列表", "");
    builtIn.CopyGrid(0, 0, grid, 2);
    builtIn.FormShow();
    // The reference: the built-in page written straight from its document, without any template
    // file.
    const QString pdfA = f.dir.filePath("a.pdf");
    QVERIFY(PageRenderer::writePdf(builtIn.document(), pdfA));

    TPrintPreviewUForm preview;
    preview.SetHeaders("興業有限公司", "科目列表", "");
    preview.CopyGrid(0, 0, grid, 2);
    preview.FormShow();
    QString designed;
    // The designer is opened and closed without a change, so the file it leaves holds the page as
    // it was saved for designing.
    watchModal<TReportDesignerForm>([&](TReportDesignerForm* d) { designed = d->path(); }, kDesigner);
    QCOMPARE(preview.frAction->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    preview.frAction->trigger();
    QCOMPARE(designed, f.fr(".fr3")); // the grid road's one template name
    QVERIFY(QFileInfo(designed).isFile());
    // After the designer closes, the preview has to switch from the built-in page to the file.
    QVERIFY(preview.showsTemplate());
    const QString pdfB = f.dir.filePath("b.pdf");
    // The chooser's answer must be waiting before the click, since the button asks for the file
    // name at once.
    f.files.answers << pdfB;
    preview.pdfButtonClick();
    QVERIFY(QFileInfo(pdfB).isFile());
    // Makes sure that text was extracted at all; otherwise two empty results would count as equal
    // in the next line.
    QVERIFY(pdfText(pdfA).contains("科目列表"));
    QCOMPARE(pdfText(pdfB), pdfText(pdfA));

    // A later grid-road preview starts again from the built-in page.
    TPrintPreviewUForm later;
    // The .fr3 file from the design above still exists, and yet this preview must not pick it up
    // by itself.
    later.CopyGrid(0, 0, grid, 2);
    later.FormShow();
    QVERIFY(!later.showsTemplate());
}

// Widgets need a full QApplication, which this macro creates when the Qt Widgets module is in use.
QTEST_MAIN(TemplateScreensTest)
#include "tst_TemplateScreens.moc"
