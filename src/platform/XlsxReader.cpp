#include "platform/XlsxReader.h"

#include "platform/Workbook.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <orcus/exception.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

// orcus hands the content of the file to an import factory; this one keeps just what the program
// reads: sheet names, cell values (formulas by their cached results), number formats and bold.
namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;
using orcus::spreadsheet::sheet_t;

QString fromView(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Codes of the built-in formats that files refer to by number only.
QString builtinFormatCode(size_t id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

class SharedStrings : public iface::import_shared_strings {
public:
    std::vector<QString> strings;

    size_t append(std::string_view s) override
    {
        strings.push_back(fromView(s));
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        const QString text = fromView(s);
        auto it = m_index.find(text);
        if (it != m_index.end()) return *it;
        strings.push_back(text);
        m_index.insert(text, strings.size() - 1);
        return strings.size() - 1;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    void append_segment(std::string_view s) override { m_segments += fromView(s); }
    size_t commit_segments() override
    {
        strings.push_back(m_segments);
        m_segments.clear();
        return strings.size() - 1;
    }
    QString at(size_t i) const { return i < strings.size() ? strings[i] : QString(); }

private:
    QHash<QString, size_t> m_index;
    QString m_segments;
};

// Cell formats: only the number format and the font's boldness are kept.
class Styles : public iface::import_styles {
public:
    struct Xf {
        size_t font = 0;
        size_t numFmt = 0;
    };
    std::vector<bool> fontBold;
    std::map<size_t, QString> numFmtCodes;   // format number → code
    std::vector<Xf> cellXfs;

    QString formatCode(size_t xf) const
    {
        if (xf >= cellXfs.size()) return QString();
        const size_t id = cellXfs[xf].numFmt;
        auto it = numFmtCodes.find(id);
        if (it != numFmtCodes.end()) return it->second;
        return builtinFormatCode(id);
    }
    bool isDate(size_t xf) const
    {
        if (xf >= cellXfs.size()) return false;
        const size_t id = cellXfs[xf].numFmt;
        auto it = numFmtCodes.find(id);
        if (it != numFmtCodes.end()) return isDateNumberFormat(it->second);
        return isDateNumberFormatId(int(id));
    }
    bool isBold(size_t xf) const
    {
        if (xf >= cellXfs.size()) return false;
        const size_t f = cellXfs[xf].font;
        return f < fontBold.size() && fontBold[f];
    }

    // Fonts
    void set_font_count(size_t) override {}
    void set_font_bold(bool b) override { m_bold = b; }
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(orcus::spreadsheet::underline_t) override {}
    void set_font_underline_width(orcus::spreadsheet::underline_width_t) override {}
    void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override {}
    void set_font_underline_type(orcus::spreadsheet::underline_type_t) override {}
    void set_font_underline_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                  orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    void set_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                        orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override {}
    void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override {}
    void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override {}
    void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override {}
    size_t commit_font() override
    {
        fontBold.push_back(m_bold);
        m_bold = false;
        return fontBold.size() - 1;
    }
    // Fills, borders, protection: not kept.
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t) override {}
    void set_fill_fg_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                           orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    void set_fill_bg_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                           orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    size_t commit_fill() override { return m_fills++; }
    void set_border_count(size_t) override {}
    void set_border_style(orcus::spreadsheet::border_direction_t, orcus::spreadsheet::border_style_t) override {}
    void set_border_color(orcus::spreadsheet::border_direction_t, orcus::spreadsheet::color_elem_t,
                          orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                          orcus::spreadsheet::color_elem_t) override {}
    void set_border_width(orcus::spreadsheet::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return m_borders++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return m_protections++; }
    // Number formats
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { m_numFmtId = id; }
    void set_number_format_code(std::string_view s) override { m_numFmtCode = fromView(s); }
    size_t commit_number_format() override
    {
        numFmtCodes[m_numFmtId] = m_numFmtCode;
        m_numFmtCode.clear();
        return m_numFmtId;
    }
    // Cell formats
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t index) override { m_xf.font = index; }
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { m_xf.numFmt = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t) override {}
    void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        cellXfs.push_back(m_xf);
        m_xf = Xf();
        return cellXfs.size() - 1;
    }
    size_t commit_cell_style_xf() override
    {
        m_xf = Xf();
        return m_styleXfs++;
    }
    size_t commit_dxf() override
    {
        m_xf = Xf();
        return m_dxfs++;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return m_cellStyles++; }

private:
    bool m_bold = false;
    size_t m_numFmtId = 0;
    QString m_numFmtCode;
    Xf m_xf;
    size_t m_fills = 0, m_borders = 0, m_protections = 0, m_styleXfs = 0, m_dxfs = 0, m_cellStyles = 0;
};

