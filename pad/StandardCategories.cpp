/*
 * Splits the compiled-in text into class names once, on first use, and answers from that list or
 * from a set made of it.
 */
#include "pad/StandardCategories.h"

#include <QSet>

// Defines kPadCategoriesText, the bytes of pad-categories.txt; see CMakeLists.txt.
#include "PadCategoriesText.inc"

namespace {

const QStringList& AllClasses()
{
    static const QStringList classes = [] {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(kPadCategoriesText).split(QLatin1Char('\n'))) {
            // Trimming also removes a carriage return, and blank lines are dropped, so a line feed
            // at the end adds no empty class.
            const QString name = line.trimmed();
            if (!name.isEmpty())
                lines.append(name);
        }
        return lines;
    }();
    return classes;
}

} // namespace

QStringList CStandardCategories::GetAll()
{
    return AllClasses();
}

bool CStandardCategories::IsStandard(const QString& categoryClass)
{
    // Both iterators belong to the same list, as AllClasses returns a reference to its static.
    static const QSet<QString> classes(AllClasses().cbegin(), AllClasses().cend());
    return classes.contains(categoryClass);
}

QString CStandardCategories::FindIgnoringCase(const QString& categoryClass)
{
    for (const QString& name : AllClasses()) {
        if (name.compare(categoryClass, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}
