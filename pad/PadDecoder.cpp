#include "pad/PadDecoder.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <optional>

namespace {

// Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F. The five bytes it leaves undefined keep
// their ISO-8859-1 meaning, as browsers decode them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// The encoding name of an XML declaration at the very start (white space before it tolerated).
QString DeclaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(\A\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._:-]*)\1)"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(1024)));
    return match.hasMatch() ? match.captured(2) : QString();
}

bool IsWindows1252Family(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("windows-1252"),
        QStringLiteral("cp1252"),
        QStringLiteral("x-cp1252"),
        QStringLiteral("iso-8859-1"),
        QStringLiteral("iso8859-1"),
        QStringLiteral("iso_8859-1"),
        QStringLiteral("latin1"),
        QStringLiteral("latin-1"),
        QStringLiteral("l1"),
        QStringLiteral("us-ascii"),
        QStringLiteral("ascii"),
    };
    return names.contains(name.toLower());
}

// Decodes with a fresh decoder of `encoding`; nullopt when some byte sequence is invalid.
std::optional<QString> DecodeStrictly(const QByteArray& bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The line of the first invalid sequence: no multi-byte sequence of UTF-8 holds the byte LF, so
// each line can be checked on its own.
qint64 FirstBadUtf8Line(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!DecodeStrictly(lines.at(i), QStringConverter::Utf8))
            return i + 1;
    }
    return -1;
}

} // namespace

QString CPadDecoder::DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

CPadDecoder::CPadDecoder(const QByteArray& bytes)
{
    if (const auto marked = QStringConverter::encodingForData(bytes, u'<');
        marked && *marked != QStringConverter::Utf8) {
        // UTF-16 or UTF-32, with a mark or recognisable from the leading "<".
        m_strEncoding = QString::fromLatin1(QStringConverter::nameForEncoding(*marked));
        if (auto text = DecodeStrictly(bytes, *marked))
            m_strText = *text;
        else
            m_nBadLine = -1;
        return;
    }

    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const QString declared = utf8Mark ? QString() : DeclaredEncoding(bytes);
    const std::optional<QStringConverter::Encoding> known = declared.isEmpty()
        ? QStringConverter::Utf8
        : QStringConverter::encodingForName(declared.toLatin1().constData());
    if (IsWindows1252Family(declared) || known == QStringConverter::Latin1) {
        m_strEncoding = QStringLiteral("Windows-1252");
        m_strText = DecodeWindows1252(bytes);
        return;
    }
    // Any other name Qt knows is a Unicode one, and a declaration read as ASCII cannot be right
    // about UTF-16 or UTF-32: hand edits resave files in UTF-8 and leave the old declaration.
    if (known) {
        m_strEncoding = QStringLiteral("UTF-8");
        if (auto text = DecodeStrictly(bytes, QStringConverter::Utf8))
            m_strText = *text;
        else
            m_nBadLine = FirstBadUtf8Line(bytes);
        return;
    }

    // A name Qt's own converters do not know: a build with ICU may still decode it.
    QStringDecoder named(declared.toLatin1().constData());
    if (named.isValid()) {
        QString text = named.decode(bytes);
        if (!named.hasError()) {
            m_strEncoding = declared;
            m_strText = text;
            return;
        }
    }
    if (auto text = DecodeStrictly(bytes, QStringConverter::Utf8)) {
        m_strEncoding = QStringLiteral("UTF-8");
        m_strText = *text;
    } else {
        m_strEncoding = QStringLiteral("Windows-1252");
        m_strText = DecodeWindows1252(bytes);
    }
}