class GlobalSettings : public iface::import_global_settings {
public:
    double serialOffset = 0;   // days to add to a serial of the file to count from 1899-12-30

    void set_origin_date(int year, int month, int day) override
    {
        serialOffset = double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    }
    void set_default_formula_grammar(orcus::spreadsheet::formula_grammar_t g) override { m_grammar = g; }
    orcus::spreadsheet::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override {}

private:
    orcus::spreadsheet::formula_grammar_t m_grammar = orcus::spreadsheet::formula_grammar_t::xlsx;
};

// Cell references in A1 form ("B7", "$A$1", "Sheet1!A1:G4"), as the sheets and tables name them.
class ReferenceResolver : public iface::import_reference_resolver {
public:
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override
    {
        std::string_view a = address;
        const size_t bang = a.rfind('!');
        if (bang != std::string_view::npos) a = a.substr(bang + 1);
        orcus::spreadsheet::src_address_t out{0, 0, 0};
        size_t i = 0;
        if (i < a.size() && a[i] == '$') ++i;
        int col = 0;
        const size_t colStart = i;
        while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
            col = col * 26 + ((a[i] | 0x20) - 'a' + 1);
            if (col > 16384) throw orcus::invalid_arg_error("column out of range");
            ++i;
        }
        if (i == colStart) throw orcus::invalid_arg_error("not a cell reference");
        if (i < a.size() && a[i] == '$') ++i;
        long row = 0;
        const size_t rowStart = i;
        while (i < a.size() && a[i] >= '0' && a[i] <= '9') {
            row = row * 10 + (a[i] - '0');
            if (row > 1048576) throw orcus::invalid_arg_error("row out of range");
            ++i;
        }
        if (i == rowStart || i != a.size() || row < 1) throw orcus::invalid_arg_error("not a cell reference");
        out.row = row_t(row - 1);
        out.column = col_t(col - 1);
        return out;
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        orcus::spreadsheet::src_range_t out;
        if (colon == std::string_view::npos) {
            out.first = resolve_address(range);
            out.last = out.first;
        } else {
            out.first = resolve_address(range.substr(0, colon));
            out.last = resolve_address(range.substr(colon + 1));
        }
        return out;
    }
};

struct RawCell {
    WorkbookCell cell;
    size_t xf = 0;
    bool hasXf = false;
};

class Sheet;

// A formula cell is kept by its cached result.
class Formula : public iface::import_formula {
public:
    explicit Formula(Sheet& sheet) : m_sheet(sheet) {}
    void set_position(row_t row, col_t col) override
    {
        m_row = row;
        m_col = col;
        m_result = WorkbookCell();
    }
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_result = WorkbookCell::fromText(fromView(value)); }
    void set_result_value(double value) override { m_result = WorkbookCell::fromNumber(value); }
    void set_result_bool(bool value) override { m_result = WorkbookCell::fromBool(value); }
    void set_result_empty() override { m_result = WorkbookCell(); }
    void commit() override;

private:
    Sheet& m_sheet;
    row_t m_row = 0;
    col_t m_col = 0;
    WorkbookCell m_result;
};

class Sheet : public iface::import_sheet {
public:
    Sheet(const QString& name, const SharedStrings& strings) : name(name), m_strings(strings), m_formula(*this) {}

    QString name;
    std::map<std::pair<row_t, col_t>, RawCell> cells;
    struct RangeFormat {
        row_t r1, r2;
        col_t c1, c2;
        size_t xf;
    };
    std::vector<RangeFormat> rangeFormats;

    void put(row_t row, col_t col, const WorkbookCell& c)
    {
        if (row < 0 || col < 0) return;
        cells[{row, col}].cell = c;
    }

