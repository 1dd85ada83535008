#pragma once

#include <QByteArray>
#include <QString>

// The text of a PAD file's bytes. PAD files come in UTF-8 with or without a byte-order mark,
// UTF-16 with a mark, or a declared ISO-8859-1 or Windows-1252, and not every Qt build knows the
// Windows names; so the bytes are decoded here and the XML reader is given text.
//
// The encoding is, in this order: the one a byte-order mark names (or the UTF-16 or UTF-32 form of
// a leading "<"); the one the XML declaration names; UTF-8 (the XML default). ISO-8859-1 and
// US-ASCII are read as Windows-1252, as browsers do: editors on Windows save curly quotes as its
// bytes 0x80-0x9F whatever the file declares, and in ISO-8859-1 those are control codes nobody
// meant. A declared UTF-16 or UTF-32 without a mark is read as UTF-8 (a declaration legible as
// ASCII is stale). A name this Qt build does not know is read as UTF-8 when the bytes are valid
// UTF-8, else as Windows-1252.
class CPadDecoder {
public:
    explicit CPadDecoder(const QByteArray& bytes);

    // False when the bytes are not valid in the encoding they use: an XML parser at the sites
    // refuses such a file too.
    bool IsValid() const { return m_nBadLine == 0; }
    const QString& GetText() const { return m_strText; }
    // "UTF-8", "Windows-1252", or the declared name as written.
    const QString& GetEncodingName() const { return m_strEncoding; }
    // The first line (from 1) holding an invalid byte sequence; -1 when the line is unknown
    // (UTF-16 and UTF-32); 0 when the bytes are valid.
    qint64 GetBadLine() const { return m_nBadLine; }

    static QString DecodeWindows1252(const QByteArray& bytes);

private:
    QString m_strText;
    QString m_strEncoding;
    qint64 m_nBadLine = 0;
};
