/*
 * Turns a password into a salted SHA-256 text and checks typed passwords against it. make puts a
 * fresh salt in front of the digest; verify reads that salt back and computes the digest again
 * through the same helper. Changing the order in which digest adds its data would make every
 * stored hash fail.
 */
#include "app/PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace lumora {

namespace {
constexpr int kSaltBytes = 16;

QByteArray digest(const QByteArray& salt, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// Accepts lower case only, which is what toHex writes.
bool isHex(QStringView text)
{
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}
} // namespace

QString PasswordHash::make(const QString& password)
{
    // The salt differs on each call, so equal passwords give different texts: compare with verify,
    // not with ==.
    if (password.isEmpty()) return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(digest(salt, password).toHex());
}

bool PasswordHash::isHashed(const QString& stored)
{
    const int dollar = stored.indexOf(QLatin1Char('$'));
    // 32 salt digits, the dollar sign and 64 hash digits: 97 characters.
    return dollar == kSaltBytes * 2 && stored.size() == dollar + 1 + 64 && isHex(QStringView(stored).left(dollar)) &&
           isHex(QStringView(stored).mid(dollar + 1));
}

bool PasswordHash::verify(const QString& typed, const QString& stored)
{
    if (!isHashed(stored)) return typed == stored;
    const int dollar = stored.indexOf(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromHex(stored.left(dollar).toLatin1());
    const QByteArray expected = QByteArray::fromHex(stored.mid(dollar + 1).toLatin1());
    const QByteArray actual = digest(salt, typed);
    // Compare every byte so the time taken tells nothing.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return diff == 0 && expected.size() == actual.size();
}

} // namespace lumora
