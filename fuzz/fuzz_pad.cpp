// The PAD reader and checker on any bytes, as a fetched PAD file reaches them.
#include "pad/PadCheck.h"
#include "pad/PadChecker.h"
#include "pad/PadFile.h"

#include <QByteArray>
#include <QDate>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CPadFile pad;
    pad.Read(bytes);
    const auto findings = CPadChecker::Check(pad, QStringLiteral("http://quill.example.com/pad.xml"),
        QStringLiteral("Business::Office Suites & Tools"), QDate(2024, 6, 1));
    CPadCheck::Verdict(findings);
    for (const CPadFinding& finding : findings)
        CPadCheck::FindingLine(finding);
    pad.GetEmail();
    return 0;
}
