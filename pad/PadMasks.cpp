/*
 * Builds the table of field masks once, on first use, and answers look-ups by path from an index
 * into it.
 */
#include "pad/PadMasks.h"

#include <QHash>

namespace {

struct Row {
    QString path;
    QString expression;
    QString allowed;
};

std::vector<CPadMasks::Mask> MakeMasks()
{
    static const Row rows[] = {
#include "pad/pad-masks.inc"
    };
    // Counts the rows that share a last path segment: for A/X and B/X the count of X is 2, so both
    // are named by their full path.
    QHash<QString, int> names;
    for (const Row& row : rows)
        ++names[row.path.section(QLatin1Char('/'), -1)];
    std::vector<CPadMasks::Mask> masks;
    masks.reserve(std::size(rows));
    for (const Row& row : rows) {
        const QString leaf = row.path.section(QLatin1Char('/'), -1);
        const bool registry = leaf == u"PublisherID" || leaf == u"AppID" || leaf.startsWith(u"CERTIFI");
        masks.push_back({ row.path, QRegularExpression(row.expression), row.allowed,
            names.value(leaf) > 1 ? row.path : leaf, registry });
    }
    return masks;
}

} // namespace

const std::vector<CPadMasks::Mask>& CPadMasks::All()
{
    static const std::vector<Mask> masks = MakeMasks();
    return masks;
}

const CPadMasks::Mask* CPadMasks::Find(const QString& path)
{
    // The pointers stay valid because the vector behind All does not change once built.
    static const QHash<QString, const Mask*> byPath = [] {
        QHash<QString, const Mask*> map;
        for (const Mask& mask : All())
            map.insert(mask.path, &mask);
        return map;
    }();
    return byPath.value(path, nullptr);
}

bool CPadMasks::Allows(const Mask& mask, const QString& value)
{
    // A match anywhere in the value is enough, so a mask that is to bind the whole value must
    // carry its own anchors.
    return mask.expression.match(value).hasMatch();
}
