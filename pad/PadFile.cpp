#include "pad/PadFile.h"

#include "pad/PadDecoder.h"

#include <QStringView>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace {

QString DtdRefusal()
{
    return QStringLiteral("it declares a DTD (<!DOCTYPE>), which a PAD file does not have.");
}

struct CRefusal {
    QString text;
    qint64 line = 0;
    qint64 column = 0;
};

// Walks the markup of the text once, before the XML reader sees it: a DTD, and a tag too long or
// with too many attributes for the reader's attribute check (which compares every attribute of a
// tag with every other), are refused here. Comments, CDATA sections and processing instructions are stepped over;
// anything malformed is left to the reader to report.
class CMarkupScan {
public:
    explicit CMarkupScan(QStringView text)
        : m_text(text)
    {
    }

    std::optional<CRefusal> Run()
    {
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] != u'<') {
                Step();
                continue;
            }
            const QStringView rest = m_text.sliced(m_pos);
            if (rest.startsWith(u"<!--"))
                SkipPast(u"-->");
            else if (rest.startsWith(u"<![CDATA["))
                SkipPast(u"]]>");
            else if (rest.startsWith(u"<?"))
                SkipPast(u"?>");
            else if (rest.startsWith(u"<!DOCTYPE"))
                return Here(DtdRefusal());
            else if (const char* wrong = SkipTag())
                return Here(QString::fromLatin1(wrong));
        }
        return std::nullopt;
    }

private:
    void Step()
    {
        if (m_text[m_pos] == u'\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    void SkipPast(QStringView end)
    {
        const qsizetype found = m_text.indexOf(end, m_pos + 1);
        const qsizetype stop = found < 0 ? m_text.size() : found + end.size();
        while (m_pos < stop)
            Step();
    }

    // A start or end tag, up to its ">" outside quotes. Stays at its "<" and says why when it is
    // longer than the limit or has more attributes (each has one "=" outside quotes).
    const char* SkipTag()
    {
        static const QByteArray tooLong
            = QStringLiteral("a tag is longer than %1 characters.").arg(CPadFile::kMaxTagLength).toLatin1();
        static const QByteArray tooMany
            = QStringLiteral("a tag has more than %1 attributes.").arg(CPadFile::kMaxAttributes).toLatin1();
        const qsizetype start = m_pos;
        char16_t quote = 0;
        int attributes = 0;
        for (qsizetype i = m_pos + 1; i < m_text.size(); ++i) {
            if (i - start >= CPadFile::kMaxTagLength)
                return tooLong.constData();
            const char16_t c = m_text[i].unicode();
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'=' && ++attributes > CPadFile::kMaxAttributes) {
                return tooMany.constData();
            } else if (c == u'>') {
                while (m_pos <= i)
                    Step();
                return nullptr;
            }
        }
        while (m_pos < m_text.size())
            Step();
        return nullptr;
    }

    CRefusal Here(const QString& text) const { return { text, m_line, m_pos - m_lineStart + 1 }; }

    QStringView m_text;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qsizetype m_lineStart = 0;
};

} // namespace

void CPadFile::Fail(const QString& text, bool refused, qint64 line, qint64 column)
{
    *this = CPadFile();
    m_strError = text;
    m_bRefused = refused;
    m_nErrorLine = line;
    m_nErrorColumn = column;
}

bool CPadFile::Read(const QByteArray& bytes)
{
    *this = CPadFile();

    const CPadDecoder decoded(bytes);
    if (!decoded.IsValid()) {
        Fail(QStringLiteral("The bytes are not valid %1.").arg(decoded.GetEncodingName()), false,
            qMax<qint64>(decoded.GetBadLine(), 0), 0);
        return false;
    }
    if (const std::optional<CRefusal> refusal = CMarkupScan(decoded.GetText()).Run()) {
        Fail(refusal->text, true, refusal->line, refusal->column);
        return false;
    }

    // The path of the open element is one string; each open element remembers where its part
    // starts, and a field's path is copied out only when the field ends.
    struct COpenElement {
        qsizetype pathStart = 0; // where "/name" (or "name" below the root) starts in `path`
        QString text;
        bool hasChildren = false;
    };
    std::vector<COpenElement> open;
    QString path;
    int elements = 0;
    QXmlStreamReader reader(decoded.GetText());
    // PAD files use no namespaces, and resolving them costs every element a search through all
    // the declarations in scope.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The scan above has refused any DTD already; this keeps it so.
            Fail(DtdRefusal(), true, reader.lineNumber(), reader.columnNumber());
            return false;
        case QXmlStreamReader::StartElement: {
            if (++elements > kMaxElements || static_cast<int>(open.size()) >= kMaxDepth) {
                Fail(elements > kMaxElements
                        ? QStringLiteral("it holds more than %1 elements.").arg(kMaxElements)
                        : QStringLiteral("its elements are nested more than %1 deep.").arg(kMaxDepth),
                    true, reader.lineNumber(), reader.columnNumber());
                return false;
            }
            const QStringView name = reader.name();
            if (open.empty()) {
                m_strRoot = name.toString();
                open.push_back({});
                break;
            }
            COpenElement& parent = open.back();
            parent.hasChildren = true;
            parent.text.clear(); // the layout white space between child elements
            const qsizetype start = path.size();
            if (open.size() > 1)
                path += QLatin1Char('/');
            path += name;
            open.push_back({ start, {}, false });
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty() && !open.back().hasChildren)
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            COpenElement element = std::move(open.back());
            open.pop_back();
            if (!open.empty() && !element.hasChildren && path.size() <= kMaxPathLength && !m_fields.contains(path)) {
                // A copy of its own size: `path` keeps the room its longest value needed.
                const QString field(path.constData(), path.size());
                m_fields.insert(field, element.text);
                m_paths.append(field);
            }
            path.truncate(element.pathStart);
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        Fail(reader.errorString(), false, reader.lineNumber(), reader.columnNumber());
        return false;
    }
    return true;
}

QString CPadFile::GetEmail() const
{
    const QString author = GetValue(PadPath::AuthorEmail);
    return author.isEmpty() ? GetValue(PadPath::ContactEmail) : author;
}
