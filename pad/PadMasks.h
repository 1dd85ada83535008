#pragma once

#include <QRegularExpression>
#include <QString>

#include <vector>

// The PAD format's own rule for each field that has one: a mask (a regular expression, applied as
// the format publishes it, since that is what a validating site does) and a few words on what it
// allows. The table (pad-masks.inc) is made by scripts/pad-masks from the format's published
// definition and committed; the program never reads the definition.
class CPadMasks {
public:
    struct Mask {
        QString path; // below XML_DIZ_INFO
        QRegularExpression expression;
        QString allowed; // "Text string 0-45 characters"
        // The rule id's name: the field's name, or its path where two fields share the name.
        QString name;
        // Only the format's registry issues its value (PublisherID, AppID, the certificate).
        bool registry = false;
    };

    // Every mask, in the definition's order.
    static const std::vector<Mask>& All();
    // The mask of `path`; nullptr when the field has none.
    static const Mask* Find(const QString& path);
    // Whether `value` (trimmed) has the form `mask` allows.
    static bool Allows(const Mask& mask, const QString& value);
};
