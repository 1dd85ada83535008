// categories.dat as the program loads it at start-up.
#include "FuzzDataDir.h"
#include "data/CategoryList.h"
#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name
        = WriteDataFile(kCategoriesFileName, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    CDatabaseFiles files;
    CCategoryList categories;
    try {
        files.LoadCategories(name, categories);
    } catch (const CFailure&) {
        // Refused with its reason.
    }
    return 0;
}
