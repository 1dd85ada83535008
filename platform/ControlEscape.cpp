/*
 * Rewrites control characters as visible hexadecimal escapes in two passes: the first counts them,
 * the second builds new text only when there are some.
 */
#include "platform/ControlEscape.h"

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString EscapeControls(QStringView value)
{
    qsizetype controls = 0;
    for (const QChar c : value)
        controls += IsControl(c.unicode());
    if (controls == 0)
        return value.toString();
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString escaped;
    // Each escape takes four characters in place of one, hence three more per control.
    escaped.reserve(value.size() + controls * 3);
    for (const QChar c : value) {
        const char16_t code = c.unicode();
        if (!IsControl(code)) {
            escaped += c;
            continue;
        }
        escaped += QLatin1String("\\x");
        // Two digits suffice, as no control lies above 0x9F: 0x1B gives 1, then B.
        escaped += QLatin1Char(kHex[code >> 4]);
        escaped += QLatin1Char(kHex[code & 0xF]);
    }
    return escaped;
}
