#include "ledger/accounts/ChartImportCheck.h"

namespace lumora {

namespace {

ChartMessage lineMessage(QLatin1String key, int line, const QString& tail)
{
    return ChartMessage{key, QString::number(line), tail};
}

ChartMessage simple(QLatin1String key) { return ChartMessage{key, {}, {}}; }

QString codeText(int code) { return QString::number(code); }

} // namespace

ChartMessage ChartImportCheck::message(const ChartOfAccounts::ImportResult& result)
{
    using Status = ChartOfAccounts::ImportStatus;
    switch (result.status) {
    case Status::Imported: return {};
    case Status::VouchersExist: return simple(chartKeys::VouchersExist);
    case Status::BadLevel: return lineMessage(chartKeys::ImportLevel, result.line, QStringLiteral(" 行比上一行深多於一層."));
    case Status::BadLine:
        return lineMessage(chartKeys::ImportNoCode, result.line, QStringLiteral(" 行沒有帳戶編號: ") + result.text.trimmed());
    case Status::Empty: return simple(chartKeys::ImportEmpty);
    case Status::BadTop:
        return lineMessage(chartKeys::ImportTop, result.line,
                           QStringLiteral(" 行的主帳戶編號 ") + codeText(result.code) +
                               QStringLiteral(" 必須是 1000 至 8000."));
    case Status::BadDigit:
        return lineMessage(chartKeys::ImportDigit, result.line,
                           QStringLiteral(" 行的帳戶編號 ") + codeText(result.code) +
                               QStringLiteral(" 第一個數字必須是 '") + QString::number(result.digit) +
                               QStringLiteral("'."));
    case Status::Duplicate:
        return lineMessage(chartKeys::ImportDuplicate, result.line,
                           QStringLiteral(" 行的帳戶編號 ") + codeText(result.code) + QStringLiteral(" 重複."));
    case Status::CustomerAccount: return simple(chartKeys::ImportCustomer);
    case Status::SupplierAccount: return simple(chartKeys::ImportSupplier);
    case Status::SampleExists: return simple(chartKeys::ImportSample);
    case Status::ClosingExists: return simple(chartKeys::ImportClosing);
    case Status::NotText: return simple(chartKeys::ImportNotText);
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