    iface::import_formula* get_formula() override { return &m_formula; }

    void set_auto(row_t row, col_t col, std::string_view s) override
    {
        // A plain decimal number becomes a number; anything else ("inf", "0x1F", "1e999") stays text.
        static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d{1,3})?$"));
        const QString text = fromView(s);
        bool ok = decimal.match(text).hasMatch();
        const double v = ok ? text.toDouble(&ok) : 0.0;
        put(row, col, ok && std::isfinite(v) ? WorkbookCell::fromNumber(v) : WorkbookCell::fromText(text));
    }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex) override
    {
        put(row, col, WorkbookCell::fromText(m_strings.at(sindex)));
    }
    void set_value(row_t row, col_t col, double value) override { put(row, col, WorkbookCell::fromNumber(value)); }
    void set_bool(row_t row, col_t col, bool value) override { put(row, col, WorkbookCell::fromBool(value)); }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        const qint64 ms = qint64(second * 1000.0 + 0.5);
        QDateTime dt(QDate(year, month, day), QTime(hour, minute).addMSecs(ms));
        put(row, col, WorkbookCell::fromDate(dt));
    }
    void set_format(row_t row, col_t col, size_t xf) override
    {
        if (row < 0 || col < 0) return;
        RawCell& rc = cells[{row, col}];
        rc.xf = xf;
        rc.hasXf = true;
    }
    void set_format(row_t r1, col_t c1, row_t r2, col_t c2, size_t xf) override
    {
        rangeFormats.push_back({r1, r2, c1, c2, xf});
    }
    void fill_down_cells(row_t srcRow, col_t srcCol, row_t rangeSize) override
    {
        auto it = cells.find({srcRow, srcCol});
        if (it == cells.end()) return;
        const RawCell copy = it->second;
        for (row_t r = 1; r <= rangeSize; ++r) cells[{srcRow + r, srcCol}] = copy;
    }
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    const SharedStrings& m_strings;
    Formula m_formula;
};

void Formula::commit()
{
    m_sheet.put(m_row, m_col, m_result);
}

class Factory : public iface::import_factory {
public:
    SharedStrings strings;
    Styles styles;
    GlobalSettings settings;
    ReferenceResolver resolver;
    std::vector<std::unique_ptr<Sheet>> sheets;

    iface::import_global_settings* get_global_settings() override { return &settings; }
    iface::import_shared_strings* get_shared_strings() override { return &strings; }
    iface::import_styles* get_styles() override { return &styles; }
    iface::import_reference_resolver* get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override
    {
        return &resolver;
    }
    iface::import_sheet* append_sheet(sheet_t index, std::string_view name) override
    {
        if (index != sheet_t(sheets.size())) return nullptr;
        sheets.push_back(std::make_unique<Sheet>(fromView(name), strings));
        return sheets.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString n = fromView(name);
        for (auto& s : sheets)
            if (s->name == n) return s.get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(sheet_t index) override
    {
        return index >= 0 && index < sheet_t(sheets.size()) ? sheets[index].get() : nullptr;
    }
    void finalize() override {}
};

// orcus 0.17 passes over cells whose text is kept in the sheet itself (t="inlineStr"), which
// many exporting programs write. They are read here from the sheet parts and added to the sheets.
QByteArray zipEntry(const orcus::zip_archive& zip, const QString& name)
{
    std::vector<unsigned char> buf;
    const QByteArray n = name.toUtf8();
    if (!zip.read_file_entry(std::string_view(n.constData(), size_t(n.size())), buf)) return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
    while (bytes.endsWith('\0')) bytes.chop(1);   // orcus ends the buffer with a terminator
    return bytes;
}

// The sheet parts in the workbook's order.
QStringList sheetParts(const orcus::zip_archive& zip)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != QLatin1String("Relationship")) continue;
        QString target = rels.attributes().value(QLatin1String("Target")).toString();
        if (target.startsWith(QLatin1Char('/'))) target = target.mid(1);
        else target = QStringLiteral("xl/") + target;
        targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), QDir::cleanPath(target));
    }
    QStringList parts;
    QXmlStreamReader book(zipEntry(zip, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (!book.isStartElement() || book.name() != QLatin1String("sheet")) continue;
        QString id;
        for (const QXmlStreamAttribute& a : book.attributes())
            if (a.name() == QLatin1String("id")) id = a.value().toString();   // r:id
        parts << targets.value(id);
    }
    return parts;
}

