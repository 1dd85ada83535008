#pragma once

#include <QString>
#include <QStringList>

// The standard PAD category classes ("Group::Class"), compiled in from pad-categories.txt.
class CStandardCategories {
public:
    // Every class, in the list's order.
    static QStringList GetAll();
    // True when `categoryClass` is one of them, spelt exactly so.
    static bool IsStandard(const QString& categoryClass);
    // The standard class spelt like `categoryClass` apart from letter case; empty when none is.
    static QString FindIgnoringCase(const QString& categoryClass);
};
