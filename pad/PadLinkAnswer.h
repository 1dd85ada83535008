#pragma once

#include "pad/PadFinding.h"

#include <QString>

#include <chrono>
#include <vector>

class CBoundedDownload;
class CPadFile;

// What the answer to one link of a PAD file means, as findings (CPadLinkCheck asks, this judges).
// A link that answers wrongly is a warning that --strict makes an error; a primary download that
// is gone is an error; a link that does not answer is only ever a warning. Every sentence quotes
// the address and what the server said with their control characters escaped.
class CPadLinkAnswer {
public:
    // The side of the square icon that sites show.
    static constexpr int kIconSide = 32;

    enum ELink { primaryDownload, otherDownload, icon, screenshot, page };
    // The links a PAD gives, in the order their findings are told, and how a sentence names each.
    struct LinkField {
        const char* path;
        ELink kind;
        const char* noun; // "The download"
    };
    static const std::vector<LinkField>& LinkFields();

    // `download` has finished (not aborted); `linkTimeout` is the time a link had.
    CPadLinkAnswer(const QString& field, const QString& address, const CBoundedDownload& download,
        std::chrono::milliseconds linkTimeout);

    // The server refused HEAD (405, 501, or any other status of 400 or more, which servers that
    // serve only GET also give): the link is asked again with a GET of one byte, and judged by it.
    bool IsHeadRefused() const;
    // The file's whole length as the server gives it (Content-Length, or the total of a
    // Content-Range); -1 when it gives none or the answer is no file.
    qint64 GetFileLength() const;

    // Gone (404, 410): an error; a web page or another status: a warning.
    std::vector<CPadFinding> JudgePrimaryDownload() const;
    // Any other download or a page: dead when it answers with a status other than 2xx.
    std::vector<CPadFinding> JudgeLink() const;
    // The image must be one Qt can read from its first bytes; an icon must be kIconSide square
    // (an .ico file may hold that size among others).
    std::vector<CPadFinding> JudgeImage(ELink kind) const;

    // An ftp address, which is noted and not opened.
    static CPadFinding FtpNotChecked(const QString& field, const QString& address);
    // The link was still open, or not yet asked, when all the links' time ran out.
    static CPadFinding NotChecked(const QString& field, const QString& address, std::chrono::milliseconds total);
    // File_Size_Bytes against the file's real length (-1: unknown), File_Size_K and File_Size_MB
    // against that length or, when it is unknown, against File_Size_Bytes. A value that is no
    // number is left to the field check.
    static std::vector<CPadFinding> JudgeSizes(const CPadFile& pad, qint64 realLength);

private:
    // A request that ended without a status to judge (no answer, a redirect that is not
    // followed); `wrongRule` for an answer that is wrong rather than missing.
    bool JudgeTrouble(const char* wrongRule, std::vector<CPadFinding>& findings) const;
    // "The icon "http://x/icon.png" " + predicate + "."
    QString Sentence(const QString& predicate) const;
    CPadFinding Warning(const char* rule, const QString& predicate, bool strictError = true) const;
    // "404 Not Found", escaped.
    QString StatusText() const;
    // The Content-Type's media type, lower case ("text/html").
    QString MediaType() const;
    bool IsSuccess() const;

    QString m_strField;
    QString m_strAddress;
    const CBoundedDownload& m_download;
    std::chrono::milliseconds m_linkTimeout;
};