void addInlineStrings(const QByteArray& content, Factory& f)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(content.constData()), size_t(content.size()));
    orcus::zip_archive zip(&stream);
    zip.load();
    const QStringList parts = sheetParts(zip);
    for (int i = 0; i < parts.size() && i < int(f.sheets.size()); ++i) {
        const QByteArray xml = zipEntry(zip, parts[i]);
        if (!xml.contains("inlineStr")) continue;
        Sheet& sheet = *f.sheets[size_t(i)];
        QXmlStreamReader x(xml);
        row_t row = -1;
        col_t col = -1;
        QString type, text;
        size_t xf = 0;
        bool hasXf = false, inIs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto name = x.name();
                if (name == QLatin1String("row")) {
                    bool ok = false;
                    const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                    row = ok ? row_t(r - 1) : row + 1;
                    col = -1;
                } else if (name == QLatin1String("c")) {
                    const auto ref = x.attributes().value(QLatin1String("r"));
                    ++col;
                    if (!ref.isEmpty()) {
                        try {
                            const QByteArray a = ref.toUtf8();
                            const auto addr = f.resolver.resolve_address(std::string_view(a.constData(), size_t(a.size())));
                            row = addr.row;
                            col = addr.column;
                        } catch (const std::exception&) {
                        }
                    }
                    type = x.attributes().value(QLatin1String("t")).toString();
                    bool ok = false;
                    xf = size_t(x.attributes().value(QLatin1String("s")).toUInt(&ok));
                    hasXf = ok;
                    text.clear();
                } else if (name == QLatin1String("is")) {
                    inIs = true;
                } else if (name == QLatin1String("t") && inIs) {
                    text += x.readElementText();
                } else if (name == QLatin1String("rPh")) {
                    x.skipCurrentElement();   // phonetic hints are not part of the text
                }
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("is")) {
                    inIs = false;
                } else if (x.name() == QLatin1String("c") && type == QLatin1String("inlineStr") && row >= 0 && col >= 0) {
                    sheet.put(row, col, WorkbookCell::fromText(text));
                    if (hasXf) sheet.set_format(row, col, xf);
                }
            }
        }
        if (x.hasError()) throw orcus::general_error(x.errorString().toStdString());
    }
}

Workbook toWorkbook(const Factory& f)
{
    Workbook book;
    for (const auto& s : f.sheets) {
        WorkbookSheet sheet(s->name);
        for (const auto& [pos, raw] : s->cells) {
            if (raw.cell.isEmpty()) continue;
            WorkbookCell cell = raw.cell;
            bool hasXf = raw.hasXf;
            size_t xf = raw.xf;
            if (!hasXf)
                for (const Sheet::RangeFormat& rf : s->rangeFormats)
                    if (pos.first >= rf.r1 && pos.first <= rf.r2 && pos.second >= rf.c1 && pos.second <= rf.c2) {
                        xf = rf.xf;
                        hasXf = true;
                    }
            if (hasXf) {
                cell.bold = f.styles.isBold(xf);
                if (cell.type == WorkbookCell::Number) {
                    cell.numFormat = f.styles.formatCode(xf);
                    if (f.styles.isDate(xf)) {
                        cell.type = WorkbookCell::Date;
                        cell.number += f.settings.serialOffset;
                    }
                }
            }
            sheet.setCell(pos.second, pos.first, cell);
        }
        book.sheets.append(sheet);
    }
    return book;
}

} // namespace

bool readXlsxWorkbook(const QString& path, Workbook& out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    const QByteArray content = file.readAll();
    file.close();
    try {
        Factory factory;
        orcus::orcus_xlsx reader(&factory);
        reader.read_stream(std::string_view(content.constData(), size_t(content.size())));
        addInlineStrings(content, factory);
        out = toWorkbook(factory);
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("檔案已損壞或不是 .xlsx 活頁簿 (%1)").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return fail(QStringLiteral("檔案已損壞或不是 .xlsx 活頁簿"));
    }
}
