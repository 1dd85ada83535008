#include "report/KeptPage.h"

#include <QString>

#include <algorithm>

namespace {

bool IsSpace(QChar c)
{
    // The HTML tokenizer's white space: tab, line feed, form feed, carriage return, space.
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

bool StartsWithNoCase(QStringView text, qsizetype at, QLatin1String word)
{
    return text.size() - at >= word.size() && text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Reads the attributes of a tag from `at` (just after its name) as the HTML tokenizer does, up to
// its ">", and adds where each http-equiv name starts to `names`.
void ReadMetaAttributes(QStringView page, qsizetype at, std::vector<qsizetype>& names)
{
    const qsizetype end = page.size();
    while (at < end) {
        while (at < end && (IsSpace(page[at]) || page[at] == u'/'))
            ++at;
        if (at >= end || page[at] == u'>')
            return;
        // An attribute name; a "=" as its first character belongs to it.
        const qsizetype name = at++;
        while (at < end && !IsSpace(page[at]) && page[at] != u'/' && page[at] != u'>' && page[at] != u'=')
            ++at;
        if (at - name == 10 && StartsWithNoCase(page, name, QLatin1String("http-equiv")))
            names.push_back(name);
        while (at < end && IsSpace(page[at]))
            ++at;
        if (at >= end || page[at] != u'=')
            continue;
        ++at;
        while (at < end && IsSpace(page[at]))
            ++at;
        if (at >= end)
            return;
        if (page[at] == u'"' || page[at] == u'\'') {
            const qsizetype close = page.indexOf(page[at], at + 1);
            if (close < 0)
                return;
            at = close + 1;
        } else {
            while (at < end && !IsSpace(page[at]) && page[at] != u'>')
                ++at;
        }
    }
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
    std::vector<qsizetype> names;
    const QLatin1String meta("<meta");
    for (qsizetype at = page.indexOf(meta, 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(meta, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + meta.size();
        if (after < page.size() && (IsSpace(page[after]) || page[after] == u'/' || page[after] == u'>'))
            ReadMetaAttributes(page, after, names);
    }
    // A "<meta" inside another's quoted value reads some of the same attributes again.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
