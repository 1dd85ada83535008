#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Paths of the fields Quellix reads, below the root element XML_DIZ_INFO.
namespace PadPath {
inline constexpr char PadVersion[] = "MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION";
inline constexpr char CompanyName[] = "Company_Info/Company_Name";
inline constexpr char AuthorEmail[] = "Company_Info/Contact_Info/Author_Email";
inline constexpr char ContactEmail[] = "Company_Info/Contact_Info/Contact_Email";
inline constexpr char ProgramName[] = "Program_Info/Program_Name";
inline constexpr char ProgramVersion[] = "Program_Info/Program_Version";
inline constexpr char ProgramType[] = "Program_Info/Program_Type";
inline constexpr char ReleaseStatus[] = "Program_Info/Program_Release_Status";
inline constexpr char CategoryClass[] = "Program_Info/Program_Category_Class";
inline constexpr char ReleaseMonth[] = "Program_Info/Program_Release_Month";
inline constexpr char ReleaseDay[] = "Program_Info/Program_Release_Day";
inline constexpr char ReleaseYear[] = "Program_Info/Program_Release_Year";
inline constexpr char Descriptions[] = "Program_Descriptions";
inline constexpr char EnglishDesc45[] = "Program_Descriptions/English/Char_Desc_45";
inline constexpr char ApplicationXmlFileUrl[] = "Web_Info/Application_URLs/Application_XML_File_URL";
inline constexpr char PrimaryDownloadUrl[] = "Web_Info/Download_URLs/Primary_Download_URL";
} // namespace PadPath

// The fields of a PAD file: the text of every element that holds no other element, by its path
// below the root ("Company_Info/Company_Name"). Sections Quellix does not know are read like the
// others and simply never asked for. When a path occurs twice, the first one counts.
//
// A PAD file comes from outside, so reading it is bounded: whatever the bytes (up to the fetch's
// size cap), it takes a fraction of a second and some megabytes. A file that declares a DTD is
// refused before anything in it is read (so no declared entity is ever expanded; the predefined
// entities such as &amp; and character references read as usual), and so is one with a tag longer
// than kMaxTagLength characters or with more than kMaxAttributes attributes, elements nested deeper
// than kMaxDepth or more than kMaxElements elements. Real PAD files are under 100 KB and about ten levels deep. A field
// whose path is longer than kMaxPathLength characters is no field anyone reads and is not kept.
class CPadFile {
public:
    static constexpr qsizetype kMaxTagLength = 65536;
    static constexpr int kMaxAttributes = 256;
    static constexpr int kMaxDepth = 100;
    static constexpr int kMaxElements = 50000;
    static constexpr qsizetype kMaxPathLength = 256;

    // Reads the bytes as fetched (any encoding CPadDecoder knows). False, with no fields held and
    // GetErrorText() saying why, when they are not well-formed XML or break a limit above.
    bool Read(const QByteArray& bytes);

    bool HasError() const { return !m_strError.isEmpty(); }
    // True when the error is a limit above (or a DTD) rather than malformed XML.
    bool IsRefused() const { return m_bRefused; }
    // The XML reader's message, e.g. "Opening and ending tag mismatch.", or for a refused file
    // why, e.g. "it declares a DTD, which a PAD file does not have.".
    const QString& GetErrorText() const { return m_strError; }
    // Where the reading stopped (from 1); 0 when not known.
    qint64 GetErrorLine() const { return m_nErrorLine; }
    qint64 GetErrorColumn() const { return m_nErrorColumn; }

    // The name of the document's root element ("XML_DIZ_INFO" in a PAD file).
    const QString& GetRootName() const { return m_strRoot; }
    bool HasField(const QString& path) const { return m_fields.contains(path); }
    // The field's text with white space at both ends removed; empty when the field is missing.
    QString GetValue(const QString& path) const { return m_fields.value(path).trimmed(); }
    // Every field path, in document order.
    const QStringList& GetPaths() const { return m_paths; }

    // For "Fill from PAD": Author_Email, or Contact_Email when that is empty.
    QString GetEmail() const;
    QString GetCategoryClass() const { return GetValue(PadPath::CategoryClass); }

private:
    void Fail(const QString& text, bool refused, qint64 line, qint64 column);

    QString m_strRoot;
    QHash<QString, QString> m_fields;
    QStringList m_paths;
    QString m_strError;
    bool m_bRefused = false;
    qint64 m_nErrorLine = 0;
    qint64 m_nErrorColumn = 0;
};
