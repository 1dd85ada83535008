// categories.dat as the program loads it at start-up.
#include "data/CategoryList.h"
#include "platform/DataDir.h"
#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    CDataDir::Set(dir.path());
    QFile file(CDataDir::FilePath(QString::fromLatin1(kCategoriesFileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    CDatabaseFiles files;
    CCategoryList categories;
    try {
        files.LoadCategories(QString::fromLatin1(kCategoriesFileName), categories);
    } catch (const CFailure&) {
        // Refused with its reason.
    }
    return 0;
}
