#include "report/KeptPage.h"

#include <QString>

namespace {

bool IsSpace(QChar c)
{
    // The HTML tokenizer's white space: tab, line feed, form feed, carriage return, space.
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

// What may stand right before an attribute name in a tag: white space, "/", or the quote that
// closed the value before.
bool MayPrecedeName(QChar c)
{
    return IsSpace(c) || c == u'/' || c == u'"' || c == u'\'';
}

// What ends an attribute name.
bool EndsName(QChar c)
{
    return IsSpace(c) || c == u'/' || c == u'=' || c == u'>';
}

} // namespace

QByteArray KeptPage::Head()
{
    return QByteArrayLiteral("<meta charset=\"utf-8\">\n"
                             "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                             "img-src data:; style-src 'unsafe-inline'; font-src data:; form-action 'none'; "
                             "base-uri 'none'; frame-src 'none'\">\n");
}

std::vector<qsizetype> KeptPage::HttpEquivNames(QStringView page)
{
    // One pass, whatever the page holds. Where a tag begins and ends depends on the tag before it
    // and on the context (a script, a comment, a noscript read with scripts off), so this does not
    // follow tags: from the first "<meta" on, every "http-equiv" that stands as an attribute name
    // could, and is taken.
    std::vector<qsizetype> names;
    const QLatin1String meta("<meta");
    qsizetype first = page.indexOf(meta, 0, Qt::CaseInsensitive);
    while (first >= 0 && first + meta.size() < page.size() && !EndsName(page[first + meta.size()]))
        first = page.indexOf(meta, first + 1, Qt::CaseInsensitive);
    if (first < 0)
        return names;
    const QLatin1String name("http-equiv");
    for (qsizetype at = page.indexOf(name, first, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(name, at + name.size(), Qt::CaseInsensitive)) {
        const qsizetype after = at + name.size();
        if (MayPrecedeName(page[at - 1]) && (after == page.size() || EndsName(page[after])))
            names.push_back(at);
    }
    return names;
}
