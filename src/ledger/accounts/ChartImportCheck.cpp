#include "ledger/accounts/ChartImportCheck.h"

namespace lumora {

namespace {

ChartMessage lineMessage(const char* key, int line, const QString& tail)
{
    return ChartMessage{QString::fromUtf8(key), QString::number(line), tail};
}

ChartMessage simple(const char* key) { return ChartMessage{QString::fromUtf8(key), {}, {}}; }

QString codeText(int code) { return QString::number(code); }

} // namespace

ChartMessage ChartImportCheck::message(const ChartOfAccounts::ImportResult& result)
{
    using Status = ChartOfAccounts::ImportStatus;
    switch (result.status) {
    case Status::Imported: return {};
    case Status::VouchersExist: return simple("31");
    case Status::BadLevel: return lineMessage("IMPORT_LEVEL", result.line, QStringLiteral(" 行比上一行深多於一層."));
    case Status::BadLine:
        return lineMessage("IMPORT_NO_CODE", result.line, QStringLiteral(" 行沒有帳戶編號: ") + result.text.trimmed());
    case Status::Empty: return simple("IMPORT_EMPTY");
    case Status::BadTop:
        return lineMessage("IMPORT_TOP", result.line,
                           QStringLiteral(" 行的主帳戶編號 ") + codeText(result.code) +
                               QStringLiteral(" 必須是 1000 至 8000."));
    case Status::BadDigit:
        return lineMessage("IMPORT_DIGIT", result.line,
                           QStringLiteral(" 行的帳戶編號 ") + codeText(result.code) +
                               QStringLiteral(" 第一個數字必須是 '") + QString::number(result.digit) +
                               QStringLiteral("'."));
    case Status::Duplicate:
        return lineMessage("IMPORT_DUPLICATE", result.line,
                           QStringLiteral(" 行的帳戶編號 ") + codeText(result.code) + QStringLiteral(" 重複."));
    case Status::CustomerAccount: return simple("IMPORT_CUSTOMER");
    case Status::SupplierAccount: return simple("IMPORT_SUPPLIER");
    case Status::SampleExists: return simple("IMPORT_SAMPLE");
    case Status::ClosingExists: return simple("IMPORT_CLOSING");
    }
    return {};
}

ChartMessage ChartImportCheck::importBytes(ChartOfAccounts& chart, const QByteArray& bytes)
{
    return message(chart.importBytes(bytes));
}

ChartMessage ChartImportCheck::importText(ChartOfAccounts& chart, const QString& text)
{
    return message(chart.importText(text));
}

} // namespace lumora
