/*
 * Turns the outcome of a chart import into a message for the user. The three import functions hand
 * their source to ChartOfAccounts and pass the result through message, which picks a table key and
 * composes the variable part of the sentence. A null message means the chart was replaced. Nothing
 * is kept between calls, and the commit stays with the caller.
 */
#include "ledger/accounts/ChartImportCheck.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include "platform/AtomicFile.h"

namespace lumora {

namespace {

ChartMessage lineMessage(QLatin1String key, int line, const QString& tail)
{
    return ChartMessage{key, QString::number(line), tail};
}

// For refusals whose whole wording is in the table, with no number or quoted text to add.
ChartMessage simple(QLatin1String key) { return ChartMessage{key, {}, {}}; }

QString codeText(int code) { return QString::number(code); }

// A line's text as a refusal quotes it: at most ChartText::quoteLength characters, then an ellipsis.
QString quote(const QString& text)
{
    // Trimmed before measuring, so blanks at either end neither use up the limit nor cause an
    // ellipsis.
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= ChartText::quoteLength) return trimmed;
    return trimmed.left(ChartText::quoteLength) + QChar(0x2026);
}

QString nameLimit() { return QString::number(AccountLimits::nameLength); }

} // namespace

ChartMessage ChartImportCheck::message(const ChartOfAccounts::ImportResult& result, const QString& file)
{
    using Status = ChartOfAccounts::ImportStatus;
    // The switch sits in a lambda so that every case can return its message directly, while the
    // file name is still appended in one place below.
    ChartMessage m = [&]() -> ChartMessage {
        switch (result.status) {
        case Status::Imported: return {};
        case Status::VouchersExist: return simple(chartKeys::VouchersExist);
        case Status::BadLevel:
            return lineMessage(chartKeys::ImportLevel, result.line, QStringLiteral(" 行比上一行深多於一層."));
        case Status::BadLine:
            return lineMessage(chartKeys::ImportNoCode, result.line, QStringLiteral(" 行沒有帳戶編號: ") + quote(result.text));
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
        // Raised while the file is being read, before any line is split into code and name;
        // LongName below comes from the later check of a parsed account.
        case Status::LongLine:
            return lineMessage(chartKeys::ImportLongLine, result.line,
                               QStringLiteral(" 行太長 (帳戶名稱最多 ") + nameLimit() + QStringLiteral(" 字): ") +
                                   quote(result.text));
        case Status::ManyAccounts:
            return lineMessage(chartKeys::ImportManyAccounts, result.line,
                               QStringLiteral(" 行超出科目表最多的 ") + QString::number(ChartText::maxAccounts) +
                                   QStringLiteral(" 個帳戶."));
        case Status::LargeFile:
            return lineMessage(chartKeys::ImportLargeFile, result.line,
                               QStringLiteral(" 行超出匯入檔最大的 ") +
                                   QString::number(ChartText::maxFileBytes / (1024 * 1024)) + QStringLiteral(" MB."));
        case Status::LongName:
            return lineMessage(chartKeys::ImportLongName, result.line,
                               QStringLiteral(" 行的帳戶名稱太長 (最多 ") + nameLimit() + QStringLiteral(" 字): ") +
                                   quote(result.text));
        case Status::Undecoded:
            return lineMessage(chartKeys::ImportUndecoded, result.line,
                               QStringLiteral(" 行有無法辨認的字元: ") + quote(result.text));
        case Status::CodeTooLarge:
            return lineMessage(chartKeys::ImportCodeTooLarge, result.line,
                               QStringLiteral(" 行的帳戶編號太大 (最大 ") + codeText(AccountLimits::largestCode) +
                                   QStringLiteral("): ") + quote(result.text));
        case Status::NoName:
            return lineMessage(chartKeys::ImportNoName, result.line,
                               QStringLiteral(" 行的帳戶編號 ") + codeText(result.code) + QStringLiteral(" 沒有帳戶名稱."));
        case Status::MissingTop:
            // A missing account has no line to point at, so the value is the code itself:
            // "匯入檔沒有主帳戶 3000, 無法匯入".
            return ChartMessage{chartKeys::ImportMissingTop, codeText(result.code), QStringLiteral(", 無法匯入")};
        case Status::ReadFailed:
            // The path is the value here and the system's cause follows on a new line, which is
            // why ReadFailed is left out of the path suffix below.
            return ChartMessage{chartKeys::FileRead, QDir::toNativeSeparators(file),
                                QLatin1Char('\n') + fileErrorCause(result.errnum)};
        }
        return {};
    }();
    // These statuses get no file name at the end: the import succeeded, the obstacle is in the
    // database rather than in the file, or the path is already in the message. The rest are faults
    // of the imported text.
    switch (result.status) {
    case Status::Imported:
    case Status::ReadFailed:
    case Status::VouchersExist:
    case Status::CustomerAccount:
    case Status::SupplierAccount:
    case Status::SampleExists:
    case Status::ClosingExists: break;
    default:
        // The path is empty when the chart came from bytes or a text, and then no blank line is
        // added.
        if (!file.isEmpty()) m.tail += QLatin1Char('\n') + QDir::toNativeSeparators(file);
    }
    return m;
}

ChartMessage ChartImportCheck::importFile(ChartOfAccounts& chart, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ChartOfAccounts::ImportResult failed;
        failed.status = ChartOfAccounts::ImportStatus::ReadFailed;
        // Read straight after the failed open, since a later library call may overwrite errno.
        failed.errnum = errno;
        return message(failed, path);
    }
    // The file stays open for the whole import and is closed when it goes out of scope.
    return message(chart.importFile(file), path);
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
