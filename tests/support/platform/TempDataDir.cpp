/*
 * Points CDataDir at a temporary folder and restores the earlier path on destruction, so objects
 * whose lives overlap must end in reverse order.
 */
#include "support/platform/TempDataDir.h"

#include "platform/DataDir.h"

#include <QFile>
#include <QtTest>

TempDataDir::TempDataDir()
    : m_previous(CDataDir::Get())
{
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    CDataDir::Set(m_dir.path());
}

TempDataDir::~TempDataDir()
{
    CDataDir::Set(m_previous);
}

// A file that cannot be opened reads as empty bytes.
QByteArray TempDataDir::Read(const QString& name) const
{
    QFile file(FilePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TempDataDir::Write(const QString& name, const QByteArray& bytes) const
{
    QFile file(FilePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
