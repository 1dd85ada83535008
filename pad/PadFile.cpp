#include "pad/PadFile.h"

#include "pad/PadDecoder.h"

#include <QXmlStreamReader>

#include <vector>

bool CPadFile::Read(const QByteArray& bytes)
{
    *this = CPadFile();

    const CPadDecoder decoded(bytes);
    if (!decoded.IsValid()) {
        m_strError = QStringLiteral("The bytes are not valid %1.").arg(decoded.GetEncodingName());
        m_nErrorLine = qMax<qint64>(decoded.GetBadLine(), 0);
        return false;
    }

    struct COpenElement {
        QString path; // empty for the root
        QString text;
        bool hasChildren = false;
    };
    std::vector<COpenElement> open;
    QXmlStreamReader reader(decoded.GetText());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            if (open.empty()) {
                m_strRoot = name;
                open.push_back({});
                break;
            }
            COpenElement& parent = open.back();
            parent.hasChildren = true;
            parent.text.clear(); // the layout white space between child elements
            open.push_back({ parent.path.isEmpty() ? name : parent.path + QLatin1Char('/') + name, {}, false });
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty() && !open.back().hasChildren)
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            COpenElement element = std::move(open.back());
            open.pop_back();
            if (!element.hasChildren && !element.path.isEmpty() && !m_fields.contains(element.path)) {
                m_fields.insert(element.path, element.text);
                m_paths.append(element.path);
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        const QString message = reader.errorString();
        const qint64 line = reader.lineNumber();
        const qint64 column = reader.columnNumber();
        *this = CPadFile();
        m_strError = message;
        m_nErrorLine = line;
        m_nErrorColumn = column;
        return false;
    }
    return true;
}

QString CPadFile::GetEmail() const
{
    const QString author = GetValue(PadPath::AuthorEmail);
    return author.isEmpty() ? GetValue(PadPath::ContactEmail) : author;
}
